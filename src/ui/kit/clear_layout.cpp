/*
 * Empties layouts for refilling and builds one-part slots on top of that.
 */
#include "ui/kit/clear_layout.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace kit {

void clearLayout(QLayout* layout) {
    if (!layout) {
        return;
    }
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        // takeAt handed the item over. A nested layout is its own item, so it goes here; a widget
        // outlives its item.
        delete item;
    }
}

QWidget* makeSlot(const QString& name, QWidget* parent) {
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    auto* column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return slot;
}

void fillSlot(QWidget* slot, QWidget* part) {
    // The part must not be the one already in the slot, which is scheduled for deletion here.
    clearLayout(slot->layout());
    slot->layout()->addWidget(part);
    part->show();
}

} // namespace kit
