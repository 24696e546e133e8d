#pragma once

#include "system/platform/clock.h"
#include "system/providers/state_container.h"

#include <QDate>

// The clock the interface reads the date from: the system clock unless a test puts a fixed one
// in. Screens never call QDate::currentDate(): "today" (the latest date of a date field, the
// due-date computations) comes from here.
using ClockHolder = SettableHolder<ClockPtr>;
extern const ProviderDef<ClockHolder> clockProvider;

// Today in the local time zone, by the container's clock.
QDate todayOf(StateContainer& container);
