#pragma once

#include "core/models/search_result.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

// The rows of the global search's result list: per shown group a header (label and total), one
// row per result card, and, when the group holds more results than it shows, the "+n results
// found" line. Groups stand in the order flowcharts, calculators, drugs, assistants, market
// products; a group is listed when it has results and the kind shown (none: every kind)
// selects it.
class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class RowKind { header, result, more };

    enum Role {
        // card_list::kindRole (Qt::UserRole + 1) tells headers from activatable rows.
        rowKindRole = Qt::UserRole + 20, // RowKind as int
        routeRole,                       // a result's route (QString)
        groupKindRole,                   // the kind a "+n" line selects (int)
        totalRole,                       // a header's total (int)
        hiddenRole,                      // a "+n" line's number (int)
    };

    struct Group {
        SearchResultType kind; // what its "+n" line selects
        QString labelKey;
        QList<SearchResult> results;
        int total = 0;
    };

    explicit SearchResultsModel(QObject* parent = nullptr);

    // New results; the model resets.
    void setResults(const SearchResultGroups& groups, std::optional<SearchResultType> shownKind,
                    const QString& lang);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: a header's label, a result's title, a "+n" line's text.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QString& lang() const { return m_lang; }
    RowKind rowKind(int row) const;
    // The result of a result row (null for other rows).
    const SearchResult* resultAt(int row) const;
    // The group a row belongs to.
    const Group& groupOf(int row) const;
    const QList<Group>& groups() const { return m_groups; }
    // A header's label, a "+n" line's text.
    QString textAt(int row) const;

private:
    struct Row {
        RowKind kind;
        int group;
        int result; // index in the group's results, for result rows
    };

    // Rows are found from the groups (at most five), so that thousands of results cost the
    // model nothing per row.
    static int rowsOf(const Group& group);
    Row rowAt(int row) const;

    QList<Group> m_groups;
    int m_rowCount = 0;
    QString m_lang;
};
