/*
 * Checks the built-in English, German and Turkish text trees, and then the structure check that
 * reports calculators whose texts are missing or incomplete. The first half reads the real trees,
 * by dotted key or by collecting their leaves, and compares shape, counts, line breaks, links and
 * chosen wordings. The second half builds small complete trees, damages them through an edit and
 * looks for the expected words in the reported reason. At the end the same check runs on the
 * built-in tables, so the calculator texts, which several of the earlier tests leave out, are held
 * to it as well.
 */
#include "core/data/l10n/builtin_tables.h"
#include "core/data/l10n/calc_table_check.h"
#include "core/text/text_rules.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <functional>

namespace core_translation_tables_test {

using l10n_tables::builtInTable;
using l10n_tables::Table;

namespace {

// The code serves failure messages only; the table value selects the tree.
struct Language {
    Table table;
    const char* code;
};
const Language kLanguages[] = {
    {Table::english, "en"},
    {Table::german, "de"},
    {Table::turkish, "tr"},
};

// For literals with letters beyond Latin-1, such as "ş" or "≥", which QLatin1String would garble.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The node at a dotted key, or null.
TextNodePtr nodeAt(const TextNodePtr& root, const QString& key) {
    // Each segment is one step down, so "ui.sync.dialog.checking" takes four. The test at the top
    // of the loop catches a key that ended early, either at an absent node or at a text that has
    // no children. The last step is not tested, so callers check the result for null and for its
    // kind.
    TextNodePtr node = root;
    for (const QString& segment : key.split(QLatin1Char('.'))) {
        if (!node || !node->isTable()) {
            return nullptr;
        }
        node = node->value(segment);
    }
    return node;
}

// The node may be of a kind other than text, so a test that needs text has to check isText()
// first.
struct Leaf {
    QString key;
    TextNodePtr node;
};

// Every node below `node` that is not a table, with its dotted key.
void collectLeaves(const TextNodePtr& node, const QString& key, QList<Leaf>& out) {
    // A node that is neither text nor table counts as a leaf as well. An empty table adds nothing,
    // so it does not show up in the result.
    if (!node->isTable()) {
        out.append({key, node});
        return;
    }
    for (const QString& child : node->keys()) {
        // An empty key marks the root, whose children get no leading dot. The order of the leaves
        // follows keys() at each level.
        collectLeaves(node->value(child), key.isEmpty() ? child : key + QLatin1Char('.') + child,
                      out);
    }
}

// The leaves of every namespace but "calcs".
QList<Leaf> leavesOutsideCalcs(const TextNodePtr& root) {
    QList<Leaf> leaves;
    for (const QString& ns : root->keys()) {
        // Calculator texts follow other rules: they may hold line breaks and links, which
        // elsewhere are limited to a few keys.
        if (ns != QLatin1String("calcs")) {
            collectLeaves(root->value(ns), ns, leaves);
        }
    }
    return leaves;
}

// The first place where the two trees differ in keys, key order or kind; empty when alike.
QString firstShapeDifference(const TextNodePtr& a, const TextNodePtr& b, const QString& key) {
    // Kinds are compared first, so the steps below need to ask only one of the two nodes whether
    // it is a table.
    if (a->kind() != b->kind()) {
        return key + QStringLiteral(": kinds differ");
    }
    if (!a->isTable()) {
        return {};
    }
    // The lists are compared in order, so the same keys in another order count as a difference.
    // Once they are equal, each child name taken from one tree exists in the other.
    if (a->keys() != b->keys()) {
        return key + QStringLiteral(": keys differ (") + a->keys().join(u',') +
               QStringLiteral(" / ") + b->keys().join(u',') + QLatin1Char(')');
    }
    for (const QString& child : a->keys()) {
        const QString difference =
            firstShapeDifference(a->value(child), b->value(child),
                                 key.isEmpty() ? child : key + QLatin1Char('.') + child);
        // Depth first: the first difference found ends the walk, and an empty string means that
        // this branch is alike.
        if (!difference.isEmpty()) {
            return difference;
        }
    }
    return {};
}

// Group 1 is the label and group 2 the target: "[HEART](calc:heart)" gives "HEART" and
// "calc:heart". A label cannot hold a closing square bracket, nor a target a closing parenthesis.
// The static object is compiled once for all texts.
const QRegularExpression& linkPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"r(\[([^\]]+)\]\(([^)]+)\))r"));
    return pattern;
}

} // namespace

TEST(TranslationTables, AllThreeTablesHaveTheSameKeysInTheSameOrder) {
    // English is the yardstick. Two trees that both match it match each other, so German and
    // Turkish need no comparison of their own.
    const TextNodePtr& english = builtInTable(Table::english);
    for (const Table other : {Table::german, Table::turkish}) {
        EXPECT_EQ(firstShapeDifference(english, builtInTable(other), QString()), QString())
            << "table " << static_cast<int>(other);
    }
}

