/*
 * Turns the filtered product index into the rows a list view can show. The setters for index,
 * drug, query and group hand their input to m_rows and then call publish, which fetches the rows
 * and resets the model if they were computed anew. What the view reads comes from m_shown, a
 * snapshot swapped inside the reset, with the header block before it and the footer after it.
 * Entries are not copied: a shown row holds a position in m_index, so the two belong together.
 */
#include "ui/screens/market_products_model.h"

#include "core/text/display_text.h"
#include "ui/kit/card_list_view.h"

#include <memory>

// Gives the steps an empty source, so that filters can be set before the first index arrives, as
// the screen does with its drug.
MarketProductsModel::MarketProductsModel(QObject* parent) : QAbstractListModel(parent) {
    m_rows.setItems(market_products::listSource({}));
}

void MarketProductsModel::setIndex(const QList<MarketProductEntry>& index) {
    // The holder hands out copies of one shared list: the same data is the same index. The
    // copy held here keeps that data alive, so a new list can never reuse its address.
    if (index.constData() == m_index.constData() && index.size() == m_index.size()) {
        return;
    }
    m_index = index;
    m_rows.setItems(market_products::listSource(m_index));
    publish();
}

void MarketProductsModel::setDrugFilter(std::optional<QString> drugId) {
    m_rows.setDrugFilter(std::move(drugId));
    publish();
}

void MarketProductsModel::setQuery(const QString& query) {
    // No one searches with more than a line of text; a longer query (a paste gone wrong) is
    // not folded whole on every keystroke.
    m_rows.setQuery(display_text::cut(query, display_text::lineLength));
    publish();
}

void MarketProductsModel::setGroup(const QString& group) {
    m_rows.setGroup(group);
    publish();
}

void MarketProductsModel::setTexts(const QString& subtitle, const QString& countWord) {
    if (subtitle == m_subtitle && countWord == m_countWord) {
        return;
    }
    m_subtitle = subtitle;
    m_countWord = countWord;
    // With no shown rows the model has no row 0 to report; otherwise the header block alone is
    // repainted, without a reset.
    if (!m_shown.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(0));
    }
}

qsizetype MarketProductsModel::drugCount() {
    return m_rows.drugFiltered().size();
}

qsizetype MarketProductsModel::filteredCount() {
    return m_filteredCount;
}

void MarketProductsModel::publish() {
    // The counter has to be read before rows() is called, because that call may run the step. If
    // it stands at 3 before and after, the rows are the old ones and the view keeps its place; at
    // 4 the model resets.
    const int before = m_rows.runs().rows;
    const MarketListRows& rows = m_rows.rows();
    if (m_rows.runs().rows == before) {
        return; // same inputs, same rows
    }
    beginResetModel();
    m_shown = rows;
    m_filteredCount = m_rows.filtered().size();
    endResetModel();
    // Sent after the reset has ended: the reset drops the view's footer widget, and footerRow
    // already counts the new rows.
    Q_EMIT rowsReplaced();
}

QString MarketProductsModel::countLine() const {
    return QString::number(m_filteredCount) + QLatin1Char(' ') + m_countWord;
}

// With 5 shown rows, row 0 is the header block, 1 to 5 are m_shown 0 to 4, and 6 or more is the
// footer.
MarketProductsModel::RowKind MarketProductsModel::kindAt(int row) const {
    if (row <= 0) {
        return RowKind::headerBlock;
    }
    if (row > m_shown.size()) {
        return RowKind::footer;
    }
    return m_shown.at(row - 1).isHeading() ? RowKind::heading : RowKind::product;
}

const MarketProductEntry* MarketProductsModel::entryAt(int row) const {
    if (row < 1 || row > m_shown.size()) {
        return nullptr;
    }
    const MarketListRow shown = m_shown.at(row - 1);
    // The pointer leads into m_index and must not be kept beyond the next setIndex.
    return shown.isHeading() ? nullptr : &m_index.at(shown.entry);
}

QString MarketProductsModel::headingAt(int row) const {
    if (row < 1 || row > m_shown.size() || !m_shown.at(row - 1).isHeading()) {
        return QString();
    }
    return QString(m_shown.at(row - 1).heading);
}

int MarketProductsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || m_shown.isEmpty()) {
        return 0;
    }
    return int(m_shown.size()) + 2;
}

QVariant MarketProductsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == card_list::kindRole) {
        // Only products are cards: the list's keys and clicks pass over the other rows.
        switch (kindAt(index.row())) {
        case RowKind::product:
            return int(card_list::Kind::card);
        case RowKind::heading:
            return int(card_list::Kind::subheader);
        case RowKind::headerBlock:
        case RowKind::footer:
            break;
        }
        return int(card_list::Kind::header);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (kindAt(index.row())) {
    case RowKind::headerBlock:
        return m_subtitle;
    case RowKind::heading:
        return headingAt(index.row());
    case RowKind::product:
        return entryAt(index.row())->product().brandName();
    case RowKind::footer:
        break;
    }
    return {};
}

Qt::ItemFlags MarketProductsModel::flags(const QModelIndex& index) const {
    if (index.isValid() && kindAt(index.row()) == RowKind::product) {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    return Qt::NoItemFlags;
}
