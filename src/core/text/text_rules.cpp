/*
 * Defines blank characters, lower-casing and whole-text patterns for other text code. Trimming and
 * both blank tests rest on isBlankChar, so a change there reaches them all. Patterns pass through
 * sharedPattern, which compiles them before they are handed out.
 */
#include "core/text/text_rules.h"

#include "core/text/shared_pattern.h"

namespace text_rules {

bool isBlankChar(QChar c) {
    // U+FEFF is a format character, not white space, to Unicode, so isSpace does not cover it.
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QString trimBlank(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlankChar(text.at(start))) {
        ++start;
    }
    while (end > start && isBlankChar(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

bool isBlank(const QString& text) {
    for (QChar c : text) {
        if (!isBlankChar(c)) {
            return false;
        }
    }
    return true;
}

bool isBlankUtf8(QByteArrayView utf8) {
    for (const char byte : utf8) {
        const auto code = static_cast<unsigned char>(byte);
        // Beyond ASCII one byte is not a character: a no-break space is C2 A0. The whole text is
        // then decoded and tested afresh, while "  abc" is settled at "a" without decoding.
        if (code >= 0x80) {
            return isBlank(QString::fromUtf8(utf8));
        }
        if (!isBlankChar(QChar(code))) {
            return false;
        }
    }
    return true;
}

char32_t lowerCodePoint(char32_t codePoint) {
    // QChar leaves the one letter whose full mapping has two code points unchanged.
    return codePoint == 0x0130 ? U'i' : QChar::toLower(codePoint);
}

QString toLowerSimple(QStringView text) {
    // The buffer starts uninitialized, so the loop must write every unit: two for a surrogate
    // pair, one otherwise. An unpaired surrogate takes the single-unit path.
    QString out(text.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    const char16_t* from = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = from[i];
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(from[i + 1])) {
            const char32_t lower = lowerCodePoint(QChar::surrogateToUcs4(unit, from[i + 1]));
            // Code points beyond the first plane keep their plane when lower-cased.
            to[i] = QChar::highSurrogate(lower);
            to[i + 1] = QChar::lowSurrogate(lower);
            ++i;
        } else {
            to[i] = char16_t(lowerCodePoint(unit));
        }
    }
    return out;
}

QRegularExpression sharedPattern(const QString& pattern,
                                 QRegularExpression::PatternOptions options) {
    QRegularExpression compiled(pattern, options);
    compiled.optimize(); // compiles now; a copy shares the compiled form
    return compiled;
}

QRegularExpression wholeTextPattern(const QString& pattern,
                                    QRegularExpression::PatternOptions options) {
    // Anchoring comes before compiling, because the anchors are part of the pattern text.
    return sharedPattern(QRegularExpression::anchoredPattern(pattern), options);
}

bool matchesWhole(const QRegularExpression& pattern, const QString& text) {
    return pattern.match(text).hasMatch();
}

} // namespace text_rules