TEST(TranslationTables, NamespacesStandInTableOrderWithTheirLeafCounts) {
    struct Row {
        const char* ns;
        int leaves;
    };
    // The rows stand in the order of the keys in the tree. The count -1 marks "calcs", whose
    // leaves are not counted here; the others add up to 433. Adding a text outside "calcs" means
    // changing its row and that sum.
    const Row rows[] = {
        {"iosGate", 4},         {"ui", 149},
        {"assistantUi", 31},    {"drugFilters", 27},
        {"drugCategories", 69}, {"drugFields", 10},
        {"conditions", 12},     {"rules", 21},
        {"unitConverter", 12},  {"categories", 17},
        {"calcs", -1},          {"flowchartCategories", 13},
        {"flowchartFields", 8}, {"ai", 28},
        {"newContent", 4},      {"drugSpotNotes", 28},
    };
    for (const Language& language : kLanguages) {
        const TextNodePtr& root = builtInTable(language.table);
        QStringList expectedOrder;
        int outsideCalcs = 0;
        for (const Row& row : rows) {
            expectedOrder.append(QString::fromLatin1(row.ns));
            const TextNodePtr ns = root->value(QString::fromLatin1(row.ns));
            // ASSERT, because leafCount() is called on the node right below.
            ASSERT_TRUE(ns && ns->isTable()) << language.code << " " << row.ns;
            if (row.leaves >= 0) {
                EXPECT_EQ(ns->leafCount(), row.leaves) << language.code << " " << row.ns;
                outsideCalcs += ns->leafCount();
            }
        }
        // Comparing the full key list also catches a namespace that has no row above.
        EXPECT_EQ(root->keys(), expectedOrder) << language.code;
        EXPECT_EQ(outsideCalcs, 433) << language.code;
    }
}

TEST(TranslationTables, EveryLeafIsANonBlankTextWithoutBackslashN) {
    for (const Language& language : kLanguages) {
        QList<Leaf> leaves;
        collectLeaves(builtInTable(language.table), QString(), leaves);
        for (const Leaf& leaf : leaves) {
            // Ends the test at a leaf of another kind, so the loop further down reads text() only
            // from texts.
            ASSERT_TRUE(leaf.node->isText()) << language.code << " " << leaf.key.toStdString();
            // Looks for the two characters backslash and n, left by an escape that was escaped
            // twice. A real line break does not match.
            EXPECT_FALSE(leaf.node->text().contains(QLatin1String("\\n")))
                << language.code << " " << leaf.key.toStdString();
        }
        for (const Leaf& leaf : leavesOutsideCalcs(builtInTable(language.table))) {
            // Needed beside the trim check below, which an empty text would pass.
            EXPECT_FALSE(text_rules::isBlank(leaf.node->text()))
                << language.code << " " << leaf.key.toStdString();
            EXPECT_EQ(text_rules::trimBlank(leaf.node->text()), leaf.node->text())
                << language.code << " " << leaf.key.toStdString();
        }
    }
}

