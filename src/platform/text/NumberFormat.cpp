#include "platform/text/NumberFormat.h"

#include <cstdio>
#include <cstring>

uint32_t NumberFormat::unitSystem = 0;
char NumberFormat::text[sizeof NumberFormat::text];

namespace {

const float Divisors[2][5] = {{1.0f, 1.0f, 10000.0f, 100000000.0f, 1000000000000.0f},
                              {1.0f, 1.0f, 1000.0f, 1000000.0f, 1000000000.0f}};
const char* const UnitNames[2][5] = {{"", "", "萬", "億", "兆"},
                                     {"", "", " thousand", " million", " billion"}};
const float MoneyFactors[2] = {1.0f, 0.03f};

uint32_t System() {
    return NumberFormat::unitSystem == 1 ? 1 : 0;
}

} // namespace

float NumberFormat::Scale(float value, int32_t* step) {
    const float* divisors = Divisors[System()];
    int32_t chosen = step ? *step : 0;
    if (chosen == 0) {
        chosen = 1;
        for (int32_t s = 4; s >= 2; --s) {
            if (divisors[s] <= value) {
                chosen = s;
                break;
            }
        }
        if (step)
            *step = chosen;
    }
    if (chosen < 0 || chosen > 4)
        return value; // no such step: unscaled
    return value / divisors[chosen];
}

float NumberFormat::ScaleMoney(float value, int32_t* step) {
    return Scale(value * MoneyFactors[System()], step);
}

const char* NumberFormat::Format(float value, int32_t* step, int32_t decimals) {
    if (decimals < 0)
        decimals = 0;
    if (decimals > MaxDecimals)
        decimals = MaxDecimals;
    float s = Scale(value, step);
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    char plain[sizeof text];
    std::snprintf(plain, sizeof plain, format, static_cast<double>(s));

    // Commas go between the integer digits only: after the sign, before the point.
    const char* digits = plain[0] == '-' ? plain + 1 : plain;
    size_t k = 0;
    while (digits[k] >= '0' && digits[k] <= '9')
        ++k;
    char* out = text;
    if (digits != plain)
        *out++ = '-';
    for (size_t i = 0; i < k; ++i) {
        if (i > 0 && (k - i) % 3 == 0)
            *out++ = ',';
        *out++ = digits[i];
    }
    std::strcpy(out, digits + k); // the point and the decimals (or "inf", "nan")
    return text;
}

const char* NumberFormat::FormatMoney(float value, int32_t* step, int32_t decimals) {
    return Format(value * MoneyFactors[System()], step, decimals);
}

const char* NumberFormat::GetUnitName(int32_t step) {
    if (step < 0 || step > 4)
        return "";
    return UnitNames[System()][step];
}
