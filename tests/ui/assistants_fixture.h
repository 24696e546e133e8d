/*
 * Builds sample content in memory, wraps it in a catalog and feeds it to the screens through an
 * overridden provider. The builder functions produce Turkish base content, and catalogOf joins it
 * with a JSON translation tree and merges both over the bundled catalog. AssistantsFixture
 * installs the result in two places that must agree: the provider, which supplies the content, and
 * the global localization overlay, which supplies its translations. A test may swap the catalog
 * with useCatalog before open; after that, publish on the notifier replaces it while the screen is
 * up. TearDown empties the overlay because it outlives the container.
 */
#pragma once

// A state container whose catalog holds a few checklists and wizards with their English
// translations, and a router over it, for the tests of the assistant screens.

#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/app_router.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"

#include "kit_fixture.h"
#include "support/router_view.h"
#include "support/shown.h"

#include <QCoreApplication>

#include <memory>

namespace assistants_fixture {

// Decodes as UTF-8 explicitly, which the Turkish letters in the literals need.
inline QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A catalog notifier that publishes the catalog it is given.
class FixedCatalogNotifier : public ContentCatalogNotifier {
public:
    explicit FixedCatalogNotifier(ContentCatalogPtr catalog) : m_catalog(std::move(catalog)) {}

    // Publishes another catalog, as a sync would.
    void publish(ContentCatalogPtr catalog) {
        // The new catalog and its overlay are both in place before invalidate, so a rebuild
        // triggered by it does not mix new content with old translations. A null catalog clears
        // the overlay.
        m_catalog = std::move(catalog);
        i18n::setRemoteLocalizationOverlay(m_catalog ? m_catalog->localizationTree()
                                                     : TextNode::emptyTable());
        invalidate();
    }

protected:
    // The co_return makes this a coroutine, as the return type requires, although it waits for
    // nothing. The result shares ownership, so a catalog already handed out stays alive when
    // publish replaces the member.
    QCoro::Task<ContentCatalogPtr> build() override {
        ContentCatalogPtr catalog = m_catalog;
        co_return catalog;
    }

private:
    ContentCatalogPtr m_catalog;
};

// Section comes before hints here because more items have a section than hints; the ChecklistItem
// constructor takes them the other way round, hence the swapped moves below.
inline ChecklistItem finding(const char* id, const char* title, const char* normal,
                             const char* patho, std::optional<QString> section = std::nullopt,
                             std::optional<QStringList> hints = std::nullopt) {
    return ChecklistItem(s(id), s(title), s(normal), s(patho), std::nullopt, std::move(hints),
                         std::move(section));
}

// The four items cover the layout cases: one alone in its section, two sharing "Palpasyon", and a
// last one with no section. Only "guarding" has hints. The image address is left to the caller, so
// the same checklist serves with and without a picture.
inline AssistantChecklist abdominalExam(std::optional<QString> imageUrl = std::nullopt) {
    return AssistantChecklist(
        s("abdominal_exam"), s("examination"), AssistantChecklist::fixedIcon, 0xFF00897Bu,
        s("Karın muayenesi"), s("Akut karın ağrısında sistematik muayene"),
        {finding("inspection", "İnspeksiyon", "Karın simetrik, distansiyon yok.",
                 "Distansiyon veya asimetri var.", s("Genel")),
         finding("guarding", "Defans ve rebound", "Defans ve rebound yok.",
                 "Defans veya rebound hassasiyeti var.", s("Palpasyon"),
                 QStringList{s("Öksürük testi"), s("Topuk vurma testi")}),
         finding("murphy", "Murphy bulgusu", "Murphy bulgusu negatif.", "Murphy bulgusu pozitif.",
                 s("Palpasyon")),
         finding("bowel", "Barsak sesleri", "Barsak sesleri normoaktif.",
                 "Barsak sesleri azalmış veya yok.")},
        s("Bickley LS. Bates' Guide to Physical Examination, 13. baskı"),
        s("https://example.org/bates"), std::move(imageUrl));
}

// The plain counterpart to abdominalExam: no sections, no hints, no reference address and no
// image.
inline AssistantChecklist ecgReading() {
    return AssistantChecklist(s("ecg_read"), s("ekg"), AssistantChecklist::fixedIcon, 0xFFE53935u,
                              s("EKG okuma"), s("Hız, ritim, aks ve aralıklar"),
                              {finding("rate", "Hız", "60-100/dk", "Bradikardi veya taşikardi"),
                               finding("rhythm", "Ritim", "Sinüs ritmi", "Sinüs dışı ritim")},
                              s("ESC kılavuzu"), std::nullopt, std::nullopt);
}

// Builds an answer that leads on to another node. It has no conclusion and is not pathological;
// node must be the id of a node in the same wizard.
inline DiagnosticOption nextTo(const char* label, const char* node) {
    return DiagnosticOption(s(label), s(node), std::nullopt, false);
}

// A two-node graph with a loop. At "start", option 0 ends the walk and option 1 leads to "ecg"; at
// "ecg", options 0 and 1 end it and option 2 returns to "start". Tests answer by these positions,
// so reordering the options changes what they click.
inline AssistantWizard syncopeRisk() {
    return AssistantWizard(
        s("syncope_risk"), s("ekg"), AssistantWizard::fixedIcon, 0xFF8E24AAu, s("Senkopta risk"),
        s("Acil serviste yüksek risk bulgularının taranması"), s("start"),
        {DiagnosticNode(s("start"), s("Senkop eforla mı oldu ya da öncesinde çarpıntı var mıydı?"),
                        s("Yüksek riskli öykü bulguları kardiyak nedeni düşündürür."),
                        {DiagnosticOption(s("Evet"), std::nullopt,
                                          s("Yüksek risk: EKG, monitörizasyon ve kardiyoloji "
                                            "değerlendirmesi."),
                                          true),
                         nextTo("Hayır", "ecg")}),
         DiagnosticNode(s("ecg"), s("EKG anormal mi?"), std::nullopt,
                        {DiagnosticOption(s("Evet"), std::nullopt,
                                          s("Yüksek risk: monitörizasyon ve kardiyoloji "
                                            "değerlendirmesi."),
                                          true),
                         DiagnosticOption(s("Hayır"), std::nullopt,
                                          s("Düşük risk bulguları: refleks senkop düşünülür, "
                                            "ayaktan izlem."),
                                          false),
                         nextTo("Yeniden sor", "start")})},
        s("ESC 2018 senkop kılavuzu"), s("https://doi.org/10.1093/eurheartj/ehy037"));
}

// The smallest wizard: one node whose answers both end the walk. Its second option has no
// conclusion text, and the wizard has no reference address, so both absent cases can be tested. It
// has no entry in englishTranslations.
inline AssistantWizard anemiaWorkup() {
    return AssistantWizard(
        s("anemia"), s("labs"), AssistantWizard::fixedIcon, 0xFF1E88E5u, s("Anemi yaklaşımı"),
        s("MCV ile ayırıcı tanı"), s("mcv"),
        {DiagnosticNode(s("mcv"), s("MCV nedir?"), std::nullopt,
                        {DiagnosticOption(s("< 80 fL"), std::nullopt, s("Mikrositer anemi"), true),
                         DiagnosticOption(s("80-100 fL"), std::nullopt, std::nullopt, false)})},
        s("Kaynak"), std::nullopt);
}

// Keys mirror the ids in the builders: assistant id, then item or node id. Options are keyed by
// their position as a string, so "1" under "ecg" translates "Hayır"; moving an option means moving
// its key too. Hints form one string with a line break between entries, where the checklist holds
// a list. In the raw literal, the backslash and n reach the JSON parser as an escape. Coverage is
// partial: ecg_read has no item texts and references are left out.
inline const char* englishTranslations() {
    return R"json({"en": {"assistants": {
        "abdominal_exam": {"title": "Abdominal examination",
            "subtitle": "Systematic examination in acute abdominal pain",
            "items": {
                "inspection": {"title": "Inspection", "defaultText": "Abdomen symmetrical, not distended.",
                               "pathologicalText": "Distension or asymmetry present.", "section": "General"},
                "guarding": {"title": "Guarding and rebound", "defaultText": "No guarding or rebound.",
                             "pathologicalText": "Guarding or rebound tenderness present.",
                             "section": "Palpation", "hints": "Cough test\nHeel drop test"},
                "murphy": {"title": "Murphy's sign", "defaultText": "Murphy's sign negative.",
                           "pathologicalText": "Murphy's sign positive."},
                "bowel": {"title": "Bowel sounds", "defaultText": "Bowel sounds normoactive.",
                          "pathologicalText": "Bowel sounds reduced or absent."}}},
        "ecg_read": {"title": "ECG reading", "subtitle": "Rate, rhythm, axis and intervals"},
        "syncope_risk": {"title": "Syncope risk",
            "subtitle": "Screening for high-risk features in the emergency department",
            "nodes": {
                "start": {"question": "Did the syncope occur during exertion or was it preceded by palpitations?",
                          "info": "High-risk history features suggest a cardiac cause.",
                          "options": {"0": {"label": "Yes", "conclusion": "High risk: ECG, monitoring and cardiology assessment."},
                                      "1": {"label": "No"}}},
                "ecg": {"question": "Is the ECG abnormal?",
                        "options": {"0": {"label": "Yes", "conclusion": "High risk: monitoring and cardiology assessment."},
                                    "1": {"label": "No", "conclusion": "Low-risk features: consider reflex syncope, outpatient follow-up."},
                                    "2": {"label": "Ask again"}}}}}}}})json";
}

