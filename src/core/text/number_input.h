#pragma once

#include <QString>
#include <QStringView>

// What a number field takes: digits, and for decimals "." and "," (a comma reads as the
// decimal point). No field takes a sign, an exponent, blanks or letters.
namespace number_input {

enum class Characters { decimal, wholeNumber };

// Whether a field of this kind takes the character.
bool accepts(QChar c, Characters kind);

// Whether a field of this kind takes every character of the text.
bool acceptsAll(QStringView text, Characters kind);

// What a field does with one change of its text, from `before` to `after` (a key typed, a
// paste, a drop, a deletion): the text it keeps. An insertion is taken whole or not at all:
// characters the field does not take are never dropped from it, so the text never turns into
// another number. Blanks around an inserted text (a copied cell's line break) are let go, as
// they change no digit. `after` is refused (the result is `before`) when what was inserted
// holds anything else the field does not take, or when the text would grow beyond
// `maxLength`. `cursor` is where the change left the cursor in `after`; it moves with a
// trimmed insertion.
struct Change {
    bool taken = true;
    QString text;
    int cursor = 0;
};
Change judgeChange(const QString& before, const QString& after, int cursor, Characters kind,
                   int maxLength);

} // namespace number_input
