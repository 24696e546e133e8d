/*
 * Picks the date pattern and week start by one test, whether the language is exactly "en"; any
 * other code, even "en-US", gets dots and Monday.
 */
#include "core/text/date_text.h"

namespace date_text {

namespace {

bool isEnglish(const QString& lang) {
    return lang == QLatin1String("en");
}

} // namespace

QString shortDate(const QDate& date, const QString& lang) {
    if (!date.isValid()) {
        return {};
    }
    return date.toString(isEnglish(lang) ? QStringLiteral("MM/dd/yyyy")
                                         : QStringLiteral("dd.MM.yyyy"));
}

Qt::DayOfWeek firstDayOfWeek(const QString& lang) {
    return isEnglish(lang) ? Qt::Sunday : Qt::Monday;
}

} // namespace date_text