TEST(TranslationTables, OnlyTheTwoLineNavigationLabelsHoldALineBreak) {
    // These labels are drawn on two lines, as in "Drug\nReference".
    const QSet<QString> twoLineLabels{QStringLiteral("ui.navMarketProducts"),
                                      QStringLiteral("ui.navDrugs"),
                                      QStringLiteral("ui.navFlowcharts")};
    for (const Language& language : kLanguages) {
        QSet<QString> withBreak;
        for (const Leaf& leaf : leavesOutsideCalcs(builtInTable(language.table))) {
            const QString& text = leaf.node->text();
            EXPECT_FALSE(text.contains(QLatin1Char('\r'))) << leaf.key.toStdString();
            if (text.contains(QLatin1Char('\n'))) {
                withBreak.insert(leaf.key);
                // One break that is neither first nor last means two lines, each with something in
                // it.
                EXPECT_EQ(text.count(QLatin1Char('\n')), 1)
                    << language.code << " " << leaf.key.toStdString();
                EXPECT_FALSE(text.startsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\n')))
                    << language.code << " " << leaf.key.toStdString();
            }
        }
        // Set equality works both ways: a break in any other text fails, and so does a label that
        // lost its break.
        EXPECT_EQ(withBreak, twoLineLabels) << language.code;
    }
}

TEST(TranslationTables, InlineLinksStandOnlyInSpotNotesAndNameValidTargets) {
    // Names of the English spot notes that hold at least one link. Adding the first link to a note
    // or removing its last one means changing this set.
    const QSet<QString> englishNotesWithLinks{
        QStringLiteral("insulin"),          QStringLiteral("ace_inhibitor"),
        QStringLiteral("spironolakton"),    QStringLiteral("aspirin"),
        QStringLiteral("ticagrelor"),       QStringLiteral("prasugrel"),
        QStringLiteral("cilostazol"),       QStringLiteral("alteplase"),
        QStringLiteral("tenecteplase"),     QStringLiteral("tramadol"),
        QStringLiteral("morphine"),         QStringLiteral("fentanyl"),
        QStringLiteral("arni_ace_washout"), QStringLiteral("drotaverine_spasmomen")};
    // Matched against the whole id, so one capital or blank anywhere makes it invalid.
    const QRegularExpression target = text_rules::wholeTextPattern(QStringLiteral("[a-z0-9_-]+"));
    const QList<QString>& calculatorIds = l10n_tables::calculatorTableOrder();

    for (const Language& language : kLanguages) {
        QSet<QString> notesWithLinks;
        for (const Leaf& leaf : leavesOutsideCalcs(builtInTable(language.table))) {
            const QString& text = leaf.node->text();
            const std::string where = std::string(language.code) + " " + leaf.key.toStdString();
            // With the well-formed links cut out, any "[" or "](" left over belongs to broken
            // mark-up. A link that lacks its closing parenthesis, for instance, is not matched and
            // stays behind in full. This also means that these texts cannot use "[" for anything
            // else.
            QString rest = text;
            rest.replace(linkPattern(), QString());
            EXPECT_FALSE(rest.contains(QLatin1String("](")) || rest.contains(QLatin1Char('[')))
                << "malformed link mark-up in " << where;

            auto matches = linkPattern().globalMatch(text);
            if (!matches.hasNext()) {
                continue;
            }
            // ASSERT keeps the mid() call below correct, since it cuts off exactly this prefix.
            ASSERT_TRUE(leaf.key.startsWith(QLatin1String("drugSpotNotes."))) << where;
            notesWithLinks.insert(leaf.key.mid(QStringLiteral("drugSpotNotes.").size()));
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                const QString reference = match.captured(2);
                const qsizetype colon = reference.indexOf(QLatin1Char(':'));
                // Rejects -1, a target without a colon, and 0, a target with an empty type. The
                // split is at the first colon; a second one ends up in the id and fails the
                // pattern.
                ASSERT_GT(colon, 0) << where;
                const QString type = reference.left(colon);
                const QString id = reference.mid(colon + 1);
                EXPECT_TRUE(type == QLatin1String("calc") || type == QLatin1String("drug"))
                    << where << " " << reference.toStdString();
                EXPECT_TRUE(text_rules::matchesWhole(target, id)) << where;
                // The link pattern accepts a label of blanks only, which would leave nothing to
                // see or press.
                EXPECT_FALSE(text_rules::isBlank(match.captured(1))) << where;
                // Calculator ids can be looked up in the table order. Drug ids are checked for
                // their form only, because no list of drugs is at hand here.
                if (type == QLatin1String("calc")) {
                    EXPECT_TRUE(calculatorIds.contains(id)) << where << " " << id.toStdString();
                }
            }
        }
        // German and Turkish notes are held to the link rules above but not to this list.
        if (language.table == Table::english) {
            EXPECT_EQ(notesWithLinks, englishNotesWithLinks);
        }
    }
}

// A link opens the item its words mean: the HEART chest-pain score only where its name stands,
// never the word "heart" of a heart rate or a heart failure, and a laboratory value never the
// monograph of the drug of the same name.
TEST(TranslationTables, CalculatorTextLinksOpenTheItemTheirWordsMean) {
    // Labels that speak of a heart rate, heart failure or insulin as a measured value, where no
    // link at all may stand.
    const char* const plainLabels[] = {
        "calcs.gbs.fields.hr",
        "calcs.gbs.fields.heart_failure",
        "calcs.qtc.fields.hr",
        "calcs.saps2.fields.hr",
        "calcs.duke.fields.minor_predisposed",
        "calcs.homa_ir.fields.insulin",
    };
    for (const Language& language : kLanguages) {
        const TextNodePtr& root = builtInTable(language.table);
        for (const char* key : plainLabels) {
            const TextNodePtr node = nodeAt(root, QString::fromLatin1(key));
            ASSERT_TRUE(node && node->isText()) << language.code << " " << key;
            // Matches any link, not just those to the HEART score, so the insulin label cannot
            // lead to a drug either.
            EXPECT_FALSE(linkPattern().match(node->text()).hasMatch())
                << language.code << " " << key << ": " << node->text().toStdString();
        }
        QList<Leaf> leaves;
        // The walk starts below the root, so the prefix is passed in to give messages the full
        // key.
        collectLeaves(root->value(QStringLiteral("calcs")), QStringLiteral("calcs"), leaves);
        for (const Leaf& leaf : leaves) {
            auto matches = linkPattern().globalMatch(leaf.node->text());
            while (matches.hasNext()) {
                const QRegularExpressionMatch match = matches.next();
                // Only this one target is tied to a wording. The comparison is exact, so a label
                // "Heart" fails just as "heart rate" does.
                if (match.captured(2) == QLatin1String("calc:heart")) {
                    EXPECT_EQ(match.captured(1), QStringLiteral("HEART"))
                        << language.code << " " << leaf.key.toStdString();
                }
            }
        }
    }
}

