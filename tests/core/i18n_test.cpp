#include "core/data/l10n/i18n.h"
#include "core/data/l10n/text_tree_json.h"

#include "support/overlay_scope.h"

#include <gtest/gtest.h>

namespace core_i18n_test {

namespace {

QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

TEST(I18nLookup, WalksTheTableOfTheLanguage) {
    EXPECT_EQ(i18n::t(s("ui.settings"), s("en")), s("Settings"));
    EXPECT_EQ(i18n::t(s("ui.settings"), s("de")), s("Einstellungen"));
    EXPECT_EQ(i18n::t(s("ui.settings"), s("tr")), s("Ayarlar"));
    // Any other code reads the Turkish table.
    EXPECT_EQ(i18n::t(s("ui.settings"), s("fr")), s("Ayarlar"));
    EXPECT_EQ(i18n::t(s("ui.settings"), QString()), s("Ayarlar"));
    // A table, a missing key and a key running past a leaf all give the key back.
    EXPECT_EQ(i18n::t(s("ui"), s("en")), s("ui"));
    EXPECT_EQ(i18n::t(s("ui.noSuchKey"), s("en")), s("ui.noSuchKey"));
    EXPECT_EQ(i18n::t(s("ui.settings.more"), s("en")), s("ui.settings.more"));
    EXPECT_EQ(i18n::tSilent(s("ui.settings.more"), s("en")), std::nullopt);
    EXPECT_EQ(i18n::tSilent(s("ui.settings"), s("en")), s("Settings"));
}

TEST(I18nLookup, OverlayWinsUntilItIsReplacedAndRestoresLineBreaks) {
    {
        OverlayScope overlay(R"json({"en": {"ui": {"settings": "Preferences", "note": "a\\nb"}},
                                 "de": {}, "xx": {"ui": {"settings": "X"}}})json");
        EXPECT_EQ(i18n::t(s("ui.settings"), s("en")), s("Preferences"));
        EXPECT_EQ(i18n::t(s("ui.note"), s("en")), s("a\nb"));
        EXPECT_EQ(i18n::tSilent(s("ui.note"), s("en")), s("a\nb"));
        // An empty table leaves German on the built-in table.
        EXPECT_EQ(i18n::t(s("ui.settings"), s("de")), s("Einstellungen"));
        // A code of its own reads the Turkish table merged with its own entry.
        EXPECT_EQ(i18n::t(s("ui.settings"), s("xx")), s("X"));
        EXPECT_EQ(i18n::t(s("ui.settings"), s("tr")), s("Ayarlar"));
    }
    // The next overlay lacks the entry: the built-in text is back at once.
    OverlayScope other(R"json({"en": {"drugs": {"x": {"name": "X"}}}})json");
    EXPECT_EQ(i18n::t(s("ui.settings"), s("en")), s("Settings"));
    EXPECT_EQ(i18n::t(s("drugs.x.name"), s("en")), s("X"));
}

// The tree keeps delivered texts as their UTF-8 bytes: every lookup and the tree written back
// give the texts as delivered, letters beyond ASCII and beyond the first plane included.
TEST(I18nLookup, TextsBeyondAsciiReadBackAsDelivered) {
    const char* json = R"json({"tr": {"drugs": {"x": {"name": "İnme ışığı ğüşöç"}}},
                              "de": {"drugs": {"x": {"name": "Straße Überwachung \u00e4"}}},
                              "en": {"drugs": {"x": {"name": "a \ud83d\ude00 b", "e": ""}}}})json";
    OverlayScope overlay(json);
    EXPECT_EQ(i18n::t(s("drugs.x.name"), s("tr")), s("İnme ışığı ğüşöç"));
    EXPECT_EQ(i18n::t(s("drugs.x.name"), s("de")), s("Straße Überwachung ä"));
    EXPECT_EQ(i18n::t(s("drugs.x.name"), s("en")), s("a \U0001F600 b"));
    EXPECT_EQ(i18n::tSilent(s("drugs.x.e"), s("en")), QString());
    const auto parsed = nlohmann::ordered_json::parse(json);
    EXPECT_EQ(text_tree_json::toJson(text_tree_json::fromJson(parsed)), parsed);
}

