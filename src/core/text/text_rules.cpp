#include "core/text/text_rules.h"

namespace text_rules {

bool isBlankChar(QChar c) {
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
        if (code >= 0x80) {
            return isBlank(QString::fromUtf8(utf8));
        }
        if (!isBlankChar(QChar(code))) {
            return false;
        }
    }
    return true;
}

QRegularExpression wholeTextPattern(const QString& pattern,
                                    QRegularExpression::PatternOptions options) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern), options);
}

bool matchesWhole(const QRegularExpression& pattern, const QString& text) {
    return pattern.match(text).hasMatch();
}

} // namespace text_rules