TEST(TranslationTables, EnglishTextsAreThoseTheScreensQuote) {
    struct Row {
        const char* key;
        const char* text;
    };
    // Word for word, including the typographic apostrophe, the ellipsis character and the
    // subscript digits. A change of wording in the table has to be made here too.
    const Row rows[] = {
        {"ui.error_link", "Could not open link."},
        {"rules.cha2ds2va2",
         "CHA₂DS₂-VA ≥2 → Anticoagulation recommended. Assess HAS-BLED bleeding risk."},
        {"rules.perc_pos",
         "PERC positive → PE cannot be excluded. Calculate Wells PE and Revised Geneva."},
        {"rules.map65",
         "MAP <65 mmHg → Possible shock. Initiate fluid resuscitation, calculate qSOFA/SOFA."},
        {"rules.bmi30", "BMI ≥30 → Obesity. Screen for sleep apnea with STOP-BANG."},
        {"ui.settings", "Settings"},
        {"ui.navDrugs", "Drug\nReference"},
        {"ui.navMarketProducts", "Market\nProducts"},
        {"ui.navFlowcharts", "Clinical\nFlowcharts"},
        {"ui.searchPlaceholder", "Search calculators..."},
        {"iosGate.loading", "Checking settings..."},
        {"ui.sync.dialog.checking", "Checking for updates…"},
        {"ui.sync.error.checksumMismatch", "Content integrity check failed."},
        {"ui.searchEmptySub", "calculators · drugs · flowcharts · assistants"},
        {"ai.subtitle", "Describe the patient; we’ll route you to the right algorithm."},
        {"ai.thinking", "Finding the right algorithm…"},
        {"assistantUi.wizardsSection", "Diagnostic Algorithms (Q&A)"},
        {"drugCategories.gi_drug", "GI / Acid-Related Drugs"},
        {"unitConverter.categories.electrolyte", "Electrolytes & Blood Gas"},
        {"newContent.message", "Clinical content has been updated. Would you like to reload now?"},
        {"ai.aiNote",
         "The AI only routes to existing, referenced content; it does not give medical advice. "
         "Queries are processed by external AI services. Never enter identifiable patient "
         "information."},
    };
    const TextNodePtr& english = builtInTable(Table::english);
    for (const Row& row : rows) {
        const TextNodePtr node = nodeAt(english, QString::fromLatin1(row.key));
        ASSERT_TRUE(node && node->isText()) << row.key;
        EXPECT_EQ(node->text(), u8(row.text)) << row.key;
    }
    // The label reads "paracetamol" while the drug id is spelled "parasetamol". The two are
    // independent, so correcting the one to match the other would change the link.
    EXPECT_TRUE(nodeAt(english, QStringLiteral("drugSpotNotes.aspirin"))
                    ->text()
                    .contains(QLatin1String("[paracetamol](drug:parasetamol)")));
}

TEST(TranslationTables, TurkishLabelsMatchTheFixedTurkishLabelsOfTheScreens) {
    struct Row {
        const char* key;
        const char* text;
    };
    // The navigation labels differ from the plain ones by more than their key: "Piyasa\nİlaçları"
    // has a line break where "Piyasa İlaçları" has a blank.
    const Row rows[] = {
        {"ui.calculators", "Hesaplayıcılar"},
        {"ui.drugs", "İlaçlar"},
        {"ui.marketProducts", "Piyasa İlaçları"},
        {"ui.navMarketProducts", "Piyasa\nİlaçları"},
        {"ui.flowcharts", "Akış Şemaları"},
        {"ui.navFlowcharts", "Akış\nŞemaları"},
        {"ui.assistants", "Asistanlar"},
        {"ui.typeMarketProducts", "Piyasa İlacı"},
        {"ui.marketProductsSettingsHint",
         "Türkiye piyasasındaki ticari isimler. Kapalıyken sekme görünmez."},
        {"ui.marketProductsOpenSettings", "Ayarlar’dan indir"},
        {"ui.marketProductsHasMonograph", "Monografi var"},
        {"ui.references", "Referanslar"},
        {"assistantUi.cat_labs", "Lab Değerleri"},
        {"assistantUi.cat_imaging", "Görüntüleme"},
        {"ui.male", "Erkek"},
    };
    const TextNodePtr& turkish = builtInTable(Table::turkish);
    for (const Row& row : rows) {
        const TextNodePtr node = nodeAt(turkish, QString::fromLatin1(row.key));
        ASSERT_TRUE(node && node->isText()) << row.key;
        EXPECT_EQ(node->text(), u8(row.text)) << row.key;
    }
}

TEST(TranslationTables, KeysThatScreensReadButTheTablesLackStayAbsentEverywhere) {
    for (const Language& language : kLanguages) {
        const TextNodePtr& root = builtInTable(language.table);
        // One letter away from "ui.marketProductsHasMonograph", which does exist. nodeAt gives
        // null for an absent last segment, which is what these checks rest on.
        EXPECT_FALSE(nodeAt(root, QStringLiteral("ui.marketProductHasMonograph"))) << language.code;
        EXPECT_FALSE(nodeAt(root, QStringLiteral("ui.invalidInputError"))) << language.code;
        EXPECT_FALSE(nodeAt(root, QStringLiteral("calcs.unit_converter.ext_desc")))
            << language.code;
    }
}