TEST(I18nLookup, WrongKindsInTheOverlayAreIgnoredOrReplaceWhole) {
    OverlayScope overlay(
        R"json({"en": "not a table", "de": {"ui": "flat"}, "tr": {"ui": {"settings": 5}}})json");
    EXPECT_EQ(i18n::t(s("ui.settings"), s("en")), s("Settings"));
    // A text replaces a whole table.
    EXPECT_EQ(i18n::t(s("ui"), s("de")), s("flat"));
    EXPECT_EQ(i18n::t(s("ui.settings"), s("de")), s("ui.settings"));
    // A number is no text.
    EXPECT_EQ(i18n::t(s("ui.settings"), s("tr")), s("ui.settings"));
}

TEST(I18nLookup, DeepMergeKeepsOrderAndLeavesInputsAlone) {
    const auto base = text_tree_json::fromJson(
        nlohmann::ordered_json::parse(R"json({"a": {"x": "1", "y": "2"}, "b": "3"})json"));
    const auto over = text_tree_json::fromJson(
        nlohmann::ordered_json::parse(R"json({"c": "4", "a": {"z": "5", "x": "6"}})json"));
    const auto merged = i18n::deepMerge(base, over);
    EXPECT_EQ(merged->keys(), (QList<QString>{s("a"), s("b"), s("c")}));
    EXPECT_EQ(merged->value(s("a"))->keys(), (QList<QString>{s("x"), s("y"), s("z")}));
    EXPECT_EQ(merged->value(s("a"))->value(s("x"))->text(), s("6"));
    EXPECT_EQ(base->value(s("a"))->value(s("x"))->text(), s("1"));
    EXPECT_FALSE(base->value(s("a"))->contains(s("z")));
}

// Tables of every size find each key, in order, with a repeated key keeping its first place
// and taking the later value, and a deep merge of large tables does the same.
TEST(I18nLookup, TablesOfAnySizeFindTheirKeysInOrder) {
    for (const int size : {1, 15, 16, 17, 300}) {
        QList<std::pair<QString, TextNodePtr>> entries;
        for (int i = 0; i < size; ++i) {
            entries.append({QStringLiteral("k%1").arg(i), TextNode::makeText(QString::number(i))});
        }
        entries.append({s("k0"), TextNode::makeText(s("again"))});
        entries.append({s("k0"), nullptr}); // no value: an "other" node
        entries.append({s("last"), TextNode::makeText(s("end"))});
        const TextNodePtr table = TextNode::makeTable(entries);
        SCOPED_TRACE(size);
        ASSERT_EQ(table->size(), size + 1);
        EXPECT_EQ(table->keys().first(), s("k0"));
        EXPECT_EQ(table->keys().last(), s("last"));
        EXPECT_EQ(table->value(s("k0"))->kind(), TextNode::Kind::other);
        EXPECT_EQ(table->value(QStringLiteral("k%1").arg(size - 1))->text(),
                  size > 1 ? QString::number(size - 1) : QString());
        EXPECT_EQ(table->value(s("last"))->text(), s("end"));
        EXPECT_FALSE(table->contains(s("k-1")));
        EXPECT_EQ(table->value(s("missing")), nullptr);
        EXPECT_EQ(table->leafCount(), size); // k0 is no text any more

        const TextNodePtr over = TextNode::makeTable(
            {{s("last"), TextNode::makeText(s("new"))}, {s("extra"), TextNode::makeText(s("x"))}});
        const TextNodePtr merged = TextNode::deepMerge(table, over);
        EXPECT_EQ(merged->size(), size + 2);
        EXPECT_EQ(merged->keys().at(size), s("last"));
        EXPECT_EQ(merged->value(s("last"))->text(), s("new"));
        EXPECT_EQ(merged->value(s("extra"))->text(), s("x"));
        EXPECT_EQ(table->value(s("last"))->text(), s("end"));
    }
    // A leaf and an "other" node hold no keys.
    EXPECT_TRUE(TextNode::makeText(s("a"))->keys().isEmpty());
    EXPECT_EQ(TextNode::makeOther()->size(), 0);
    EXPECT_EQ(TextNode::makeText(s("a"))->value(s("a")), nullptr);
}

