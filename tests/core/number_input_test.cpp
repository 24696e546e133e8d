#include "core/text/number_input.h"

#include <gtest/gtest.h>

namespace core_number_input_test {

using number_input::Characters;
using number_input::judgeChange;

// What a number field keeps of each change: an insertion is taken whole or not at all, so a
// paste never turns into another number.
TEST(NumberInput, AnInsertionIsTakenWholeOrRefused) {
    struct Row {
        const char* before;
        const char* after; // the text the change would give
        int cursor;
        Characters kind;
        const char* kept;
        bool taken;
    };
    constexpr Characters decimal = Characters::decimal;
    constexpr Characters whole = Characters::wholeNumber;
    const Row rows[] = {
        // Digits and both decimal marks go in.
        {"", "12,5", 4, decimal, "12,5", true},
        {"7", "7.5", 3, decimal, "7.5", true},
        {"", "5.0.0", 5, decimal, "5.0.0", true}, // taken; it then reads as no number
        // A sign, an exponent or letters refuse the whole insertion, never strip it.
        {"", "-175", 4, decimal, "", false},
        {"80", "-175", 4, decimal, "80", false}, // pasted over the selected "80"
        {"15", "-15", 1, decimal, "15", false},  // only "-" differs: still refused
        {"", "abc1e30", 7, decimal, "", false},
        {"", "1e5", 3, decimal, "", false},
        {"", "+5", 2, decimal, "", false},
        {"", "1 234", 5, decimal, "", false},
        {"", "٣4", 2, decimal, "", false}, // a digit of another script
        {"", "5 mg", 4, decimal, "", false},
        // Whole-number fields take digits only.
        {"", "12", 2, whole, "12", true},
        {"", "1.5", 3, whole, "", false},
        {"3", "3,", 2, whole, "3", false},
        // Blanks around a pasted number change no digit and are let go.
        {"", " 72.5\n", 6, decimal, "72.5", true},
        {"1", "1\t2 ", 4, decimal, "12", true},
        {"", "  ", 2, decimal, "", true},
        // Deleting is always taken, also from a text set from code.
        {"123", "13", 1, decimal, "13", true},
        {"-5", "5", 0, decimal, "5", true},
        // A character set from code before stays; the new insertion is judged alone.
        {"-5", "-56", 3, decimal, "-56", true},
        {"-5", "-5x", 3, decimal, "-5", false},
    };
    for (const Row& row : rows) {
        const auto change = judgeChange(QString::fromUtf8(row.before), QString::fromUtf8(row.after),
                                        row.cursor, row.kind, 12);
        EXPECT_EQ(change.text, QString::fromUtf8(row.kept)) << row.before << " -> " << row.after;
        EXPECT_EQ(change.taken, row.taken) << row.before << " -> " << row.after;
    }
}

TEST(NumberInput, ATextLongerThanTheLimitIsRefusedWhole) {
    // Cutting a pasted number short would give another number.
    EXPECT_FALSE(
        judgeChange(QString(), QStringLiteral("1234567890123"), 13, Characters::decimal, 12).taken);
    EXPECT_EQ(judgeChange(QStringLiteral("12345678901"), QStringLiteral("123456789012"), 12,
                          Characters::decimal, 12)
                  .text,
              QStringLiteral("123456789012"));
    // A text already over the limit (set from code) may still shrink.
    EXPECT_TRUE(judgeChange(QStringLiteral("1234567890123"), QStringLiteral("123456789012"), 12,
                            Characters::decimal, 12)
                    .taken);
}

TEST(NumberInput, TrimmedBlanksMoveTheCursorToTheEndOfTheNumber) {
    const auto change =
        judgeChange(QStringLiteral("19"), QStringLiteral("1 2 9"), 4, Characters::decimal, 12);
    // " 2 " inserted after "1": the blanks around "2" go, the cursor stands after it.
    EXPECT_TRUE(change.taken);
    EXPECT_EQ(change.text, QStringLiteral("129"));
    EXPECT_EQ(change.cursor, 2);
}

} // namespace core_number_input_test
