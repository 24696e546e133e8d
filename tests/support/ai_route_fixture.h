#pragma once

// Small content catalogs for the AI routing tests: flowcharts and wizards with Turkish inline
// texts and English translations, merged over the built-in calculators.

#include "core/models/content_catalog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>

namespace ai_route_fixture {

using ContentCatalogPtr = std::shared_ptr<const ContentCatalog>;

ClinicalFlowchart flowchart(const QString& id, const QString& title, const QString& subtitle = {},
                            const QStringList& keywords = {},
                            const QString& category = QStringLiteral("cardiovascular"),
                            const QString& overview = QStringLiteral("Genel bakış"));

AssistantWizard wizard(const QString& id, const QString& title, const QString& subtitle = {},
                       const QString& category = QStringLiteral("ekg"));

// The built-in calculators with these items and translations merged in.
ContentCatalogPtr catalog(QList<ClinicalFlowchart> flowcharts, QList<AssistantWizard> wizards,
                          nlohmann::ordered_json localizations = nlohmann::ordered_json::object());

// A triage catalog:
//   flowcharts cv_pe "Pulmoner Emboli" (en "Pulmonary Embolism"), cv_chest_pain "Göğüs Ağrısı"
//   (en "Chest Pain"), id_fever "Ateşli Hasta" (no subtitle, no keywords; en title with link
//   mark-up "[Febrile](flowchart:id_fever) patient");
//   wizards w_syncope "Senkop" (en "Syncope"), w_plain "Baş dönmesi" (no subtitle).
ContentCatalogPtr triageCatalog();

} // namespace ai_route_fixture
