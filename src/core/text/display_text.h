#pragma once

#include <QString>

// Texts cut to the length the interface shows, before anything measures or lays them out. A
// field of any length stays whole in the catalog and in search; the screens measure at most
// these many characters of it, so a careless or hostile text of a megabyte costs what a long
// clinical text costs.
namespace display_text {

// The most characters of a one-line text (a name, a title, a brand name, a code, an address):
// more than the widest window shows on one line.
inline constexpr qsizetype lineLength = 500;

// The most characters of a text that wraps (a section body, a note, a reference): several
// pages, more than any clinical section needs.
inline constexpr qsizetype proseLength = 10000;

// The text when it holds at most maxLength characters; else its first characters, without the
// blanks before the cut, and "…", at most maxLength in all. A surrogate pair is never split.
QString cut(const QString& text, qsizetype maxLength);

// The same for a text with inline link mark-up ("[label](type:target)"): a link that the cut
// would split is left out whole, so no half of its mark-up is shown as text.
QString cutLinked(const QString& text, qsizetype maxLength);

} // namespace display_text
