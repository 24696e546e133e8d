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
// them; a single "no references" card when nothing is listed.
//
// Each step is kept until one of its inputs changes: the built rows [catalog, language], the
// rows the gate lets through [built rows, gate], the grouped items [visible rows]. Setting an
// input to the value it has recomputes nothing.
class ReferenceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ReferenceListModel(QObject* parent = nullptr);

    void setCatalog(std::shared_ptr<const ContentCatalog> catalog);
    void setLang(const QString& lang);
    void setGateActive(bool active);

    // The entries listed (without headers), in list order.
    const QList<ReferenceEntry>& listedEntries() const { return m_visible; }
    // The entry of a card row; none for headers and the empty card.
    const ReferenceEntry* entryAt(int row) const;
    // How often the rows were built from the catalog (each costs a pass over the catalog).
    int buildCount() const { return m_builds; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void rebuildEntries();
    void regroup();

    std::shared_ptr<const ContentCatalog> m_catalog;
    QString m_lang = QStringLiteral("tr");
    bool m_gateActive = false;
    QList<ReferenceEntry> m_entries;
    QList<ReferenceEntry> m_visible;
    QList<reference_list::ReferenceListItem> m_items;
    int m_builds = 0;
};
