/*
 * Joins the specialty lists into one list and answers id lookups from a hash filled out of it. A
 * lookup goes through calculatorsById to allCalculators and from there to buildList, so the first
 * lookup builds both the list and the hash, while reading the list alone leaves the hash unbuilt.
 * If buildList throws, neither static counts as initialized and the next call tries again. The
 * category ids stand apart and are not checked against the calculators.
 */
#include "core/data/all_calculators.h"

#include "core/data/calculators/calculator_lists.h"

#include <QHash>
#include <QSet>

#include <stdexcept>

namespace {

CalculatorList buildList() {
    CalculatorList list;
#define CORVELL_APPEND_CALCULATOR_LIST(name) list.append(name());
    CORVELL_CALCULATOR_LISTS(CORVELL_APPEND_CALCULATOR_LIST)
#undef CORVELL_APPEND_CALCULATOR_LIST
    QSet<QString> ids;
    for (const CalculatorPtr& calculator : list) {
        // Checked here because QHash::insert replaces an existing value silently: the list would
        // show both calculators while lookups found only the later one.
        if (ids.contains(calculator->id)) {
            throw std::logic_error("calculator id defined twice: " + calculator->id.toStdString());
        }
        ids.insert(calculator->id);
    }
    return list;
}

const QHash<QString, CalculatorPtr>& calculatorsById() {
    static const QHash<QString, CalculatorPtr> byId = [] {
        QHash<QString, CalculatorPtr> map;
        for (const CalculatorPtr& calculator : allCalculators()) {
            map.insert(calculator->id, calculator);
        }
        return map;
    }();
    return byId;
}

} // namespace

const CalculatorList& allCalculators() {
    static const CalculatorList list = buildList();
    return list;
}

namespace all_calculators {

bool isCalculatorDefined(const QString& id) {
    return calculatorsById().contains(id);
}

CalculatorPtr findDefinedCalculatorById(const QString& id) {
    // For an unknown id, value() returns a default-constructed pointer, which is null, and adds no
    // entry.
    return calculatorsById().value(id);
}

const QStringList& categoryIds() {
    static const QStringList ids = {
        QStringLiteral("tools"),        QStringLiteral("general"),    QStringLiteral("cardiology"),
        QStringLiteral("pulmonary"),    QStringLiteral("neurology"),  QStringLiteral("nephrology"),
        QStringLiteral("fluid"),        QStringLiteral("liver"),      QStringLiteral("icu"),
        QStringLiteral("endocrine"),    QStringLiteral("psychiatry"), QStringLiteral("obstetrics"),
        QStringLiteral("pharmacology"), QStringLiteral("emergency"),  QStringLiteral("algorithms"),
        QStringLiteral("reference"),
    };
    return ids;
}

} // namespace all_calculators
