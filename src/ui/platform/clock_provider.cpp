/*
 * Provides a replaceable clock and reads the local calendar day from it.
 */
#include "ui/platform/clock_provider.h"

const ProviderDef<ClockHolder> clockProvider{[](StateContainer&) {
    return std::make_unique<ClockHolder>(std::make_shared<SystemClock>());
}};

QDate todayOf(StateContainer& container) {
    const ClockPtr& clock = container.get(clockProvider).value();
    // Local time comes before the date: 23:30 UTC is already tomorrow at UTC+2. An empty holder
    // falls back to the system time.
    return (clock ? clock->now() : QDateTime::currentDateTimeUtc()).toLocalTime().date();
}