// ---------------------------------------------------------------------------------------------
// The structure check of the calculator texts, on trees built here.

namespace {

using Entries = QList<std::pair<QString, TextNodePtr>>;
using calc_table_check::CalculatorTextProblem;
using calc_table_check::LanguageTables;
using calc_table_check::missingOrIncompleteCalculatorTexts;

TextNodePtr text(const QString& value) {
    return TextNode::makeText(value);
}

TextNodePtr table(const Entries& entries) {
    return TextNode::makeTable(entries);
}

// The reverse of table(): it gives an editable list in key order, while the child nodes are taken
// over as they are. Order has to survive this round trip, because the check compares it.
Entries entriesOf(const TextNodePtr& node) {
    Entries entries;
    for (const QString& key : node->keys()) {
        entries.append({key, node->value(key)});
    }
    return entries;
}

// An existing key keeps its place, so an edit of a value does not also cause a fault about key
// order. A new key goes to the end.
void setEntry(Entries& entries, const QString& key, const TextNodePtr& value) {
    for (auto& entry : entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    entries.append({key, value});
}

// Removing a key that is not there changes nothing and raises no failure.
void removeEntry(Entries& entries, const QString& key) {
    entries.removeIf([&](const auto& entry) { return entry.first == key; });
}

// Replaces the value at a path below a subtree's entries ("fields.weight").
void setAt(Entries& entries, const QString& path, const TextNodePtr& value) {
    // Works down one segment per call and rebuilds the tables on the way back. For "fields.weight"
    // the entries of "fields" are copied, "weight" is replaced in the copy, and a new table takes
    // the old place of "fields".
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        setEntry(entries, path, value);
        return;
    }
    const QString head = path.left(dot);
    TextNodePtr child;
    for (const auto& entry : entries) {
        if (entry.first == head) {
            child = entry.second;
        }
    }
    // A head that does not exist starts as an empty list, so the path is created. A text in that
    // position gives way to a table: setting "results.interp.low" leaves "interp" as a table that
    // holds only "low".
    Entries childEntries = child ? entriesOf(child) : Entries{};
    setAt(childEntries, path.mid(dot + 1), value);
    setEntry(entries, head, table(childEntries));
}

// The keys run from t0 to t(count - 1) and are the same in every language, so two such tables
// differ in shape only when their counts differ.
TextNodePtr numberedTexts(const QString& lang, int count) {
    Entries entries;
    for (int i = 0; i < count; ++i) {
        entries.append(
            {QStringLiteral("t%1").arg(i), text(lang + QStringLiteral(" text %1").arg(i))});
    }
    return table(entries);
}

// A complete subtree of one calculator in one language.
Entries completeSubtree(const QString& lang, const QString& id) {
    // Puts the language code in front of each text, so the trees differ in wording while their
    // keys stay alike.
    const auto t = [&](const char* word) {
        return text(lang + QLatin1Char(' ') + u8(word));
    };
    Entries entries{{QStringLiteral("title"), t("title")},
                    {QStringLiteral("short"), t("short")},
                    {QStringLiteral("desc"), t("desc")}};
    // This id has only the three short texts. An "ext_desc" here counts as a fault, as one of the
    // cases below shows.
    if (id == QLatin1String("unit_converter")) {
        return entries;
    }
    // Holds a real line break and a valid link, so the complete fixture also proves that the check
    // accepts both.
    entries.append({QStringLiteral("ext_desc"),
                    text(lang + QStringLiteral(" first paragraph\nsee [HEART](calc:heart)"))});
    entries.append({QStringLiteral("reference"), t("source one | source two")});
    if (id == QLatin1String("ped_dose")) {
        // The table has to be present and empty; the check reports it when it holds an entry.
        entries.append({QStringLiteral("fields"), TextNode::emptyTable()});
        entries.append({QStringLiteral("modes"), numberedTexts(lang, 3)});
        // 29 numbered texts plus the nested warning make 30 leaves. The warning carries {max} and
        // {unit}, which a translation has to keep.
        Entries reference = entriesOf(numberedTexts(lang, 29));
        reference.append({QStringLiteral("warnings"),
                          table({{QStringLiteral("maximum"),
                                  text(lang + QStringLiteral(" at most {max} {unit}"))}})});
        entries.append({QStringLiteral("referenceDose"), table(reference)});
        // The sizes matter: the check reports a "liquid" table with 58 texts instead of 59.
        entries.append({QStringLiteral("emergency"), numberedTexts(lang, 108)});
        entries.append({QStringLiteral("liquid"), numberedTexts(lang, 59)});
        return entries;
    }
    // This id must have no "fields" entry at all, not even an empty one as "ped_dose" has.
    if (id != QLatin1String("egfr_mdrd")) {
        entries.append(
            {QStringLiteral("fields"),
             table({{QStringLiteral("weight"), t("weight (kg)")},
                    {QStringLiteral("insulin"),
                     text(lang + QStringLiteral(" [Insulin](drug:insulin_regular)"))}})});
    }
    // Options are two levels deep, the option and then its choices, while the entries of "results"
    // below are plain texts.
    entries.append(
        {QStringLiteral("options"),
         table({{QStringLiteral("sex"), table({{QStringLiteral("male"), t("male")},
                                               {QStringLiteral("female"), t("female")}})}})});
    entries.append({QStringLiteral("results"), table({{QStringLiteral("interp"), t("interp")},
                                                      {QStringLiteral("ringer"), t("| Ringer")}})});
    return entries;
}

using Edit = std::function<void(const QString& lang, const QString& id, Entries& subtree)>;

// Whole tables holding complete subtrees of `ids`, each passed through `edit` first.
LanguageTables tablesWith(const QList<QString>& ids, const Edit& edit = {}) {
    // The edit runs once for each language and id, on a list that belongs to that call, before the
    // list is made into a node. It can therefore change one language and leave the others whole.
    const auto root = [&](const QString& lang) {
        Entries calcs;
        for (const QString& id : ids) {
            Entries subtree = completeSubtree(lang, id);
            // Calling an empty std::function throws, so the default argument has to be tested for.
            if (edit) {
                edit(lang, id, subtree);
            }
            calcs.append({id, table(subtree)});
        }
        // The "ui" namespace is there so that "calcs" is not the only key in the tree.
        return table({{QStringLiteral("ui"), table({{QStringLiteral("settings"), text(lang)}})},
                      {QStringLiteral("calcs"), table(calcs)}});
    };
    return {root(QStringLiteral("en")), root(QStringLiteral("de")), root(QStringLiteral("tr"))};
}

// One ordinary calculator and the three ids whose subtrees have a shape of their own.
const QList<QString> kFixtureIds{QStringLiteral("bmi"), QStringLiteral("unit_converter"),
                                 QStringLiteral("egfr_mdrd"), QStringLiteral("ped_dose")};

} // namespace