// Pass other translations to test a different overlay; the default matches the ids of the sample
// builders.
inline ContentCatalogPtr catalogOf(QList<AssistantChecklist> checklists,
                                   QList<AssistantWizard> wizards,
                                   const char* translations = englishTranslations()) {
    // Malformed JSON throws here, so a typing error in the translations surfaces while the catalog
    // is being built, before a screen opens.
    auto localizations =
        std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::parse(translations));
    const ContentBundle bundle(
        QStringLiteral("1"), std::nullopt,
        ContentBundleItems({}, {}, {}, std::move(checklists), std::move(wizards), {}),
        std::move(localizations), {});
    // The bundle is merged over the bundled catalog, so the result can hold more than the lists
    // passed in. It is shared as const, which lets the notifier, the fixture and the screens use
    // one object.
    return std::make_shared<const ContentCatalog>(ContentCatalog::bundled().mergeBundle(bundle));
}

// The order of the wizards matters: the wizard screen test expects an unknown id to open
// syncope_risk, which comes first. The image address goes to the abdominal checklist alone.
inline ContentCatalogPtr sampleCatalog(std::optional<QString> imageUrl = std::nullopt) {
    return catalogOf({abdominalExam(std::move(imageUrl)), ecgReading()},
                     {syncopeRisk(), anemiaWorkup()});
}

