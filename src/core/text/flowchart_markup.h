#pragma once

#include <QList>
#include <QString>

// The small line mark-up of flowchart section texts: numbered steps ("1. text"), bullets
// ("• text", "- text", "* text"), one level of indentation (any leading blank), blank lines
// and plain lines. The rules are those of the patterns
//   numbered  ^(\s*)(\d+)\.\s+(.+)$
//   bullet    ^(\s*)[•\-\*]\s+(.+)$
// read with ECMAScript semantics: "\s" is the ECMAScript white space and line terminator set,
// "\d" only 0-9, "." every code unit but a line terminator (line feed, carriage return,
// U+2028, U+2029), and both ends anchored to the whole line. The matcher is written out by
// hand, so no regular expression engine's own notion of these classes leaks in.
namespace flowchart_markup {

enum class LineKind {
    gap,      // nothing left after trimming blanks
    numbered, // a step with its number in a circle
    bullet,   // a dotted item
    plain,    // any other line, shown as written
};

struct MarkupLine {
    LineKind kind = LineKind::plain;
    // numbered and bullet lines: the line starts with white space (one indentation level).
    bool indented = false;
    // numbered lines: the digits as written, leading zeros included.
    QString number;
    // numbered and bullet lines: the text after the marker; plain lines: the whole line as
    // written (leading blanks and a carriage return included); gaps: empty.
    QString text;

    bool operator==(const MarkupLine&) const = default;
};

// True for the characters ECMAScript's "\s" matches.
bool isPatternSpace(char16_t unit);
// True for the ECMAScript line terminators, which "." does not match.
bool isLineTerminator(char16_t unit);

// One line (already cut at line feeds), classified: a blank line is a gap, then the numbered
// test, then the bullet test, else plain.
MarkupLine classifyLine(const QString& line);

// The text cut at every line feed (each piece kept unchanged, so "a\n" gives "a" and an empty
// last line), each piece classified in order.
QList<MarkupLine> classifyText(const QString& text);

} // namespace flowchart_markup