TEST(TranslationTablesCalcCheck, CompleteSubtreesPass) {
    // The cases below rest on this: if complete subtrees caused a report, a reason found there
    // would prove nothing about the edit.
    EXPECT_EQ(missingOrIncompleteCalculatorTexts(tablesWith(kFixtureIds), kFixtureIds),
              QList<CalculatorTextProblem>{});
}

TEST(TranslationTablesCalcCheck, MissingSubtreesAndUnknownIdsAreListedInTheOrderAsked) {
    LanguageTables tables = tablesWith({QStringLiteral("bmi")});
    // The tree still has a "calcs" table, but it is empty. The line below covers the other way a
    // subtree can be absent.
    tables.german = tablesWith({}).german;   // German has no "bmi"
    tables.turkish = TextNode::emptyTable(); // Turkish has no "calcs" at all

    // "gcs" is asked for twice but expected once, at its first place. The result follows the order
    // of the request, not of the alphabet, and an unknown id gets its own reason instead of a list
    // of languages.
    const QList<CalculatorTextProblem> problems = missingOrIncompleteCalculatorTexts(
        tables, {QStringLiteral("gcs"), QStringLiteral("bmi"), QStringLiteral("no_such_calc"),
                 QStringLiteral("gcs")});
    const QList<CalculatorTextProblem> expected{
        {QStringLiteral("gcs"), QStringLiteral("missing in en, de, tr")},
        {QStringLiteral("bmi"), QStringLiteral("missing in de, tr")},
        {QStringLiteral("no_such_calc"), QStringLiteral("not a built-in calculator id")},
    };
    EXPECT_EQ(problems, expected);
}

