/*
 * Serves a list of CardRow values as a flat item model. setRows swaps the whole list inside one
 * model reset, and data answers each role from a field of the row asked for.
 */
#include "ui/kit/card_rows_model.h"

#include "ui/kit/plain_text.h"

void CardRowsModel::setRows(QList<CardRow> rows) {
    if (rows == m_rows) {
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QList<CardRow> CardRowsModel::cards() const {
    QList<CardRow> out;
    for (const CardRow& row : m_rows) {
        if (row.kind == card_list::Kind::card) {
            out.append(row);
        }
    }
    return out;
}

int CardRowsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row of this list, and a row has no children; only the invisible root has
    // rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CardRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const CardRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.title;
    case Qt::ToolTipRole:
        // A title cut on the card reads whole here, as plain text.
        return row.kind == card_list::Kind::card ? kit::toolTipText(row.title) : QVariant();
    case card_list::kindRole:
        return int(row.kind);
    case card_list::subtitleRole:
        return row.subtitle;
    case card_list::badgeRole:
        return row.badge;
    case card_list::noteRole:
        return row.note;
    case card_list::iconRole:
        return row.icon;
    case card_list::accentRole:
        return row.accent;
    // The link, detail, mark and inert roles end here: an invalid QVariant reads as false, so no
    // card of this model is inert.
    default:
        return {};
    }
}
