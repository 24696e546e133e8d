#pragma once

#include "system/providers/state_container.h"

// The platform gate: while it is active the calculators, the drug reference and the assistants
// are withheld. The desktop never withholds them, so the holder's value is always false here;
// setActiveForTesting lets tests drive the screens that follow the gate.
class IosCalculatorGateHolder : public AsyncHolder<bool> {
    Q_OBJECT
public:
    // Publishes a gate value as a platform with the gate would. For tests only.
    void setActiveForTesting(bool active) { setValue(active); }

protected:
    QCoro::Task<bool> build() override;
};

extern const ProviderDef<IosCalculatorGateHolder> iosCalculatorGateProvider;

// The one gate test that every reader applies to the holder's state: active only when the
// holder's value is true (never on the desktop, where nothing publishes true).
bool isIosCalculatorGateActive(const AsyncValue<bool>& state);