TEST(TranslationTablesCalcCheck, EachStructuralFaultIsReportedWithItsPlace) {
    struct Case {
        const char* name;
        QString id;
        Edit edit;
        // Only a part, because one reason can join several faults. The raw strings use the
        // delimiter r because some contain a parenthesis followed by a quote, which would end a
        // plain raw string.
        const char* reason; // a part of the reported reason
    };
    // Damages one language, so a fault may also appear as a difference from English.
    const auto in = [](const char* lang, std::function<void(Entries&)> change) -> Edit {
        return [lang, change](const QString& l, const QString&, Entries& subtree) {
            if (l == QLatin1String(lang)) {
                change(subtree);
            }
        };
    };
    // Damages the three languages alike. Their shapes still match, so the fault can only be found
    // by the rule itself and not by comparing trees.
    const auto everywhere = [](std::function<void(Entries&)> change) -> Edit {
        return [change](const QString&, const QString&, Entries& subtree) {
            change(subtree);
        };
    };
    const QString bmi = QStringLiteral("bmi");
    const QString pedDose = QStringLiteral("ped_dose");
    // The first two cases make the same edit and look for different parts: one removed key is
    // reported both as a missing text and as a difference in keys.
    const Case cases[] = {
        {"missing text", bmi,
         in("de", [](Entries& e) { removeEntry(e, QStringLiteral("ext_desc")); }),
         R"r(de: missing "calcs.bmi.ext_desc")r"},
        {"key parity", bmi,
         in("de", [](Entries& e) { removeEntry(e, QStringLiteral("ext_desc")); }),
         R"r(de: keys of "calcs.bmi" differ from en: lacks "ext_desc")r"},
        {"blank title", bmi,
         in("tr", [](Entries& e) { setAt(e, QStringLiteral("title"), text(QStringLiteral(" "))); }),
         R"r(tr: "calcs.bmi.title" is blank)r"},
        {"blank in one language only", bmi,
         in("de", [](Entries& e) { setAt(e, QStringLiteral("results.interp"), text(QString())); }),
         R"r(de: "calcs.bmi.results.interp" is blank)r"},
        {"literal backslash-n", bmi,
         in("en",
            [](Entries& e) {
                // The doubled backslash puts a backslash and an n into the text, not a line break.
                setAt(e, QStringLiteral("fields.weight"), text(QStringLiteral("Weight\\n(kg)")));
            }),
         R"r(en: "calcs.bmi.fields.weight" holds a literal backslash-n)r"},
        {"number leaf", bmi,
         in("tr",
            [](Entries& e) { setAt(e, QStringLiteral("fields.weight"), TextNode::makeOther()); }),
         R"r(tr: "calcs.bmi.fields.weight" is not a text)r"},
        {"option entry not a table", bmi, everywhere([](Entries& e) {
             setAt(e, QStringLiteral("options.sex"), text(QStringLiteral("Sex")));
         }),
         R"r(en: "calcs.bmi.options.sex" is not a table)r"},
        {"nested result", bmi, everywhere([](Entries& e) {
             setAt(e, QStringLiteral("results.interp.low"), text(QStringLiteral("Low")));
         }),
         R"r(en: "calcs.bmi.results.interp" is a table, not a text)r"},
        {"fields not a table", bmi, everywhere([](Entries& e) {
             setAt(e, QStringLiteral("fields"), text(QStringLiteral("x")));
         }),
         R"r(en: "calcs.bmi.fields" is not a table)r"},
        {"missing fields", bmi,
         everywhere([](Entries& e) { removeEntry(e, QStringLiteral("fields")); }),
         R"r(en: missing "calcs.bmi.fields")r"},
        {"key order", bmi,
         in("tr",
            [](Entries& e) {
                // The same two keys as in the fixture, swapped, so nothing but the order is wrong.
                setAt(e, QStringLiteral("fields"),
                      table({{QStringLiteral("insulin"), text(QStringLiteral("İnsülin"))},
                             {QStringLiteral("weight"), text(QStringLiteral("Ağırlık"))}}));
            }),
         R"r(tr: keys of "calcs.bmi.fields" differ from en: different order)r"},
        {"kind differs", bmi,
         in("de",
            [](Entries& e) {
                // Only German turns the text into a table, so its keys still match and just the
                // kind differs.
                setAt(e, QStringLiteral("reference"),
                      table({{QStringLiteral("a"), text(QStringLiteral("b"))}}));
            }),
         R"r(de: "calcs.bmi.reference" differs in kind from en)r"},
        {"unexpected sub-key", bmi, everywhere([](Entries& e) {
             setAt(e, QStringLiteral("notes"), text(QStringLiteral("n")));
         }),
         R"r(en: unexpected sub-key "calcs.bmi.notes")r"},
        {"dosing table outside ped_dose", bmi,
         everywhere([](Entries& e) { setAt(e, QStringLiteral("modes"), table({})); }),
         R"r(en: unexpected sub-key "calcs.bmi.modes")r"},
        {"unit converter has no extended description", QStringLiteral("unit_converter"),
         everywhere([](Entries& e) {
             setAt(e, QStringLiteral("ext_desc"), text(QStringLiteral("More")));
         }),
         R"r(en: unexpected "calcs.unit_converter.ext_desc")r"},
        {"egfr_mdrd has no fields", QStringLiteral("egfr_mdrd"), everywhere([](Entries& e) {
             // The fixture has no "fields" for this id, so setAt creates the table along the way.
             setAt(e, QStringLiteral("fields.age"), text(QStringLiteral("Age")));
         }),
         R"r(en: unexpected "calcs.egfr_mdrd.fields")r"},
        {"ped_dose fields stay empty", pedDose, everywhere([](Entries& e) {
             setAt(e, QStringLiteral("fields.weight"), text(QStringLiteral("Weight")));
         }),
         R"r(en: "calcs.ped_dose.fields" must be empty)r"},
        {"dosing table short of a text", pedDose,
         in("de",
            [](Entries& e) {
                // Keys t0 to t57, one short of the 59 expected.
                setAt(e, QStringLiteral("liquid"), numberedTexts(QStringLiteral("de"), 58));
            }),
         R"r(de: "calcs.ped_dose.liquid" holds 58 texts, expected 59)r"},
        {"missing dosing table", pedDose,
         everywhere([](Entries& e) { removeEntry(e, QStringLiteral("emergency")); }),
         R"r(en: missing "calcs.ped_dose.emergency")r"},
        {"placeholder lost", pedDose,
         in("tr",
            [](Entries& e) {
                // {max} is kept and {unit} dropped, and the reason has to name the one that is
                // gone.
                setAt(e, QStringLiteral("referenceDose.warnings.maximum"),
                      text(QStringLiteral("en fazla {max}")));
            }),
         R"r(tr: "calcs.ped_dose.referenceDose.warnings.maximum" lacks the placeholder {unit})r"},
        {"link to an unknown calculator", bmi,
         in("en",
            [](Entries& e) {
                // The id is well formed, so only the lookup among the calculators can reject it.
                setAt(e, QStringLiteral("desc"),
                      text(QStringLiteral("See [X](calc:no_such_calc).")));
            }),
         R"r(en: link in "calcs.bmi.desc" links to unknown calculator "no_such_calc")r"},
        {"link with an invalid target", bmi,
         in("de",
            [](Entries& e) {
                // The capital H alone makes the target invalid; "calc:heart" is accepted in the
                // complete fixture.
                setAt(e, QStringLiteral("desc"),
                      text(QStringLiteral("Siehe [HEART](calc:Heart).")));
            }),
         R"r(de: link "[HEART](calc:Heart)" in "calcs.bmi.desc" has an invalid link target)r"},
        {"link of another type", bmi,
         in("tr",
            [](Entries& e) {
                // Well formed in every part, but its type is neither calc nor drug.
                setAt(e, QStringLiteral("desc"),
                      text(QStringLiteral("Bkz. [Sepsis](flowchart:sepsis).")));
            }),
         R"r(tr: link "[Sepsis](flowchart:sepsis)" in "calcs.bmi.desc" is not a calc or drug link)r"},
        {"subtree is a text", bmi, {}, R"r(de: "calcs.bmi" is not a table)r"},
    };
    for (const Case& c : cases) {
        LanguageTables tables = tablesWith({c.id}, c.edit);
        // The last case has no edit, because an edit only reaches the entries below the id. Here
        // the subtree itself becomes a text, so the German tree is built by hand.
        if (!c.edit) {
            tables.german =
                table({{QStringLiteral("calcs"), table({{c.id, text(QStringLiteral("BMI"))}})}});
        }
        const QList<CalculatorTextProblem> problems =
            missingOrIncompleteCalculatorTexts(tables, {c.id});
        // One problem per id is expected, however many faults its reason lists. ASSERT also guards
        // the calls to first() below.
        ASSERT_EQ(problems.size(), 1) << c.name;
        EXPECT_EQ(problems.first().id, c.id) << c.name;
        EXPECT_TRUE(problems.first().reason.contains(u8(c.reason)))
            << c.name << ": " << problems.first().reason.toStdString();
    }
}

