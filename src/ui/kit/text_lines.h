#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Breaking a plain text into lines of a width, for the elements that draw their text themselves.
namespace text_lines {

// How a word wider than the whole line is treated.
enum class LongWords {
    // Cut with "…" on a line of its own: names, titles and prose, whose words are never split
    // in two ("Intensivüberwachung" never becomes "Intensivüberwachu" / "ng").
    elide,
    // Broken where the line ends: numbers, units, references and addresses, which must be read
    // whole.
    breakAnywhere,
};

// The text broken at blanks into lines no wider than `width`; line breaks in the text start new
// lines. With maxLines above 0, at most that many lines, the last one cut with "…" when the text
// goes on. Nothing for an empty text; a width below 1 counts as 1. The text is first cut to the
// display length its lines can show (display_text), so a text of any length costs what a page
// costs.
QStringList wrapped(const QString& text, const QFont& font, double width, int maxLines = 0,
                    LongWords longWords = LongWords::elide);

// The text on at most maxLines lines of the width, line breaks counting as blanks, the last line
// cut with "…" when the text goes on; words are never split. Nothing for an empty text or a
// width of 0 or less.
QStringList elided(const QString& text, const QFont& font, double width, int maxLines);

} // namespace text_lines
