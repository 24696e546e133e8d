#pragma once

#include "core/models/drug.h"
#include "core/services/drug_list_view.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

// The rows of the drug list: the drugs the filters let through, in catalog order, over the
// catalog's immutable drug list. A row's card texts are worked out when the row is first asked
// for, so a long list costs only what is shown.
class DrugListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        // card_list::kindRole (Qt::UserRole + 1) says every row is a card.
        drugIdRole = Qt::UserRole + 20,
        routeRole,
    };

    explicit DrugListModel(QObject* parent = nullptr);

    // The catalog's drugs, the positions of the shown ones and the language of the texts.
    void setRows(const QList<Drug>& drugs, const QList<qsizetype>& shown, const QString& lang);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: the drug's name; drugIdRole: its id; routeRole: its monograph's route;
    // card_list::kindRole: a card.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The texts of a row's card.
    const drug_list_view::DrugCardView& card(int row) const;
    QString drugId(int row) const;

private:
    QList<Drug> m_drugs;
    QList<qsizetype> m_shown;
    QString m_lang;
    mutable QList<std::optional<drug_list_view::DrugCardView>> m_cards;
};
