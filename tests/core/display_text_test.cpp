/*
 * Checks the two functions that shorten text for display. Both count UTF-16 code units and include
 * the ellipsis in the limit, so a cut result never needs more room than asked for. cutLinked also
 * treats a link of the form [label](target) as one piece.
 */
#include "core/text/display_text.h"

#include <gtest/gtest.h>

namespace core_display_text_test {

namespace {

// One code unit long, so a limit of 5 leaves four for the text: "abcdef" becomes "abcd" and the
// ellipsis.
const QString ellipsis = QStringLiteral("\u2026");

} // namespace

TEST(DisplayText, CutKeepsShortTextsAndEndsLongOnesInAnEllipsis) {
    struct Case {
        const char* what;
        QString text;
        qsizetype max;
        QString expected;
    };
    const QString pair = QString::fromUtf8("\xF0\x9F\x92\x8A"); // one character, two code units
    // With "abc", the pair and a limit of 5, four units would end between the halves of the pair,
    // so the cut moves back to "abc". After "ab" the whole pair fits into the four units and
    // stays. In "ab   cdefgh" the first five units end in three blanks, which are dropped.
    const Case cases[] = {
        {"short", QStringLiteral("Parasetamol"), 20, QStringLiteral("Parasetamol")},
        {"exactly the length", QStringLiteral("abcde"), 5, QStringLiteral("abcde")},
        {"one over", QStringLiteral("abcdef"), 5, QStringLiteral("abcd") + ellipsis},
        {"blanks before the cut go", QStringLiteral("ab   cdefgh"), 6,
         QStringLiteral("ab") + ellipsis},
        {"a surrogate pair is never split", QStringLiteral("abc") + pair + QStringLiteral("xyz"), 5,
         QStringLiteral("abc") + ellipsis},
        {"a whole pair stays", QStringLiteral("ab") + pair + QStringLiteral("xyz"), 5,
         QStringLiteral("ab") + pair + ellipsis},
        {"empty", QString(), 5, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display_text::cut(c.text, c.max), c.expected) << c.what;
        // An upper bound, not equality: dropped blanks or a pair left out make the result shorter
        // than the limit.
        EXPECT_LE(display_text::cut(c.text, c.max).size(), c.max) << c.what;
    }
    // A megabyte becomes a line.
    const QString huge(1 << 20, QLatin1Char('x'));
    const QString line = display_text::cut(huge, display_text::lineLength);
    // Exactly the limit here, as a run of x has no blanks or pairs to move the cut.
    EXPECT_EQ(line.size(), display_text::lineLength);
    EXPECT_TRUE(line.endsWith(ellipsis));
    EXPECT_TRUE(display_text::cut(huge, display_text::proseLength).endsWith(ellipsis));
}

TEST(DisplayText, CutLinkedNeverSplitsALink) {
    struct Case {
        const char* what;
        QString text;
        qsizetype max;
        QString expected;
    };
    // The link is 25 units long. After "see " a cut at 14 units falls inside it, so the link goes,
    // and the blank before it too. At the start of a text with a limit of 30, the link plus " and"
    // fills the 29 units available.
    const Case cases[] = {
        {"short text with a link", QStringLiteral("see [Parol](drug:parasetamol)"), 100,
         QStringLiteral("see [Parol](drug:parasetamol)")},
        {"a link across the cut goes whole", QStringLiteral("see [Parol](drug:parasetamol) now"),
         15, QStringLiteral("see") + ellipsis},
        {"a link before the cut stays",
         QStringLiteral("[Parol](drug:parasetamol) and then much more"), 30,
         QStringLiteral("[Parol](drug:parasetamol) and") + ellipsis},
        {"a bracket that opens no link is plain text", QStringLiteral("dose [1 and more text"), 12,
         QStringLiteral("dose [1 and") + ellipsis},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display_text::cutLinked(c.text, c.max), c.expected) << c.what;
    }
}

} // namespace core_display_text_test
