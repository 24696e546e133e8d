#pragma once

#include "core/data/l10n/text_tree.h"
#include "core/models/assistant_checklist.h"
#include "core/models/assistant_wizard.h"
#include "core/models/calculator.h"
#include "core/models/clinical_flowchart.h"
#include "core/models/content_bundle.h"
#include "core/models/drug.h"
#include "core/models/market_product.h"
#include "core/services/parallel_runner.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>

// The one immutable body of content every screen reads: the built-in calculators, the
// downloaded items and the merged translation tree. Merging a bundle yields a new catalog;
// the receiver never changes. No list holds two items with the same id.
class ContentCatalog {
public:
    // The built-in calculators in registry order and nothing else.
    static ContentCatalog bundled();

    // A new catalog with the bundle merged in: items replace those of the same id in place
    // (flowcharts, checklists and wizards keep the accent colour they first had), new items
    // follow in bundle order, then the bundle's deletions remove ids that merged bundles
    // brought, and its translations are deep-merged over the current ones.
    ContentCatalog mergeBundle(const ContentBundle& bundle) const;
    // The bundles merged one after the other, exactly as mergeBundle after mergeBundle gives
    // them, without a catalog in between: each list is copied once, not once a bundle. Without
    // deletions the remote ids and the lists are gathered side by side by `runner`.
    ContentCatalog mergeBundles(const QList<ContentBundle>& bundles,
                                const ParallelRunner& runner = parallel_runner::oneByOne) const;

    // The ids of one kind, in list order: "calc", "drug", "flowchart", "checklist", "wizard" or
    // "exam", "market_product"; any other word gives an empty list.
    QStringList idsForType(const QString& type) const;

    const CalculatorList& calculators() const { return m_calculators; }
    const QList<Drug>& drugs() const { return m_drugs; }
    const QList<ClinicalFlowchart>& flowcharts() const { return m_flowcharts; }
    const QList<AssistantChecklist>& checklists() const { return m_checklists; }
    const QList<AssistantWizard>& wizards() const { return m_wizards; }
    const QList<MarketProduct>& marketProducts() const { return m_marketProducts; }

    // The merged translation tree: locale code -> section -> id -> field. Built at the first
    // call and kept; safe to call from any thread.
    const nlohmann::ordered_json& localizations() const;
    // The same tree as a text table (language code -> nested table), the form laid over the
    // built-in tables. Built at the first call and kept; safe to call from any thread.
    //
    // Merging a bundle copies none of its translations: the catalog keeps them as they came, in
    // merge order, until its text table is built; building it lets them go, so that a loaded
    // catalog holds its translations once (as the table), and localizations() then writes the
    // table back as JSON. A build that fails (an exception, such as std::bad_alloc) leaves the
    // catalog as it was: its translations are all there, and the next call builds again. The
    // same holds for localizations().
    TextNodePtr localizationTree() const;
    // The same table, its bundles' translations converted side by side by `runner` when it is
    // still to be built; an exception of the runner ends the build as above.
    TextNodePtr localizationTree(const ParallelRunner& runner) const;

    // Item type word -> the ids that merged bundles added for it; only these can be deleted.
    const QHash<QString, QSet<QString>>& remoteIds() const { return m_remoteIds; }

private:
    struct Translations;

    ContentCatalog() = default;

    // The translations after a bundle is merged onto these.
    static std::shared_ptr<Translations>
    withTranslationsOf(const std::shared_ptr<Translations>& translations,
                       const ContentBundle& bundle);

    CalculatorList m_calculators;
    QList<Drug> m_drugs;
    QList<ClinicalFlowchart> m_flowcharts;
    QList<AssistantChecklist> m_checklists;
    QList<AssistantWizard> m_wizards;
    QList<MarketProduct> m_marketProducts;

    QHash<QString, QSet<QString>> m_remoteIds;
    std::shared_ptr<Translations> m_translations;
};
