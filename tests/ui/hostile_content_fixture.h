#pragma once

// Content as a careless or compromised back end could publish it, parsed by the real bundle
// parser: a drug, market products, a flowchart, a checklist and a wizard whose texts hold HTML
// markup, "&" (a mnemonic to Qt's buttons and menus) and, on request, fields of a megabyte.
// Every text is also its own translation in "tr", "en" and "de", so every language shows it.

#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"
#include "core/models/content_catalog.h"
#include "core/services/content_bundle_parser.h"
#include "system/providers/content_catalog_provider.h"

#include "drug_catalog_fixture.h"
#include "kit_fixture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <nlohmann/json.hpp>

#include <string>

namespace hostile {

using Json = nlohmann::ordered_json;

// Markup that a rich-text sink draws bold, loads a local file into and makes a link of.
inline const std::string markup =
    R"(<b>BOLD</b><img src="file:///etc/hostname"><a href="javascript:x">L</a>)";

// A text of `length` characters: words of the markup and letters, no line break.
inline std::string longText(qsizetype length, const std::string& head = {}) {
    std::string text = head;
    const std::string filler = "Lorem " + markup + " ipsum&dolor ";
    while (qsizetype(text.size()) < length) {
        text += filler;
    }
    text.resize(std::size_t(length));
    return text;
}

// The hostile drug's texts.
inline const std::string drugName = "Ali&Veli " + markup;
inline const std::string drugSubcategory = "Alt&grup " + markup;
inline const std::string brandName = "Ali&Veli 5 mg";
inline const std::string productIngredient = "Etken " + markup;
inline const std::string referenceUrl = "https://example.org/<b>BOLD</b>&x";
inline const std::string flowchartTitle = "Akış&Q " + markup;
inline const std::string checklistItemTitle = "Madde&K " + markup;
inline const std::string wizardOption = "Evet&Z " + markup;
// Interface texts that the content's translations replace.
inline const std::string normalButton = "Nor&mal";
inline const std::string filterChip = "Fil&tre";

inline Json drugJson(const std::string& id, const std::string& name, const std::string& body) {
    return {{"id", id},
            {"category", "analgesic"},
            {"subcategory", drugSubcategory},
            {"genericName", name},
            {"brandNames", Json::array({brandName, markup})},
            {"searchAliases", Json::array()},
            {"indications", body},
            {"dosing", "Doz&D " + markup},
            {"monitoring", "İzlem " + markup},
            {"contraindications", "Kontrendikasyon " + markup},
            {"sideEffects", "Yan etki " + markup},
            {"interactions", "Etkileşim " + markup},
            {"mechanism", "Mekanizma " + markup},
            {"reference", "Kaynak&R " + markup},
            {"referenceUrl", referenceUrl},
            {"clinicalTags", Json::array({"indic_pain"})}};
}

struct Options {
    // Extra drugs "long1", "long2", ... whose generic names hold this many characters.
    int longNamedDrugs = 0;
    qsizetype longNameLength = 0;
    // The hostile drug's indications: this many characters, or the markup line when 0.
    qsizetype indicationsLength = 0;
    // A product "mp_long" of the hostile drug whose brand name holds this many characters.
    qsizetype longBrandLength = 0;
};

inline Json items(const Options& options = {}) {
    Json drugs = Json::array();
    drugs.push_back(drugJson("hostile", drugName,
                             options.indicationsLength > 0
                                 ? longText(options.indicationsLength, "Endikasyon ")
                                 : "Endikasyon&E " + markup));
    for (int i = 1; i <= options.longNamedDrugs; ++i) {
        drugs.push_back(drugJson("long" + std::to_string(i),
                                 longText(options.longNameLength, "Uzun" + std::to_string(i) + " "),
                                 "Endikasyon " + markup));
    }
    Json products = Json::array();
    products.push_back({{"id", "mp_hostile"},
                        {"brandName", brandName},
                        {"activeIngredient", productIngredient},
                        {"atcCode", "N02BE01"},
                        {"barcode", "8699514010019"},
                        {"linkedDrugId", "hostile"},
                        {"sourceSlug", "ağrı-kesici"}});
    products.push_back({{"id", "mp_markup"},
                        {"brandName", markup + " 10 mg"},
                        {"activeIngredient", productIngredient},
                        {"atcCode", "N02BE01"},
                        {"linkedDrugId", "hostile"}});
    if (options.longBrandLength > 0) {
        products.push_back({{"id", "mp_long"},
                            {"brandName", longText(options.longBrandLength, "Uzun ")},
                            {"activeIngredient", longText(options.longBrandLength, "Etken ")},
                            {"atcCode", "N02BE01"},
                            {"barcode", "86995140100"},
                            {"linkedDrugId", "hostile"}});
    }
    Json flowchart = {{"id", "fc_hostile"},
                      {"category", "trauma"},
                      {"keywords", Json::array({"akış"})},
                      {"title", flowchartTitle},
                      {"subtitle", "Alt başlık " + markup},
                      {"overview", "Genel " + markup},
                      {"initialAssessment", "İlk " + markup},
                      {"decisionPoints", "Karar " + markup},
                      {"management", "Yönetim " + markup},
                      {"disposition", "Sevk " + markup},
                      {"keyPearls", "İnci " + markup},
                      {"reference", "Kaynak " + markup},
                      {"referenceUrl", referenceUrl}};
    Json checklist = {{"id", "cl_hostile"},
                      {"category", "labs"},
                      {"title", "Kontrol&L " + markup},
                      {"subtitle", "Alt " + markup},
                      {"items", Json::array({Json{{"id", "i1"},
                                                  {"title", checklistItemTitle},
                                                  {"defaultText", "Normal&N " + markup},
                                                  {"pathologicalText", "Patolojik&P " + markup}}})},
                      {"reference", "Kaynak " + markup}};
    Json wizard = {
        {"id", "wz_hostile"},
        {"category", "ekg"},
        {"title", "Sihirbaz&W " + markup},
        {"subtitle", "Alt " + markup},
        {"startNodeId", "n1"},
        {"nodes",
         Json::array({Json{{"id", "n1"},
                           {"question", "Soru&S " + markup},
                           {"options", Json::array({Json{{"label", wizardOption},
                                                         {"conclusion", "Sonuç " + markup}}})}}})},
        {"reference", "Kaynak " + markup}};
    return {{"drugs", drugs},
            {"flowcharts", Json::array({flowchart})},
            {"checklists", Json::array({checklist})},
            {"wizards", Json::array({wizard})},
            {"marketProducts", products}};
}

// Every text of the items as its own translation in each language, and two interface texts
// that only the content's translations supply: the list's monograph tooltip and the detail
// page's source button.
inline Json localizations(const Json& items) {
    Json locale = Json::object();
    for (const Json& d : items["drugs"]) {
        for (const char* field :
             {"genericName", "subcategory", "indications", "dosing", "monitoring",
              "contraindications", "sideEffects", "interactions", "mechanism"}) {
            locale["drugs"][d["id"].get<std::string>()][field] = d[field];
        }
    }
    for (const Json& f : items["flowcharts"]) {
        for (const char* field : {"title", "subtitle", "overview", "initialAssessment",
                                  "decisionPoints", "management", "disposition", "keyPearls"}) {
            locale["flowcharts"][f["id"].get<std::string>()][field] = f[field];
        }
    }
    for (const Json& c : items["checklists"]) {
        Json entry = {
            {"title", c["title"]}, {"subtitle", c["subtitle"]}, {"items", Json::object()}};
        for (const Json& item : c["items"]) {
            entry["items"][item["id"].get<std::string>()] = {
                {"title", item["title"]},
                {"defaultText", item["defaultText"]},
                {"pathologicalText", item["pathologicalText"]}};
        }
        locale["assistants"][c["id"].get<std::string>()] = entry;
    }
    for (const Json& w : items["wizards"]) {
        Json entry = {
            {"title", w["title"]}, {"subtitle", w["subtitle"]}, {"nodes", Json::object()}};
        for (const Json& node : w["nodes"]) {
            Json options = Json::object();
            int k = 0;
            for (const Json& option : node["options"]) {
                options[std::to_string(k++)] = {{"label", option["label"]},
                                                {"conclusion", option["conclusion"]}};
            }
            entry["nodes"][node["id"].get<std::string>()] = {{"question", node["question"]},
                                                             {"options", options}};
        }
        locale["assistants"][w["id"].get<std::string>()] = entry;
    }
    locale["ui"]["marketProductHasMonograph"] = "Monografi&M " + markup;
    locale["ui"]["marketProductSource"] = "Kaynak&Y " + markup;
    locale["ui"]["filterDrugs"] = filterChip;
    locale["assistantUi"]["normal"] = normalButton;
    return {{"tr", locale}, {"en", locale}, {"de", locale}};
}

inline ContentCatalogPtr catalog(const Options& options = {}) {
    const Json content = items(options);
    const Json map = {{"schemaVersion", 1},
                      {"contentVersion", "hostile-1"},
                      {"items", content},
                      {"localizations", localizations(content)}};
    return std::make_shared<const ContentCatalog>(
        ContentCatalog::bundled().mergeBundle(ContentBundleParser::parseMap(map, false)));
}

// What a rich-text sink (a tooltip) makes of `text`: the plain text it shows, and whether it
// drew any of it bold, as an image or as a link. QToolTip reads a text as rich text exactly
// when Qt::mightBeRichText says so.
struct Rendered {
    QString plain;
    bool formatted = false;
};
inline Rendered renderedTip(const QString& text) {
    QTextDocument document;
    if (Qt::mightBeRichText(text)) {
        document.setHtml(text);
    } else {
        document.setPlainText(text);
    }
    Rendered out;
    out.plain = document.toPlainText();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() || format.isAnchor() ||
                format.fontWeight() > QFont::Normal || format.fontItalic() ||
                format.fontUnderline()) {
                out.formatted = true;
            }
        }
    }
    return out;
}

// What a button shows of its text: a style-drawn one reads "&&" as "&" and a lone "&" as the
// mark of a mnemonic; a custom-painted one paints its text as it is.
inline QString textWithoutMnemonicMarks(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        out += text.at(i);
    }
    return out;
}

} // namespace hostile

// The kit fixture with the hostile catalog as the current one and its translations installed.
class HostileContentFixture : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_catalog = hostile::catalog(m_options);
        m_container.overrideProvider(contentCatalogProvider, [this](StateContainer&) {
            return std::make_unique<drug_fixture::FixedCatalogNotifier>(&m_catalog);
        });
        installOverlay();
        settle(m_container.get(contentCatalogProvider));
        setMarket(true);
    }
    void TearDown() override {
        i18n::setRemoteLocalizationOverlay(TextNode::emptyTable());
        KitFixture::TearDown();
    }

    void installOverlay() {
        i18n::setRemoteLocalizationOverlay(text_tree_json::fromJson(m_catalog->localizations()));
    }

    hostile::Options m_options;
    ContentCatalogPtr m_catalog;
};
