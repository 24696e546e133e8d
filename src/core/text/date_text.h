#pragma once

#include <QDate>
#include <QString>

// Calendar dates as each interface language writes them: "06/17/2027" in English,
// "17.06.2027" in Turkish and German. Entry fields, pickers and results use the same form.
namespace date_text {

// The date in the language's short numeric form; nothing for an invalid date.
QString shortDate(const QDate& date, const QString& lang);

// The day a calendar week starts with: Sunday in English, Monday in Turkish and German.
Qt::DayOfWeek firstDayOfWeek(const QString& lang);

} // namespace date_text
