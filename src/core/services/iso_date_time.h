#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reads an ISO-8601 date or date-time from a whole text (no surrounding blanks):
//   date        YYYY-MM-DD or YYYYMMDD
//   date-time   date, "T" or a blank, hh, hh:mm, hh:mm:ss or hh:mm:ss.fraction ("." or ","; the
//               colons may be left out), then optionally "Z" or an offset ±hh, ±hh:mm, ±hhmm
// Fields must lie in range (month 1-12, a day of that month, hour 0-23, minute and second
// 0-59). With a zone the result is in UTC; without one it is local time; a date alone is
// midnight. Digits are ASCII only. No value for anything else.
namespace iso_date_time {

std::optional<QDateTime> parse(const QString& text);

} // namespace iso_date_time
