/*
 * Converts text to a UTC time in stages, returning no value at the first one that fails. The
 * pattern settles the shape and captures the digits, QDate and QTime check the ranges, and the
 * offset is applied last. Which optional groups were captured decides the path taken.
 */
#include "core/services/iso_date_time.h"

#include "core/text/text_rules.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace iso_date_time {

std::optional<QDateTime> parse(const QString& text) {
    static const QRegularExpression pattern = text_rules::wholeTextPattern(
        QStringLiteral("([0-9]{4})-?([0-9]{2})-?([0-9]{2})"
                       "(?:[T ]([0-9]{2})(?::?([0-9]{2})(?::?([0-9]{2})(?:[.,]([0-9]+))?)?)?"
                       "(?:(Z|z)|([+-])([0-9]{2})(?::?([0-9]{2}))?)?)?"));
    const auto match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    auto number = [&match](int group) {
        return match.captured(group).toInt();
    };
    const QDate date(number(1), number(2), number(3));
    // The pattern accepts any two digits, so 2023-02-29 gets this far and is refused here.
    if (!date.isValid()) {
        return std::nullopt;
    }
    if (!match.hasCaptured(4)) {
        return QDateTime(date, QTime(0, 0), QTimeZone::utc());
    }
    int milliseconds = 0;
    if (match.hasCaptured(7)) {
        // Pads or cuts to three digits without rounding: "5" becomes 500 and "1239" becomes 123.
        const QString fraction = (match.captured(7) + QStringLiteral("00")).left(3);
        milliseconds = fraction.toInt();
    }
    const int hour = number(4);
    const int minute = match.hasCaptured(5) ? number(5) : 0;
    const int second = match.hasCaptured(6) ? number(6) : 0;
    if (!QTime::isValid(hour, minute, second, milliseconds)) {
        return std::nullopt;
    }
    const QTime time(hour, minute, second, milliseconds);
    if (match.hasCaptured(8)) {
        return QDateTime(date, time, QTimeZone::utc());
    }
    if (match.hasCaptured(9)) {
        const int offsetHours = number(10);
        const int offsetMinutes = match.hasCaptured(11) ? number(11) : 0;
        // Checked by hand because no QTime covers the offset digits.
        if (offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        const int sign = match.captured(9) == QLatin1String("-") ? -1 : 1;
        const int offset = sign * (offsetHours * 3600 + offsetMinutes * 60);
        // Subtracting the offset gives UTC, moving the date if needed: 01:00+02:00 becomes 23:00
        // the day before.
        return QDateTime(date, time, QTimeZone::utc()).addSecs(-offset);
    }
    return QDateTime(date, time, QTimeZone::utc());
}

} // namespace iso_date_time