TEST(I18nFallback, InlineTextForTurkishAndMissingKeys) {
    OverlayScope overlay(R"json({"en": {"drugs": {"d1": {"name": "Paracetamol [x](drug:d1)"}}},
                             "tr": {"drugs": {"d1": {"name": "Overlay TR"}}}})json");
    const QString key = s("drugs.d1.name");
    const QString inlineText = s("Parasetamol");
    // Turkish never looks anything up, even when a Turkish overlay text exists.
    EXPECT_EQ(i18n::tFallback(key, inlineText, s("tr")), inlineText);
    EXPECT_EQ(i18n::tFallbackQuiet(key, inlineText, s("tr")), inlineText);
    EXPECT_EQ(i18n::tFallback(key, inlineText, s("en")), s("Paracetamol [x](drug:d1)"));
    EXPECT_EQ(i18n::tFallbackPlain(key, inlineText, s("en")), s("Paracetamol x"));
    EXPECT_EQ(i18n::tFallback(s("drugs.d2.name"), inlineText, s("en")), inlineText);
    EXPECT_EQ(i18n::tFallbackQuiet(s("drugs.d2.name"), inlineText, s("de")), inlineText);
}

TEST(I18nFallback, PlainTextReducesLinksToTheirLabels) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"Check [Wells score](calc:wells_pe) first.", "Check Wells score first."},
        {"[a](calc:x) and [b](drug:y)", "a and b"},
        {"Unclosed [label](calc:wells_pe", "Unclosed [label](calc:wells_pe"},
        {"Empty [](calc:x) stays", "Empty [](calc:x) stays"},
        {"No links at all", "No links at all"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(i18n::plainText(s(row.in)), s(row.out)) << row.in;
    }
}

TEST(I18nCalcTexts, FieldAndOptionLabelsFollowTheirChains) {
    OverlayScope overlay(R"json({
        "en": {"ui": {"weight": "Weight"},
               "calcs": {"aaa": {"fields": {"weight": "Body weight (A)", "only_a": "Only A"},
                                 "options": {"grade": {"1": "Grade one"}}},
                         "bbb": {"title": "B title", "ext_desc": "Long text"}}},
        "de": {"calcs": {"aaa": {"fields": {"only_a": "Nur A"}}}},
        "tr": {"calcs": {"ccc": {"fields": {"tr_only": "Sadece TR"},
                                 "options": {"kind": {"x": "Tür X"}}}}}
    })json");
    // Own label missing, the shared "ui." label wins over another calculator's.
    EXPECT_EQ(i18n::fieldLabel(s("bbb"), s("weight"), s("en")), s("Weight"));
    // Only another calculator labels the field.
    EXPECT_EQ(i18n::fieldLabel(s("bbb"), s("only_a"), s("en")), s("Only A"));
    EXPECT_EQ(i18n::fieldLabel(s("bbb"), s("only_a"), s("de")), s("Nur A"));
    // The last search reads the built-in Turkish table, not the Turkish overlay.
    EXPECT_EQ(i18n::fieldLabel(s("bbb"), s("tr_only"), s("de")), s("calcs.bbb.fields.tr_only"));
    EXPECT_EQ(i18n::fieldLabel(s("bbb"), s("tr_only"), s("tr")), s("Sadece TR"));
    // Nobody labels it.
    EXPECT_EQ(i18n::fieldLabel(s("bbb"), s("nobody"), s("en")), s("calcs.bbb.fields.nobody"));
    // Options: by text form, then other calculators, else the text form itself.
    EXPECT_EQ(i18n::optLabel(s("aaa"), s("grade"), s("1"), s("en")), s("Grade one"));
    EXPECT_EQ(i18n::optLabel(s("bbb"), s("grade"), s("1"), s("en")), s("Grade one"));
    EXPECT_EQ(i18n::optLabel(s("bbb"), s("grade"), s("2"), s("en")), s("2"));
    EXPECT_EQ(i18n::calcTitle(s("bbb"), s("en")), s("B title"));
    EXPECT_EQ(i18n::calcExtDesc(s("bbb"), s("en")), s("Long text"));
    EXPECT_EQ(i18n::calcExtDesc(s("aaa"), s("en")), s("calcs.aaa.ext_desc"));
    EXPECT_EQ(i18n::calcShort(s("aaa"), s("en")), s("calcs.aaa.short"));
}

} // namespace core_i18n_test