TEST(TranslationTablesCalcCheck, ManyFaultsAreSummedUpAfterTheFirstOnes) {
    const LanguageTables tables =
        tablesWith({QStringLiteral("bmi")}, [](const QString&, const QString&, Entries& e) {
            // Five keys gone in three languages make fifteen missing texts. The languages stay
            // alike, so no difference in keys is added. With seven summed up at the end, eight are
            // written out.
            for (const char* key : {"title", "short", "desc", "ext_desc", "reference"}) {
                removeEntry(e, QString::fromLatin1(key));
            }
        });
    const QList<CalculatorTextProblem> problems =
        missingOrIncompleteCalculatorTexts(tables, {QStringLiteral("bmi")});
    ASSERT_EQ(problems.size(), 1);
    const QString& reason = problems.first().reason;
    // English comes first, and within it the texts follow their order in the subtree, title before
    // short.
    EXPECT_TRUE(reason.startsWith(
        QLatin1String(R"r(en: missing "calcs.bmi.title"; en: missing "calcs.bmi.short")r")))
        << reason.toStdString();
    EXPECT_TRUE(reason.endsWith(QLatin1String("; and 7 more"))) << reason.toStdString();
}

TEST(TranslationTablesCalcCheck, BuiltInTablesHoldEveryCalculatorsTexts) {
    const QList<QString>& all = l10n_tables::calculatorTableOrder();
    // Guards the loop below: with an empty list it would find no problems and pass. A new
    // calculator means changing this number.
    ASSERT_EQ(all.size(), 80);
    for (const CalculatorTextProblem& problem :
         calc_table_check::missingOrIncompleteCalculatorTexts(all)) {
        // Reports each problem and goes on, so one run lists every calculator that needs work.
        ADD_FAILURE() << problem.id.toStdString() << ": " << problem.reason.toStdString();
    }
    // Asking about no ids gives no problems.
    EXPECT_TRUE(missingOrIncompleteCalculatorTexts({}).isEmpty());
}

} // namespace core_translation_tables_test
