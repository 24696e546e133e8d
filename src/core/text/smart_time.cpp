/*
 * Chooses between clock time and date by calendar day, not by elapsed hours: a time of 23:59 seen
 * at 00:01 already shows as a date.
 */
#include "core/text/smart_time.h"

#include <QLocale>

namespace smart_time {

QString smartTime(const QDateTime& time, const QDateTime& now) {
    static const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    const QDateTime local = time.toLocalTime();
    if (local.date() == now.toLocalTime().date()) {
        return usEnglish.toString(local.time(), QStringLiteral("h:mm AP"));
    }
    return usEnglish.toString(local.date(), QStringLiteral("MMM d, yyyy"));
}

} // namespace smart_time
