#pragma once

#include "core/data/reference_list.h"
#include "core/models/reference_entry.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <memory>

class ContentCatalog;

// The rows of the references list as an item model for CardListView (the roles of card_list):
// type headers, category headers and one card per entry, grouped as reference_list groups
// them; no rows when nothing matches. A card is a button only when its entry has an address.
//
// Each step is kept until one of its inputs changes: the built rows [catalog, language], the
// rows the gate lets through [built rows, gate], the matching rows [visible rows, query, type
// filter], the grouped items [matching rows]. Setting an input to the value it has recomputes
// nothing; so does a query that differs only in blanks around it or in letter case.
class ReferenceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ReferenceListModel(QObject* parent = nullptr);

    void setCatalog(std::shared_ptr<const ContentCatalog> catalog);
    void setLang(const QString& lang);
    void setGateActive(bool active);
    void setQuery(const QString& query);
    // The selected chip; while the gate is on, a chip it hides counts as `all`.
    void setFilter(reference_list::ReferenceFilter filter);
    reference_list::ReferenceFilter filter() const { return m_filter; }

    // The entries listed (without headers), in list order.
    const QList<ReferenceEntry>& listedEntries() const { return m_matching; }
    // How many entries match the query and the filter.
    int matchCount() const { return int(m_matching.size()); }
    // The entry of a card row; none for headers and the empty card.
    const ReferenceEntry* entryAt(int row) const;
    // How often the rows were built from the catalog (each costs a pass over the catalog).
    int buildCount() const { return m_builds; }
    // How often the matching rows were worked out.
    int matchPasses() const { return m_matchPasses; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void rebuildEntries();
    void refilterVisible();
    void rematch();

    std::shared_ptr<const ContentCatalog> m_catalog;
    QString m_lang = QStringLiteral("tr");
    bool m_gateActive = false;
    QString m_query; // trimmed and lower-cased
    reference_list::ReferenceFilter m_filter = reference_list::ReferenceFilter::all;
    QList<ReferenceEntry> m_entries;
    QList<ReferenceEntry> m_visible;
    QList<ReferenceEntry> m_matching;
    QList<reference_list::ReferenceListItem> m_items;
    int m_builds = 0;
    int m_matchPasses = 0;
};
