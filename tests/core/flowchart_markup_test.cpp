/*
 * Checks how flowchart text is classified line by line into numbered steps, bullets, gaps and
 * plain lines. Results are turned into short strings, so expected and actual values compare and
 * print in the same form. One test covers chosen single lines, another the splitting of whole
 * texts. The last builds every line of up to four characters from a small alphabet and compares
 * the classifier with two regular expressions that state the same rules.
 */
#include "core/text/flowchart_markup.h"
#include "core/text/text_rules.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace core_flowchart_markup_test {

namespace {

using flowchart_markup::classifyLine;
using flowchart_markup::classifyText;
using flowchart_markup::LineKind;
using flowchart_markup::MarkupLine;

// The switch has no default, so a compiler can warn when a new kind is added without a name. The
// final return covers a value outside the enumeration.
const char* kindName(LineKind kind) {
    switch (kind) {
    case LineKind::gap:
        return "gap";
    case LineKind::numbered:
        return "numbered";
    case LineKind::bullet:
        return "bullet";
    case LineKind::plain:
        return "plain";
    }
    return "?";
}

// "kind|indented|number|text", so a failing case prints what the line became.
std::string describe(const MarkupLine& line) {
    // The "||" branch supplies both separators around an empty field, so there are three bars in
    // front of the text in either case. "  - jaw thrust" gives "bullet|indented||jaw thrust", and
    // "1. Airway" gives "numbered||1|Airway".
    return std::string(kindName(line.kind)) + (line.indented ? "|indented|" : "||") +
           line.number.toStdString() + "|" + line.text.toStdString();
}

// UTF-16 literals let a case name exact code points by escape. Without a length, fromUtf16 stops
// at the first zero unit, so a case cannot contain U+0000.
QString u16(const char16_t* text) {
    return QString::fromUtf16(text);
}

// The number is filled for numbered lines only, and the text of a numbered or bullet line excludes
// indentation, marker and the blanks after it. A gap has both empty. The indented flag stays false
// for plain lines and gaps, even if they start with blanks.
struct LineCase {
    const char* why;
    QString line;
    LineKind kind;
    bool indented;
    QString number;
    QString text; // for plain lines: the whole line
};

MarkupLine expected(const LineCase& c) {
    return MarkupLine{c.kind, c.indented, c.number, c.text};
}

// A step is optional blanks, ASCII digits, a point, at least one blank and at least one further
// character. A bullet has one of three signs in place of digits and point. The remaining text must
// reach the end of the line and may not contain a line terminator; otherwise the whole line is
// plain.
TEST(FlowchartMarkup, ClassifiesEachLineAsTheAnchoredEcmaScriptPatternsDo) {
    // A C++ literal cannot name a surrogate by escape, so this string is put together from a
    // QChar.
    const QString loneSurrogate = QStringLiteral("- ") + QChar(0xD800);
    // The text needs at least one character, so in "1.  " the blank run gives back its last blank
    // and the text is " ", while "1. " has none to spare and stays plain. A carriage return counts
    // as a blank right after the point, as in "1.\r x", but is not allowed in the text, so "1.
    // Airway\r" is plain.
    const QList<LineCase> cases = {
        // Numbered steps.
        {"step", u16(u"1. Airway"), LineKind::numbered, false, u16(u"1"), u16(u"Airway")},
        {"two digits in one circle", u16(u"12. Reassess"), LineKind::numbered, false, u16(u"12"),
         u16(u"Reassess")},
        {"leading zeros kept", u16(u"007. Step"), LineKind::numbered, false, u16(u"007"),
         u16(u"Step")},
        {"no-break blank after the point", u16(u"1.\u00A0Give O2"), LineKind::numbered, false,
         u16(u"1"), u16(u"Give O2")},
        {"tab after the point", u16(u"2.\tMonitor"), LineKind::numbered, false, u16(u"2"),
         u16(u"Monitor")},
        {"several blanks after the point", u16(u"3.   Call"), LineKind::numbered, false, u16(u"3"),
         u16(u"Call")},
        {"indented by spaces", u16(u"   4. Sub-step"), LineKind::numbered, true, u16(u"4"),
         u16(u"Sub-step")},
        {"indented by a tab", u16(u"\t5. Sub-step"), LineKind::numbered, true, u16(u"5"),
         u16(u"Sub-step")},
        {"indented by an ideographic space", u16(u"\u30006. Sub"), LineKind::numbered, true,
         u16(u"6"), u16(u"Sub")},
        {"trailing blanks stay in the text", u16(u"1. Go  "), LineKind::numbered, false, u16(u"1"),
         u16(u"Go  ")},
        {"a bullet after the number is text", u16(u"1. - x"), LineKind::numbered, false, u16(u"1"),
         u16(u"- x")},
        {"blanks only after the point: the last blank is the text", u16(u"1.  "),
         LineKind::numbered, false, u16(u"1"), u16(u" ")},
        {"a line separator is a blank", u16(u"1.\u2028x"), LineKind::numbered, false, u16(u"1"),
         u16(u"x")},
        {"a carriage return inside the blank run", u16(u"1.\r x"), LineKind::numbered, false,
         u16(u"1"), u16(u"x")},
        // Not numbered.
        {"decimal dose", u16(u"1.5 mg"), LineKind::plain, false, {}, u16(u"1.5 mg")},
        {"closing parenthesis", u16(u"1) x"), LineKind::plain, false, {}, u16(u"1) x")},
        {"no blank after the point", u16(u"1.x"), LineKind::plain, false, {}, u16(u"1.x")},
        {"one blank and nothing after it", u16(u"1. "), LineKind::plain, false, {}, u16(u"1. ")},
        {"blank before the point", u16(u"1 . x"), LineKind::plain, false, {}, u16(u"1 . x")},
        {"Arabic-Indic digit", u16(u"\u0661. x"), LineKind::plain, false, {}, u16(u"\u0661. x")},
        {"Extended Arabic-Indic digit",
         u16(u"\u06F2. x"),
         LineKind::plain,
         false,
         {},
         u16(u"\u06F2. x")},
        {"full-width digit", u16(u"\uFF13. x"), LineKind::plain, false, {}, u16(u"\uFF13. x")},
        {"carriage return line end",
         u16(u"1. Airway\r"),
         LineKind::plain,
         false,
         {},
         u16(u"1. Airway\r")},
        {"paragraph separator in the text",
         u16(u"1. a\u2029b"),
         LineKind::plain,
         false,
         {},
         u16(u"1. a\u2029b")},
        {"zero-width space is no blank",
         u16(u"1.\u200Bx"),
         LineKind::plain,
         false,
         {},
         u16(u"1.\u200Bx")},
        {"Mongolian vowel separator is no blank",
         u16(u"1.\u180Ex"),
         LineKind::plain,
         false,
         {},
         u16(u"1.\u180Ex")},
        {"next-line character is no blank",
         u16(u"1.\u0085x"),
         LineKind::plain,
         false,
         {},
         u16(u"1.\u0085x")},
        // Bullets.
        {"bullet sign",
         u16(u"\u2022 Check pulse"),
         LineKind::bullet,
         false,
         {},
         u16(u"Check pulse")},
        {"hyphen", u16(u"- Check pulse"), LineKind::bullet, false, {}, u16(u"Check pulse")},
        {"asterisk", u16(u"* Check pulse"), LineKind::bullet, false, {}, u16(u"Check pulse")},
        {"indented hyphen", u16(u"  - Nested"), LineKind::bullet, true, {}, u16(u"Nested")},
        {"bullet indented by a no-break blank",
         u16(u"\u00A0\u2022 Nested"),
         LineKind::bullet,
         true,
         {},
         u16(u"Nested")},
        {"number after a bullet is text",
         u16(u"- 1. x"),
         LineKind::bullet,
         false,
         {},
         u16(u"1. x")},
        {"text outside the first plane",
         u16(u"- \U0001F489 dose"),
         LineKind::bullet,
         false,
         {},
         u16(u"\U0001F489 dose")},
        {"lone surrogate is one character",
         loneSurrogate,
         LineKind::bullet,
         false,
         {},
         QString(QChar(0xD800))},
        // Not bullets.
        {"hyphen directly followed by text",
         u16(u"-item"),
         LineKind::plain,
         false,
         {},
         u16(u"-item")},
        {"lone bullet sign", u16(u"\u2022"), LineKind::plain, false, {}, u16(u"\u2022")},
        {"bullet sign and one blank", u16(u"\u2022 "), LineKind::plain, false, {}, u16(u"\u2022 ")},
        {"negative value", u16(u"-5 mmol/L"), LineKind::plain, false, {}, u16(u"-5 mmol/L")},
        {"bullet with carriage return end",
         u16(u"- item\r"),
         LineKind::plain,
         false,
         {},
         u16(u"- item\r")},
        {"next-line character is no indentation",
         u16(u"\u0085- x"),
         LineKind::plain,
         false,
         {},
         u16(u"\u0085- x")},
        // Plain lines keep everything as written.
        {"plain", u16(u"Assess ABC"), LineKind::plain, false, {}, u16(u"Assess ABC")},
        {"indented plain keeps its blanks",
         u16(u"   see above"),
         LineKind::plain,
         false,
         {},
         u16(u"   see above")},
        // Gaps.
        {"empty line", u16(u""), LineKind::gap, false, {}, {}},
        {"spaces only", u16(u"   "), LineKind::gap, false, {}, {}},
        {"carriage return only", u16(u"\r"), LineKind::gap, false, {}, {}},
        {"tab and no-break blank", u16(u"\t\u00A0"), LineKind::gap, false, {}, {}},
        {"byte-order mark", u16(u"\uFEFF"), LineKind::gap, false, {}, {}},
    };
    // Each case adds its reason to the failure message, since many of the tested characters are
    // invisible when printed.
    for (const LineCase& c : cases) {
        EXPECT_EQ(describe(classifyLine(c.line)), describe(expected(c))) << c.why;
    }
}

struct TextCase {
    const char* why;
    QString text;
    QStringList lines; // describe() of each line
};

TEST(FlowchartMarkup, SplitsAtLineFeedsOnlyAndKeepsEveryPiece) {
    const QList<TextCase> cases = {
        {"carriage-return line ends: markers stay, empty lines become gaps",
         u16(u"1. A\r\n\r\n- b\r\nc"),
         {u16(u"plain|||1. A\r"), u16(u"gap|||"), u16(u"plain|||- b\r"), u16(u"plain|||c")}},
        {"one gap per blank line",
         u16(u"a\n\n \n\nb"),
         {u16(u"plain|||a"), u16(u"gap|||"), u16(u"gap|||"), u16(u"gap|||"), u16(u"plain|||b")}},
        {"a final line feed leaves an empty last line",
         u16(u"1. x\n"),
         {u16(u"numbered||1|x"), u16(u"gap|||")}},
        {"empty text is one gap", u16(u""), {u16(u"gap|||")}},
        {"a line separator does not cut a line", u16(u"- a\u2028b"), {u16(u"plain|||- a\u2028b")}},
        {"mixed section",
         u16(u"1. Airway\n  - jaw thrust\n2. Breathing\nNote"),
         {u16(u"numbered||1|Airway"), u16(u"bullet|indented||jaw thrust"),
          u16(u"numbered||2|Breathing"), u16(u"plain|||Note")}},
    };
    for (const TextCase& c : cases) {
        QStringList got;
        for (const MarkupLine& line : classifyText(c.text)) {
            got.append(QString::fromStdString(describe(line)));
        }
        EXPECT_EQ(got, c.lines) << c.why;
    }
}

// The same two patterns, spelled out for PCRE2 with ECMAScript's classes: the hand-written
// matcher must agree with a backtracking engine on every short line over characters that sit
// on the edges of the classes.
TEST(FlowchartMarkup, AgreesWithTheSpelledOutPatternsOnEveryShortLine) {
    // The class is written out because the engine's own \\s does not stand for the same set:
    // U+FEFF has to be in it and U+0085 must stay out.
    const QString space = QStringLiteral(
        "[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
        "\\x{205F}\\x{3000}\\x{FEFF}]");
    // Leaves out exactly four line terminators. U+0085 is not among them, so it may occur in a
    // step's text.
    const QString dot = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");
    // Uses [0-9] rather than \\d to keep the digits to ASCII. The groups are indentation, number
    // and text; the bullet pattern has no number, so there the text is group 2.
    const QRegularExpression numbered =
        text_rules::wholeTextPattern(QStringLiteral("(%1*)([0-9]+)\\.%1+(%2+)").arg(space, dot));
    const QRegularExpression bullet = text_rules::wholeTextPattern(
        QStringLiteral("(%1*)[\\x{2022}\\-\\*]%1+(%2+)").arg(space, dot));
    // An invalid pattern matches nothing, which would show up below as a flood of misleading
    // mismatches.
    ASSERT_TRUE(numbered.isValid());
    ASSERT_TRUE(bullet.isValid());

    // Twelve characters: blanks of several kinds, two of which also end a line, U+0085 as a
    // non-blank, an ASCII and a non-ASCII digit, the point, two bullet signs and a letter.
    const QString alphabet = u16(u" \t\u00A0\r\u2028\u00851\u0661.-\u2022x");
    // "lines" holds the strings of the current length and "all" everything so far, starting with
    // the empty line. Each round extends every stem by all twelve characters, giving 1 + 12 + 144
    // + 1728 + 20736 = 22621 lines. One more round would multiply the work by about twelve.
    QStringList lines{QString()};
    QStringList all{QString()};
    for (int length = 1; length <= 4; ++length) {
        QStringList next;
        for (const QString& stem : lines) {
            for (QChar c : alphabet) {
                next.append(stem + c);
            }
        }
        all += next;
        lines = next;
    }
    int mismatches = 0;
    for (const QString& line : all) {
        // Plain is the answer if no branch below applies, and it keeps the whole line, leading
        // blanks included.
        MarkupLine want{LineKind::plain, false, {}, line};
        if (text_rules::isBlank(line)) {
            want = MarkupLine{LineKind::gap, false, {}, {}};
        } else if (const auto m = numbered.match(line); m.hasMatch()) {
            // A non-empty first group is what makes a line indented.
            want = MarkupLine{LineKind::numbered, !m.captured(1).isEmpty(), m.captured(2),
                              m.captured(3)};
        } else if (const auto b = bullet.match(line); b.hasMatch()) {
            want = MarkupLine{LineKind::bullet, !b.captured(1).isEmpty(), {}, b.captured(2)};
        }
        const MarkupLine got = classifyLine(line);
        // The counter goes up only on a mismatch, as && skips it otherwise. The first five are
        // printed in full and the rest merely counted.
        if (!(got == want) && ++mismatches <= 5) {
            ADD_FAILURE() << "line " << line.toStdString() << ": got " << describe(got)
                          << ", the pattern gives " << describe(want);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace

} // namespace core_flowchart_markup_test
