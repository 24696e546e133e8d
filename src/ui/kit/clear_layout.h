#pragma once

class QLayout;
class QString;
class QWidget;

namespace kit {

// Empties a layout that is filled again later: its widgets are hidden at once and deleted on the
// next turn of the event loop (a signal of one of them may be running), nested layouts are
// emptied and deleted with their items.
void clearLayout(QLayout* layout);

// A slot: a box without margins that holds one part made again on each fill (a header, an empty
// note, a footer) beside parts that stay (a list's view).
QWidget* makeSlot(const QString& name, QWidget* parent = nullptr);
// Puts the part into the slot in place of the one before, which goes as clearLayout lets it go.
void fillSlot(QWidget* slot, QWidget* part);

} // namespace kit