// The child of that name that is on screen now (views replaced by a rebuild are hidden until
// they go).
inline QString shownText(QWidget* root, const QString& name) {
    auto* text = shown<TextLabel>(root, name);
    // The placeholder separates a label that is not shown from one that is shown but empty.
    return text ? text->text() : QStringLiteral("<none>");
}

class AssistantsFixture : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        // The base sets itself up before the override is registered on the container. The sample
        // catalog is a default that a test can replace before its first open.
        KitFixture::SetUp();
        useCatalog(sampleCatalog());
    }
    // The overlay is global state, so without this the translations of one test would still apply
    // in the next.
    void TearDown() override { i18n::setRemoteLocalizationOverlay(TextNode::emptyTable()); }

    // Before the first open: the catalog the container will hold.
    void useCatalog(ContentCatalogPtr catalog) {
        m_catalog = catalog;
        // Needed here because the notifier's constructor does not touch the overlay; publish is
        // the one place where the notifier sets it.
        i18n::setRemoteLocalizationOverlay(catalog ? catalog->localizationTree()
                                                   : TextNode::emptyTable());
        // The lambda holds its own reference to the catalog, so a notifier created later still
        // gets this one, whatever happens to the member.
        m_container.overrideProvider(contentCatalogProvider, [catalog](StateContainer&) {
            return std::make_unique<FixedCatalogNotifier>(catalog);
        });
    }

    FixedCatalogNotifier& notifier() {
        // The cast is unchecked and holds because useCatalog, called from SetUp, makes the
        // provider create this type.
        return static_cast<FixedCatalogNotifier&>(m_container.get(contentCatalogProvider));
    }

    // The router's view at that size, at `path` pushed over the home screen.
    QWidget* open(const QString& path, int width = 1000, int height = 900) {
        // Language, theme and catalog are settled before the view exists, so that its first build
        // does not start from values still loading.
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        settle(m_container.get(contentCatalogProvider));
        makeRouterAndView(m_container);
        // Home goes underneath first, so leaving the pushed screen has somewhere to return to; the
        // wizard test ends at "/" this way.
        m_router->go(QStringLiteral("/"));
        m_router->push(path);
        // Sized before it is shown, so the first visible layout already uses the requested width.
        m_view->resize(width, height);
        m_view->show();
        QCoreApplication::processEvents();
        // A second pass handles work that the first one queued.
        QCoreApplication::processEvents();
        // The fixture keeps ownership; the pointer is good for as long as m_view holds this view.
        return m_view.get();
    }

    // Gives the first match in the widget tree, hidden or not, and null when no view has been
    // opened or the screen is absent.
    template <class T> T* screen() { return m_view ? m_view->findChild<T*>() : nullptr; }

    // Several passes, because handling one event can queue another, as when a click leads to a
    // rebuild and that to a new layout.
    void process() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // The catalog last passed to useCatalog. Calling publish on the notifier changes the
    // notifier's own copy and leaves this one as it was.
    ContentCatalogPtr m_catalog;
};

} // namespace assistants_fixture
