/*
 * Turns blank-separated words of a text file into checked 64-bit integers. ReadBoundedNumber skips
 * blanks to tell the end of the file from a bad word, ReadWord copies the word into a fixed
 * buffer, and ParseBoundedNumber adds up the digits and tests the range.
 */
#include "host/BoundedNumber.h"

namespace host {
namespace {

bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Longer words are numbers only with leading zeros; past this they are refused as words.
constexpr size_t kLongestNumberWord = 64;

} // namespace

NumberRead ParseBoundedNumber(std::string_view text, int64_t low, int64_t high, int64_t& value) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    // Empty text and a lone sign both end here, having no digits.
    if (at == text.size())
        return NumberRead::NotNumber;
    // Magnitudes up to 2^63 fit: that is INT64_MIN's.
    constexpr uint64_t kMost = uint64_t{1} << 63;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9')
            return NumberRead::NotNumber;
        const auto digit = static_cast<uint64_t>(c - '0');
        // The test is turned round so that it cannot overflow itself. At 922337203685477580 a
        // digit 8 still fits, giving exactly 2^63, while a digit 9 lowers the limit to
        // 922337203685477579 and is refused.
        if (magnitude > (kMost - digit) / 10)
            overflow = true; // keep scanning: a later non-digit still makes it no number
        else
            magnitude = magnitude * 10 + digit;
    }
    if (overflow || (!negative && magnitude == kMost))
        return NumberRead::OutOfRange;
    // 2^63 has no positive int64_t to negate, so INT64_MIN is named directly.
    const int64_t parsed = negative ? (magnitude == kMost ? INT64_MIN : -static_cast<int64_t>(magnitude))
                                    : static_cast<int64_t>(magnitude);
    if (parsed < low || parsed > high)
        return NumberRead::OutOfRange;
    value = parsed;
    return NumberRead::Ok;
}

bool ReadWord(std::FILE* file, char* word, size_t size) {
    if (!file || !word || size == 0)
        return false;
    int c;
    do {
        c = std::fgetc(file);
    } while (c != EOF && IsBlank(c));
    size_t length = 0;
    bool fits = c != EOF;
    while (c != EOF && !IsBlank(c)) {
        if (c == 0)
            fits = false; // a text file's words hold no NUL, and the word would end at it
        // One byte stays free for the terminator: a size of 4 keeps three characters.
        if (length + 1 < size)
            word[length++] = static_cast<char>(c);
        else
            fits = false;
        c = std::fgetc(file);
    }
    word[length] = 0;
    if (c != EOF)
        std::ungetc(c, file);
    return fits;
}

NumberRead ReadBoundedNumber(std::FILE* file, int64_t low, int64_t high, int64_t& value) {
    char word[kLongestNumberWord + 1];
    if (!file)
        return NumberRead::End;
    int c;
    do {
        c = std::fgetc(file);
    } while (c != EOF && IsBlank(c));
    if (c == EOF)
        return NumberRead::End;
    // The word's first character goes back so that ReadWord, which skips blanks itself, reads the
    // word whole.
    std::ungetc(c, file);
    if (!ReadWord(file, word, sizeof word))
        return NumberRead::NotNumber;
    return ParseBoundedNumber(word, low, high, value);
}

const char* NumberReadText(NumberRead result) {
    switch (result) {
    case NumberRead::Ok:
        return "a number";
    case NumberRead::End:
        return "the end of the file";
    case NumberRead::NotNumber:
        return "not a number";
    case NumberRead::OutOfRange:
        return "a number out of range";
    }
    return "?";
}

} // namespace host
