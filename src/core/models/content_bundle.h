#pragma once

#include "core/models/assistant_checklist.h"
#include "core/models/assistant_wizard.h"
#include "core/models/clinical_flowchart.h"
#include "core/models/drug.h"
#include "core/models/market_product.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// A bundle entry naming a built-in calculator whose translated texts the bundle carries under
// "localizations.<locale>.calcs.<id>".
class CalculatorContentOverride {
public:
    explicit CalculatorContentOverride(QString id) : m_id(std::move(id)) {}
    const QString& id() const { return m_id; }

private:
    QString m_id;
};

// One deletion of a bundle: an item type word ("drug", "flowchart", "checklist", "wizard" or
// "exam", "market_product") and an id.
class ContentDeletion {
public:
    ContentDeletion(QString type, QString id) : m_type(std::move(type)), m_id(std::move(id)) {}
    const QString& type() const { return m_type; }
    const QString& id() const { return m_id; }
    bool operator==(const ContentDeletion&) const = default;

private:
    QString m_type;
    QString m_id;
};

// The six item lists of a bundle, each in the order of its JSON list (duplicates kept).
class ContentBundleItems {
public:
    ContentBundleItems() = default;
    ContentBundleItems(QList<CalculatorContentOverride> calculators, QList<Drug> drugs,
                       QList<ClinicalFlowchart> flowcharts, QList<AssistantChecklist> checklists,
                       QList<AssistantWizard> wizards, QList<MarketProduct> marketProducts)
        : m_calculators(std::move(calculators)), m_drugs(std::move(drugs)),
          m_flowcharts(std::move(flowcharts)), m_checklists(std::move(checklists)),
          m_wizards(std::move(wizards)), m_marketProducts(std::move(marketProducts)) {}

    const QList<CalculatorContentOverride>& calculators() const { return m_calculators; }
    const QList<Drug>& drugs() const { return m_drugs; }
    const QList<ClinicalFlowchart>& flowcharts() const { return m_flowcharts; }
    const QList<AssistantChecklist>& checklists() const { return m_checklists; }
    const QList<AssistantWizard>& wizards() const { return m_wizards; }
    const QList<MarketProduct>& marketProducts() const { return m_marketProducts; }

private:
    QList<CalculatorContentOverride> m_calculators;
    QList<Drug> m_drugs;
    QList<ClinicalFlowchart> m_flowcharts;
    QList<AssistantChecklist> m_checklists;
    QList<AssistantWizard> m_wizards;
    QList<MarketProduct> m_marketProducts;
};

// One parsed content bundle (a whole release or one chunk of it). Immutable; its lists and its
// translation tree are shared read-only with the catalogs built from it.
class ContentBundle {
public:
    // `localizations` null means no translations (an empty object).
    ContentBundle(QString contentVersion, std::optional<QDateTime> generatedAt,
                  ContentBundleItems items,
                  std::shared_ptr<const nlohmann::ordered_json> localizations,
                  QList<ContentDeletion> deletedIds);

    const QString& contentVersion() const { return m_contentVersion; }
    const std::optional<QDateTime>& generatedAt() const { return m_generatedAt; }
    const ContentBundleItems& items() const { return m_items; }
    // Locale code -> translation tree; an empty object when the bundle has none.
    const nlohmann::ordered_json& localizations() const { return *m_localizations; }
    const std::shared_ptr<const nlohmann::ordered_json>& sharedLocalizations() const {
        return m_localizations;
    }
    const QList<ContentDeletion>& deletedIds() const { return m_deletedIds; }

    // An empty JSON object shared by everything that has no translations.
    static const std::shared_ptr<const nlohmann::ordered_json>& emptyLocalizations();

private:
    QString m_contentVersion;
    std::optional<QDateTime> m_generatedAt;
    ContentBundleItems m_items;
    std::shared_ptr<const nlohmann::ordered_json> m_localizations;
    QList<ContentDeletion> m_deletedIds;
};
