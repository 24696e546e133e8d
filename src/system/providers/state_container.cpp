#include "system/providers/state_container.h"

StateHolderBase::~StateHolderBase() = default;

StateContainer::~StateContainer() {
    // Holders go in the reverse order of their making: later ones may watch earlier ones.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        m_holders.erase(*it);
    }
}
