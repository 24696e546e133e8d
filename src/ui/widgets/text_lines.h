#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace text_lines {

// The text broken at blanks (inside a word only when the word alone is wider) into at most
// maxLines lines of the width; the last line is cut with "…" when the text goes on. Line breaks
// in the text count as blanks. Nothing for an empty text or a width of 0 or less.
QStringList elided(const QString& text, const QFont& font, double width, int maxLines);

} // namespace text_lines
