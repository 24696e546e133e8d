#pragma once

#include <QDateTime>
#include <QString>

// Times of the triage history in the toolkit's fixed US English forms, whatever the interface
// language.
namespace smart_time {

// The time of day ("3:07 PM", a 12-hour clock) when `time` falls on the local date of `now`;
// otherwise the short date ("Jan 5, 2026"). Both are compared and written in local time.
QString smartTime(const QDateTime& time, const QDateTime& now);

} // namespace smart_time
