/*
 * Supplies the gate's state: the build yields false, and a state without a value also reads as
 * inactive.
 */
#include "system/providers/ios_calculator_gate_provider.h"

const ProviderDef<IosCalculatorGateHolder> iosCalculatorGateProvider{[](StateContainer&) {
    return std::make_unique<IosCalculatorGateHolder>();
}};

QCoro::Task<bool> IosCalculatorGateHolder::build() {
    co_return false;
}

bool isIosCalculatorGateActive(const AsyncValue<bool>& state) {
    return state.valueOr(false);
}
