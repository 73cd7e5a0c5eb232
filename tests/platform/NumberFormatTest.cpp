/*
 * Checks how a number is scaled to a unit, rounded, given commas and named. The step goes in by
 * pointer: 0 asks for a choice, which is written back and then handed to GetUnitName. Scaling and
 * unit names depend on the static unitSystem, so each test sets it before calling and leaves it at
 * 0.
 */
#include "platform/text/NumberFormat.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

TEST(NumberFormat, CaseTable) {
    struct {
        uint32_t system;
        bool money;
        float value;
        int32_t step; // in: 0 chooses
        int32_t decimals;
        // Each step above 1 divides by a further 10,000 in system 0 and 1,000 in system 1: at step
        // 3, 250000000 becomes 2.5 in system 0 and 2500000 becomes 2.50 in system 1. The negative
        // rows stay at step 1, even -123456.
        int32_t chosenStep;
        std::string text;
        std::string unit;
    } cases[] = {
        {0, false, 12345678.0f, 0, 2, 2, "1,234.57", "萬"},
        {0, false, 9999.0f, 0, 0, 1, "9,999", ""},
        {0, false, 1234567.0f, 1, 0, 1, "1,234,567", ""},
        {1, true, 1000000.0f, 0, 1, 2, "30.0", " thousand"},
        {0, false, -5000.0f, 0, 0, 1, "-5,000", ""},
        {0, false, 0.5f, 0, 2, 1, "0.50", ""},
        {0, false, 123.0f, 0, 0, 1, "123", ""},
        {0, false, 10000.0f, 0, 0, 2, "1", "萬"},
        {0, false, 250000000.0f, 0, 1, 3, "2.5", "億"},
        {0, false, 3e12f, 0, 0, 4, "3", "兆"},
        {0, true, 120000.0f, 2, 0, 2, "12", "萬"}, // money unchanged in system 0
        {1, false, 2500000.0f, 0, 2, 3, "2.50", " million"},
        {1, false, 7.5e9f, 0, 0, 4, "8", " billion"},
        {0, false, -123456.0f, 0, 1, 1, "-123,456.0", ""},
        {0, false, 100.0f, 0, 0, 1, "100", ""},
        {0, false, 999.5f, 0, 0, 1, "1,000", ""}, // rounding adds a digit: the comma follows it
        {0, false, 123456.0f, 3, 4, 3, "0.0012", "億"},
    };
    for (const auto& c : cases) {
        NumberFormat::unitSystem = c.system;
        int32_t step = c.step;
        std::string text = c.money ? NumberFormat::FormatMoney(c.value, &step, c.decimals)
                                   : NumberFormat::Format(c.value, &step, c.decimals);
        EXPECT_EQ(c.text, text) << c.value;
        EXPECT_EQ(c.chosenStep, step) << c.value;
        EXPECT_EQ(c.unit, NumberFormat::GetUnitName(step)) << c.value;
    }
    NumberFormat::unitSystem = 0;
}

TEST(NumberFormat, ScaleAndTheLargestNumbers) {
    NumberFormat::unitSystem = 0;
    int32_t step = 0;
    EXPECT_FLOAT_EQ(1234.5678f, NumberFormat::Scale(12345678.0f, &step));
    EXPECT_EQ(2, step);
    step = 0;
    NumberFormat::unitSystem = 1;
    // In system 1 money is also multiplied by 0.03: 1000000 becomes 30,000, and step 2 divides
    // that by 1,000.
    EXPECT_FLOAT_EQ(30.0f, NumberFormat::ScaleMoney(1000000.0f, &step));
    EXPECT_EQ(2, step);
    NumberFormat::unitSystem = 0;
    // The largest float at step 1 fills the buffer: 39 digits and 12 commas, a sign and 20 decimals.
    step = 1;
    std::string text = NumberFormat::Format(-FLT_MAX, &step, 20);
    EXPECT_EQ(1u + 39 + 12 + 1 + 20, text.size());
    EXPECT_EQ("-340,282,346,638,528,859,811,704,183,484,516,925,440.", text.substr(0, 53));
    // A step without a unit gives an empty name, not null.
    EXPECT_STREQ("", NumberFormat::GetUnitName(7));
    step = 9;
    EXPECT_STREQ("5", NumberFormat::Format(5.0f, &step, 0)); // an unknown step does not scale
}
