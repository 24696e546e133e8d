#include "core/text/dose_number_text.h"

#include "dosing_test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace core_dosing_dose_number_text_test {

using namespace dosing_test;
using dose_number_text::formatDoseNumber;

TEST(DoseNumberText, FormatsFixedDecimalsTrimmedWithTheLanguagesDecimalMark) {
    struct Row {
        double value;
        const char* lang;
        int decimals;
        bool withSign;
        const char* text;
    };
    const Row rows[] = {
        // Trailing zeros and a bare point go; whole numbers keep their own zeros.
        {6.3, "en", 3, false, "6.3"},
        {10.0, "en", 3, false, "10"},
        {4000, "en", 2, false, "4000"},
        {1000, "de", 3, false, "1000"},
        {100, "en", 0, false, "100"},
        {26.666666666666664, "en", 3, false, "26.667"},
        {10.416666666666666, "en", 3, false, "10.417"},
        // Decimal comma in every language but English.
        {6.25, "de", 3, false, "6,25"},
        {6.25, "tr", 3, false, "6,25"},
        {6.25, "fr", 3, false, "6,25"},
        {0.01, "tr", 3, false, "0,01"},
        // Exact binary halves round away from zero (printf would give 5.62 and 0.12).
        {5.625, "en", 2, false, "5.63"},
        {0.125, "en", 2, false, "0.13"},
        {-0.125, "en", 2, false, "-0.13"},
        {2.5, "en", 0, false, "3"},
        // 1.005 is stored just below the half: the exact value decides.
        {1.005, "en", 2, false, "1"},
        // Sign only with withSign, and only above zero.
        {0.8000000000000113, "en", 1, true, "+0.8"},
        {0.8000000000000113, "de", 1, true, "+0,8"},
        {-3.9999999999999947, "en", 1, true, "-4"},
        {-0.625, "tr", 1, true, "-0,6"},
        {0.0, "en", 1, true, "0"},
        {0.8, "en", 1, false, "0.8"},
        // Below the display threshold: "0" without sign, never "-0".
        {-0.04, "en", 1, true, "0"},
        {0.04, "en", 1, true, "0"},
        {-0.0004, "de", 3, false, "0"},
        // The threshold is 10^-decimals itself, not half of it.
        {-0.06, "en", 1, true, "0"},
        {0.1, "en", 1, true, "+0.1"},
        {-0.16, "en", 1, true, "-0.2"},
        // From 1e21 the exponent form, whose zeros are never trimmed (1.5e+30 is not 1.5e+3).
        {1.5e30, "en", 3, false, "1.5e+30"},
        {1.5e30, "de", 3, false, "1,5e+30"},
        {1e21, "en", 3, false, "1e+21"},
        {1e200, "tr", 0, false, "1e+200"},
        {-2e40, "en", 1, true, "-2e+40"},
        {2e40, "en", 1, true, "+2e+40"},
        {999999999999999868928.0, "en", 3, false, "999999999999999868928"},
        // Not a number or infinite: an em dash.
        {kNaN, "en", 3, false, "\u2014"},
        {kInf, "de", 3, true, "\u2014"},
        {-kInf, "en", 1, false, "\u2014"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(str(formatDoseNumber(row.value, qs(row.lang), row.decimals, row.withSign)),
                  row.text)
            << row.value << " " << row.lang << " " << row.decimals;
    }
    // Three decimals and no sign unless asked.
    EXPECT_EQ(str(formatDoseNumber(1.23456, qs("en"))), "1.235");
}

TEST(DoseNumberText, FieldTextsReadACommaAsDecimalPoint) {
    struct Row {
        const char* text;
        std::optional<double> value; // none: not-a-number
    };
    const Row rows[] = {
        {"1.5", 1.5},
        {"1,5", 1.5},
        {" 12,5 ", 12.5},
        {"1,000", 1.0},
        {"20", 20.0},
        {".5", 0.5},
        {"0", 0.0},
        {"1.2.3", std::nullopt},
        {"1,2.3", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"1 000", std::nullopt},
    };
    for (const Row& row : rows) {
        const double read = dose_number_text::readFieldNumber(qs(row.text));
        if (row.value) {
            EXPECT_EQ(read, *row.value) << row.text;
        } else {
            EXPECT_TRUE(std::isnan(read)) << row.text;
        }
    }
}

TEST(DoseNumberText, OptionalAndWholeFieldTexts) {
    using dose_number_text::readOptionalFieldNumber;
    using dose_number_text::readWholeFieldNumber;
    EXPECT_EQ(readOptionalFieldNumber(qs("   ")), std::nullopt);
    EXPECT_EQ(readOptionalFieldNumber(qs("")), std::nullopt);
    EXPECT_EQ(readOptionalFieldNumber(qs("0")), 0.0);
    EXPECT_TRUE(std::isnan(*readOptionalFieldNumber(qs("1..2"))));

    struct Row {
        const char* text;
        std::optional<std::int64_t> value;
    };
    const Row rows[] = {
        {"4", 4},
        {" 24 ", 24},
        {"12.0", 12},
        {"12,0", 12},
        {"0", 0},
        {"12.5", std::nullopt},
        {"", std::nullopt},
        {"x", std::nullopt},
        {"1e30", std::nullopt},
        // Beyond 64 bits is no whole number either.
        {"99999999999999999999", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(readWholeFieldNumber(qs(row.text)), row.value) << row.text;
    }
}

} // namespace core_dosing_dose_number_text_test
