#pragma once

#include "ui/kit/card_list_view.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>

// One row of a CardRowsModel: a header or a card of CardDelegate's look.
struct CardRow {
    card_list::Kind kind = card_list::Kind::card;
    QString title;    // the header's text, the card's title
    QString subtitle; // faded line beside the badge
    QString badge;    // pill before the subtitle
    QString note;     // faded lines under them
    QString icon;     // icon-font name of the tile
    QColor accent;    // the tile's colour
    QString target;   // what a tap opens (a route); the screen reads it, nothing shows it

    bool operator==(const CardRow&) const = default;
};

// The rows of a list the screen works out whole each time its inputs change (the flowcharts of a
// category, the checklists and wizards of a query), as an item model for CardListView in the
// roles of card_list; a card's tooltip is its whole title. Rows equal to the ones shown change
// nothing; others reset the model, which keeps the view's scroll position and current row.
class CardRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<CardRow> rows);
    const QList<CardRow>& rows() const { return m_rows; }
    // The card rows alone, in order.
    QList<CardRow> cards() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<CardRow> m_rows;
};
