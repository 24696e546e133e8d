/*
 * Serves a flat list whose rows are positions into a drug list, building each row's card texts on
 * first use and keeping them until setRows replaces everything.
 */
#include "ui/widgets/drug_list_model.h"

#include "ui/kit/card_list_view.h"
#include "ui/kit/plain_text.h"

DrugListModel::DrugListModel(QObject* parent) : QAbstractListModel(parent) {}

void DrugListModel::setRows(const QList<Drug>& drugs, const QList<qsizetype>& shown,
                            const QString& lang) {
    // Each entry of shown must be a valid index into drugs. The empty slots, one per row, drop
    // texts made for the old rows or language.
    beginResetModel();
    m_drugs = drugs;
    m_shown = shown;
    m_lang = lang;
    m_cards = QList<std::optional<drug_list_view::DrugCardView>>(shown.size());
    endResetModel();
}

int DrugListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant DrugListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card(index.row()).name;
    case Qt::ToolTipRole:
        return kit::toolTipText(card(index.row()).name);
    case drugIdRole:
        return drugId(index.row());
    case routeRole:
        return card(index.row()).route;
    case card_list::kindRole:
        return int(card_list::Kind::card);
    default:
        return {};
    }
}

const drug_list_view::DrugCardView& DrugListModel::card(int row) const {
    // The row is not checked here. With shown {4, 9}, row 1 reads drug 9. The reference returned
    // lasts until the next setRows.
    std::optional<drug_list_view::DrugCardView>& slot = m_cards[row];
    if (!slot) {
        slot = drug_list_view::cardView(m_drugs.at(m_shown.at(row)), m_lang);
    }
    return *slot;
}

QString DrugListModel::drugId(int row) const {
    return m_drugs.at(m_shown.at(row)).id();
}
