/*
 * Turns a content catalogue into the flat rows of a card list, in stages that each feed the next:
 * all entries, those visible under the gate, those matching query and filter, and finally rows
 * with headings mixed in. Each setter ignores an unchanged value and otherwise restarts at the
 * earliest stage its change affects. All paths end in rematch(), which resets the model for its
 * views. data() then answers from the finished rows and translates labels as they are asked for.
 */
#include "ui/screens/reference_list_model.h"

#include "core/data/l10n/i18n.h"
#include "core/data/reference_index.h"
#include "core/models/content_catalog.h"
#include "core/text/text_rules.h"
#include "ui/kit/card_list_view.h"

#include <QColor>

using reference_list::ReferenceListItem;

ReferenceListModel::ReferenceListModel(QObject* parent) : QAbstractListModel(parent) {}

void ReferenceListModel::setCatalog(std::shared_ptr<const ContentCatalog> catalog) {
    // Compares pointers, not contents: a changed catalogue has to arrive as a new object to be
    // noticed.
    if (catalog == m_catalog) {
        return;
    }
    m_catalog = std::move(catalog);
    rebuildEntries();
}

void ReferenceListModel::setLang(const QString& lang) {
    if (lang == m_lang) {
        return;
    }
    m_lang = lang;
    rebuildEntries();
}

// The gate affects both which entries are visible and which filter counts, so a change runs both
// stages again. The entries themselves do not depend on it and are not rebuilt.
void ReferenceListModel::setGateActive(bool active) {
    if (active == m_gateActive) {
        return;
    }
    const auto before = reference_list::effectiveFilter(m_filter, m_gateActive);
    m_gateActive = active;
    if (before != reference_list::effectiveFilter(m_filter, m_gateActive)) {
        m_visible = reference_list::visibleRows(m_entries, m_gateActive);
        rematch();
        return;
    }
    refilterVisible();
}

void ReferenceListModel::setQuery(const QString& query) {
    // Comparing the normalized text spares needless resets: after "Asp", typing a space still
    // gives "asp" and the list stays as it is.
    const QString normalized = text_rules::trimBlank(query).toLower();
    if (normalized == m_query) {
        return;
    }
    m_query = normalized;
    rematch();
}

void ReferenceListModel::setFilter(reference_list::ReferenceFilter filter) {
    if (filter == m_filter) {
        return;
    }
    const auto before = reference_list::effectiveFilter(m_filter, m_gateActive);
    m_filter = filter;
    // The choice is stored even when the gate keeps the effective filter the same; it then takes
    // part the next time the filter is worked out, without a reset now.
    if (before != reference_list::effectiveFilter(m_filter, m_gateActive)) {
        rematch();
    }
}

void ReferenceListModel::rebuildEntries() {
    m_entries = m_catalog ? reference_index::buildReferenceEntries(*m_catalog, m_lang)
                          : QList<ReferenceEntry>{};
    ++m_builds;
    refilterVisible();
}

void ReferenceListModel::refilterVisible() {
    m_visible = reference_list::visibleRows(m_entries, m_gateActive);
    rematch();
}

void ReferenceListModel::rematch() {
    // The rows hold indexes into m_matching, so both lists must change within one reset; a view
    // reading between the two steps could be led to the wrong entry or past the end.
    beginResetModel();
    m_matching = reference_list::matchingRows(
        m_visible, m_query, reference_list::effectiveFilter(m_filter, m_gateActive));
    ++m_matchPasses;
    m_items = reference_list::buildListItems(m_matching);
    endResetModel();
}

// Gives null for a heading or a row out of range. The pointer leads into m_matching, so it holds
// only until the next rematch().
const ReferenceEntry* ReferenceListModel::entryAt(int row) const {
    if (row < 0 || row >= m_items.size()) {
        return nullptr;
    }
    const ReferenceListItem& item = m_items[row];
    if (item.kind != ReferenceListItem::Kind::entry) {
        return nullptr;
    }
    // Headings take up rows too, so the row number is not the entry's index: with two headings at
    // the top, row 2 is entry 0.
    return &m_matching[item.entryIndex];
}

int ReferenceListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a row has no children of its own.
    if (parent.isValid()) {
        return 0;
    }
    return int(m_items.size());
}

QVariant ReferenceListModel::data(const QModelIndex& index, int role) const {
    using card_list::Kind;
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ReferenceListItem& item = m_items[index.row()];
    // Headings answer just the kind and text roles and return from within the switch; only entries
    // go on to the roles below.
    switch (item.kind) {
    case ReferenceListItem::Kind::typeHeader:
        if (role == card_list::kindRole) {
            return int(Kind::header);
        }
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            return i18n::t(reference_list::filterLabelKey(item.filter), m_lang);
        }
        return {};
    case ReferenceListItem::Kind::categoryHeader:
        if (role == card_list::kindRole) {
            return int(Kind::subheader);
        }
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            return item.categoryLabel;
        }
        return {};
    case ReferenceListItem::Kind::entry:
        break;
    }
    const ReferenceEntry& entry = m_matching[item.entryIndex];
    switch (role) {
    case card_list::kindRole:
        return int(Kind::card);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry.title;
    case card_list::badgeRole:
        return i18n::t(reference_list::entryBadgeKey(entry.type), m_lang);
    case card_list::subtitleRole:
        return entry.categoryLabel;
    case card_list::detailRole:
        return entry.reference;
    case card_list::iconRole:
        return entry.icon;
    case card_list::accentRole:
        return QColor::fromRgba(entry.iconColor);
    case card_list::linkRole:
        // The check comes first because referenceUrl may only be dereferenced when it holds a
        // value. inertRole uses the same test, so a card without a link is also marked inert.
        return entry.hasExternalUrl() ? *entry.referenceUrl : QString();
    case card_list::noteRole:
        // A subtitle of nothing but blanks counts as none; any other is passed on untrimmed.
        return entry.subtitle && !entry.subtitle->trimmed().isEmpty() ? *entry.subtitle : QString();
    case card_list::markRole:
        return entry.isStandardFormula ? i18n::t(QStringLiteral("ui.standardFormula"), m_lang)
                                       : QString();
    case card_list::markIconRole:
        return entry.isStandardFormula ? QStringLiteral("functions") : QString();
    case card_list::inertRole:
        return !entry.hasExternalUrl();
    default:
        return {};
    }
}
