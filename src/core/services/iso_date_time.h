#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reads an ISO-8601 date or date-time from a whole text (no surrounding blanks):
//   date        YYYY-MM-DD or YYYYMMDD
//   date-time   date, "T" or a blank, hh, hh:mm, hh:mm:ss or hh:mm:ss.fraction ("." or ","; the
//               colons may be left out), then optionally "Z" or an offset ±hh, ±hh:mm, ±hhmm
// Fields must lie in range (month 1-12, a day of that month, hour 0-23, minute and second
// 0-59). The result is always in UTC: a zone or offset is applied; a text without one is read
// as UTC, so the value never depends on the machine's time zone (a local reading would refuse
// "2024-03-31T02:30:00" under Europe/Berlin, where that hour does not exist, and accept it
// elsewhere); a date alone is midnight UTC. Digits are ASCII only. No value for anything else.
namespace iso_date_time {

std::optional<QDateTime> parse(const QString& text);

} // namespace iso_date_time
