/*
 * Presents grouped search results as one flat list of rows while storing nothing per row.
 * setResults keeps the groups that have results and pass the kind filter, and counts their rows
 * once. Every later question about a row goes through rowAt, which walks the kept groups to find
 * the group and the card the row falls on. Count and walk share rowsOf, so a new kind of row has
 * to be added there and in rowAt together. Texts use the language stored with the last results.
 */
#include "ui/screens/search_results_model.h"

#include "core/data/l10n/i18n.h"
#include "system/platform/worker_threads.h"
#include "ui/kit/card_list_view.h"

#include <memory>
#include <utility>

SearchResultsModel::SearchResultsModel(QObject* parent) : QAbstractListModel(parent) {}

void SearchResultsModel::setResults(const SearchResultGroups& groups,
                                    std::optional<SearchResultType> shownKind,
                                    const QString& lang) {
    beginResetModel();
    m_lang = lang;
    // A group of thousands (every market product of a query) is freed on a worker, not here.
    worker_threads::releaseOnWorker(std::make_shared<QList<Group>>(std::exchange(m_groups, {})));
    // Counted anew below from the groups that are kept, so it always equals the sum of rowsOf over
    // m_groups.
    m_rowCount = 0;
    const auto selects = [shownKind](SearchResultType kind) {
        if (!shownKind) {
            return true;
        }
        // The assistants stand under the checklist kind but are also selected by wizard, so either
        // filter shows the same group.
        if (kind == SearchResultType::checklist) {
            return *shownKind == SearchResultType::checklist ||
                   *shownKind == SearchResultType::wizard;
        }
        return *shownKind == kind;
    };
    const Group all[] = {
        {SearchResultType::flowchart, QStringLiteral("ui.typeFlowcharts"), groups.flowcharts,
         groups.flowchartsTotal},
        {SearchResultType::calculator, QStringLiteral("ui.typeCalcs"), groups.calculators,
         groups.calculatorsTotal},
        {SearchResultType::drug, QStringLiteral("ui.typeDrugs"), groups.drugs, groups.drugsTotal},
        {SearchResultType::checklist, QStringLiteral("ui.typeAssistants"), groups.assistants,
         groups.assistantsTotal},
        {SearchResultType::marketProduct, QStringLiteral("ui.typeMarketProducts"),
         groups.marketProducts, groups.marketProductsTotal},
    };
    for (const Group& group : all) {
        if (group.results.isEmpty() || !selects(group.kind)) {
            continue;
        }
        m_groups.append(group);
        m_rowCount += rowsOf(group);
    }
    endResetModel();
}

// Three results out of a total of 10 take 1 + 3 + 1 = 5 rows; with a total of 3 the last line
// falls away and 4 remain.
int SearchResultsModel::rowsOf(const Group& group) {
    // The header, the cards, and the "+n" line when the group holds more than it shows.
    return 1 + int(group.results.size()) + (group.total > group.results.size() ? 1 : 0);
}

// With groups of 5 and 4 rows, row 4 is the first group's "+n" line, row 5 the second header
// (offset 0) and row 7 the second group's result 1 (offset 2). The row must lie in 0..m_rowCount -
// 1; of the callers, only resultAt and data check for a row past the end.
SearchResultsModel::Row SearchResultsModel::rowAt(int row) const {
    int first = 0;
    for (int g = 0; g < m_groups.size(); ++g) {
        const int rows = rowsOf(m_groups[g]);
        if (row < first + rows) {
            const int offset = row - first;
            if (offset == 0) {
                return {RowKind::header, g, -1};
            }
            if (offset <= m_groups[g].results.size()) {
                return {RowKind::result, g, offset - 1};
            }
            return {RowKind::more, g, -1};
        }
        first += rows;
    }
    Q_ASSERT_X(false, "SearchResultsModel::rowAt", "row out of range");
    return {RowKind::header, 0, -1};
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

SearchResultsModel::RowKind SearchResultsModel::rowKind(int row) const {
    return rowAt(row).kind;
}

const SearchResult* SearchResultsModel::resultAt(int row) const {
    if (row < 0 || row >= m_rowCount) {
        return nullptr;
    }
    const Row r = rowAt(row);
    if (r.kind != RowKind::result) {
        return nullptr;
    }
    // Points into m_groups, so it holds only until the next setResults.
    return &m_groups[r.group].results[r.result];
}

const SearchResultsModel::Group& SearchResultsModel::groupOf(int row) const {
    return m_groups[rowAt(row).group];
}

QString SearchResultsModel::textAt(int row) const {
    const Row r = rowAt(row);
    const Group& group = m_groups[r.group];
    switch (r.kind) {
    case RowKind::header:
        return i18n::t(group.labelKey, m_lang);
    case RowKind::result:
        return group.results[r.result].entry.title(m_lang);
    case RowKind::more:
        break;
    }
    // A total of 10 with 3 shown starts the line with "+7".
    return QStringLiteral("+") + QString::number(group.total - group.results.size()) +
           QLatin1Char(' ') + i18n::t(QStringLiteral("ui.searchResultsInfo"), m_lang);
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rowCount) {
        return {};
    }
    const int row = index.row();
    const Row r = rowAt(row);
    const Group& group = m_groups[r.group];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return textAt(row);
    case card_list::kindRole:
        // The "+n" line counts as a card for the kit, not as a header.
        return int(r.kind == RowKind::header ? card_list::Kind::header : card_list::Kind::card);
    case rowKindRole:
        return int(r.kind);
    case routeRole:
        return r.kind == RowKind::result ? group.results[r.result].entry.route() : QString();
    case groupKindRole:
        return int(group.kind);
    case totalRole:
        return group.total;
    case hiddenRole:
        return int(group.total - group.results.size());
    default:
        return {};
    }
}
