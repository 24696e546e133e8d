#pragma once

class QLayout;

namespace kit {

// Empties a layout that is filled again later: its widgets are hidden at once and deleted on the
// next turn of the event loop (a signal of one of them may be running), nested layouts are
// emptied and deleted with their items.
void clearLayout(QLayout* layout);

} // namespace kit
