#pragma once

#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>

// Shared text conventions: one notion of "blank" and anchored whole-text patterns.
namespace text_rules {

// True for the characters every blank test trims: Unicode white space and U+FEFF.
bool isBlankChar(QChar c);

// The text without leading and trailing blank characters.
QString trimBlank(const QString& text);

// True when the text is empty or holds blank characters only.
bool isBlank(const QString& text);
// The same for UTF-8 bytes; decodes them only when a byte beyond ASCII comes before any other
// character, so a large text is not converted to be tested.
bool isBlankUtf8(QByteArrayView utf8);

// The lower-case form of one code point by the simple, language-independent Unicode mapping:
// one code point in, one out. Unlike QString::toLower, "İ" (U+0130) becomes a plain "i" without
// a combining dot, so it meets the same letter in every text.
char32_t lowerCodePoint(char32_t codePoint);

// The text lower-cased code point by code point with lowerCodePoint; its length never changes.
QString toLowerSimple(QStringView text);

// A pattern that must match the whole text (\A...\z: unlike $, \z does not match before a
// final line break).
QRegularExpression wholeTextPattern(const QString& pattern,
                                    QRegularExpression::PatternOptions options = {});

// True when `pattern` (already anchored with wholeTextPattern) matches the whole text.
bool matchesWhole(const QRegularExpression& pattern, const QString& text);

} // namespace text_rules
