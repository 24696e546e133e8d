/*
 * Builds small content catalogs in which a few items have known ids and texts. The item builders
 * fill the fields a test does not choose with fixed text, catalog() puts the finished items and
 * their translations into one bundle and merges that over the bundled catalog, and triageCatalog()
 * feeds it a fixed set. The translations name the items by id, so an id changed in one place must
 * change in the other.
 */
#include "support/ai_route_fixture.h"

#include "core/models/content_bundle.h"

namespace ai_route_fixture {

using Json = nlohmann::ordered_json;

ClinicalFlowchart flowchart(const QString& id, const QString& title, const QString& subtitle,
                            const QStringList& keywords, const QString& category,
                            const QString& overview) {
    return ClinicalFlowchart(id, category, ClinicalFlowchart::fixedIcon, 0xFFE53E3E, keywords,
                             title, subtitle, overview, QStringLiteral("Değerlendirme"),
                             QStringLiteral("Karar"), QStringLiteral("Tedavi"),
                             QStringLiteral("Taburculuk"), QStringLiteral("İpuçları"),
                             QStringLiteral("Kaynak"), std::nullopt);
}

// The start node id n1 has to name the one node in the list. Its single option names no next node
// and carries the conclusion Değerlendir, so the wizard ends after one answer.
AssistantWizard wizard(const QString& id, const QString& title, const QString& subtitle,
                       const QString& category) {
    return AssistantWizard(
        id, category, AssistantWizard::fixedIcon, 0xFFE53E3E, title, subtitle, QStringLiteral("n1"),
        {DiagnosticNode(QStringLiteral("n1"), QStringLiteral("Başladı mı?"), std::nullopt,
                        {DiagnosticOption(QStringLiteral("Evet"), std::nullopt,
                                          QStringLiteral("Değerlendir"), false)})},
        QStringLiteral("Kaynak"), std::nullopt);
}

ContentCatalogPtr catalog(QList<ClinicalFlowchart> flowcharts, QList<AssistantWizard> wizards,
                          Json localizations) {
    // The item lists are told apart by position alone: flowcharts go third and wizards fifth, and
    // the other kinds stay empty. All three parameters are taken by value and moved on, so a
    // caller's temporary lists are not copied here.
    ContentBundle bundle(
        QStringLiteral("fixture"), std::nullopt,
        ContentBundleItems({}, {}, std::move(flowcharts), {}, std::move(wizards), {}),
        std::make_shared<const Json>(std::move(localizations)), {});
    return std::make_shared<const ContentCatalog>(ContentCatalog::bundled().mergeBundle(bundle));
}

ContentCatalogPtr triageCatalog() {
    // Nested braces become JSON objects because each inner pair starts with a string. Only English
    // is given, and id_fever and w_plain have no subtitle in it, as their Turkish items have none.
    const Json localizations = {
        {"en",
         {{"flowcharts",
           {{"cv_pe", {{"title", "Pulmonary Embolism"}, {"subtitle", "Suspected PE approach"}}},
            {"cv_chest_pain",
             {{"title", "Chest Pain"}, {"subtitle", "Acute coronary syndrome differential"}}},
            {"id_fever", {{"title", "[Febrile](flowchart:id_fever) patient"}}}}},
          {"assistants",
           {{"w_syncope", {{"title", "Syncope"}, {"subtitle", "Cardiac or not?"}}},
            {"w_plain", {{"title", "Dizziness"}}}}}}}};
    return catalog({flowchart(QStringLiteral("cv_pe"), QStringLiteral("Pulmoner Emboli"),
                              QStringLiteral("Şüpheli PE yaklaşımı"),
                              {QStringLiteral("pulmoner emboli"), QStringLiteral("PE"),
                               QStringLiteral("dispne")},
                              QStringLiteral("cardiovascular"),
                              QStringLiteral("Ani nefes darlığı ve plevritik göğüs ağrısı")),
                    flowchart(QStringLiteral("cv_chest_pain"), QStringLiteral("Göğüs Ağrısı"),
                              QStringLiteral("Akut koroner sendrom ayırıcı tanısı"),
                              {QStringLiteral("göğüs ağrısı"), QStringLiteral("chest pain")}),
                    flowchart(QStringLiteral("id_fever"), QStringLiteral("Ateşli Hasta"), QString(),
                              {}, QStringLiteral("infectious"))},
                   {wizard(QStringLiteral("w_syncope"), QStringLiteral("Senkop"),
                           QStringLiteral("Kardiyak mı?")),
                    wizard(QStringLiteral("w_plain"), QStringLiteral("Baş dönmesi"))},
                   localizations);
}

} // namespace ai_route_fixture
