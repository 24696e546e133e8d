#include "ui/screens/search_results_model.h"

#include "core/data/l10n/i18n.h"
#include "ui/kit/card_list_view.h"

SearchResultsModel::SearchResultsModel(QObject* parent) : QAbstractListModel(parent) {}

void SearchResultsModel::setResults(const SearchResultGroups& groups,
                                    std::optional<SearchResultType> shownKind,
                                    const QString& lang) {
    beginResetModel();
    m_lang = lang;
    m_groups.clear();
    m_rows.clear();
    const auto selects = [shownKind](SearchResultType kind) {
        if (!shownKind) {
            return true;
        }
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
        const int index = int(m_groups.size());
        m_groups.append(group);
        m_rows.append({RowKind::header, index, -1});
        for (int i = 0; i < group.results.size(); ++i) {
            m_rows.append({RowKind::result, index, i});
        }
        if (group.total > group.results.size()) {
            m_rows.append({RowKind::more, index, -1});
        }
    }
    endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

SearchResultsModel::RowKind SearchResultsModel::rowKind(int row) const {
    return m_rows.at(row).kind;
}

const SearchResult* SearchResultsModel::resultAt(int row) const {
    if (row < 0 || row >= m_rows.size() || m_rows[row].kind != RowKind::result) {
        return nullptr;
    }
    return &m_groups[m_rows[row].group].results[m_rows[row].result];
}

const SearchResultsModel::Group& SearchResultsModel::groupOf(int row) const {
    return m_groups[m_rows.at(row).group];
}

QString SearchResultsModel::textAt(int row) const {
    const Row& r = m_rows.at(row);
    const Group& group = m_groups[r.group];
    switch (r.kind) {
    case RowKind::header:
        return i18n::t(group.labelKey, m_lang);
    case RowKind::result:
        return group.results[r.result].entry.title(m_lang);
    case RowKind::more:
        break;
    }
    return QStringLiteral("+") + QString::number(group.total - group.results.size()) +
           QLatin1Char(' ') + i18n::t(QStringLiteral("ui.searchResultsInfo"), m_lang);
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const int row = index.row();
    const Row& r = m_rows[row];
    const Group& group = m_groups[r.group];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return textAt(row);
    case card_list::kindRole:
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
