// The folding and the search normaliser: the cases users meet, and the shipped one-pass forms
// held to the plain row-by-row reference on tricky and on random texts.

#include "search_reference.h"

#include "core/data/drug_search.h"
#include "core/data/search_index.h"
#include "core/text/text_rules.h"

#include <gtest/gtest.h>

#include <random>

namespace core_search_search_text_test {

namespace {

// The label `what` goes into test output only, while `expected` is written out by hand, so a
// mistake shared by the shipped form and the reference still shows. QString() as an expected value
// stands for no text: QString compares null and empty as equal, so either result passes.
struct TextCase {
    const char* what;
    QString text;
    QString expected;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Without it a failing case would be printed as raw bytes instead of by its label.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.what;
}

// Holds no state; it ties the value list below to the folding test and keeps it apart from the
// list of Normaliser.
class Folding : public testing::TestWithParam<TextCase> {};

// Both checks are EXPECT, so one run tells whether the shipped form, the reference or both miss
// the literal.
TEST_P(Folding, GivesTheFoldedForm) {
    const TextCase& c = GetParam();
    EXPECT_EQ(drug_search::normalizeDrugSearchText(c.text), c.expected);
    EXPECT_EQ(search_reference::fold(c.text), c.expected) << "the reference disagrees";
}

// A character the folding does not keep becomes a break, runs of breaks shrink to one blank, and
// blanks at the ends go. So "  Naïve  café  " gives "na ve caf": ï and é both break, and the break
// after "caf" is trimmed away. The registered and trade mark signs vanish without a break. In a,
// i, U+0307, U+0307, b the i takes up the first combining dot, the second one breaks, and "ai b"
// is left.
INSTANTIATE_TEST_SUITE_P(
    Cases, Folding,
    testing::Values(
        TextCase{"Turkish capital dotted I", QStringLiteral("İnsülin"), QStringLiteral("insulin")},
        TextCase{"ASCII capitals", QStringLiteral("INSULIN"), QStringLiteral("insulin")},
        TextCase{"dotless i and g breve", QStringLiteral("Şeker hastalığı"),
                 QStringLiteral("seker hastaligi")},
        TextCase{"capital dotless I stays a plain i", QStringLiteral("IŞIK"),
                 QStringLiteral("isik")},
        TextCase{"decomposed dotted i", QStringLiteral("I\u0307nsu\u0308lin"),
                 QStringLiteral("insu lin")},
        TextCase{"dotless i with a combining dot", QStringLiteral("\u0131\u0307x"),
                 QStringLiteral("ix")},
        TextCase{"i circumflex with a combining dot breaks", QStringLiteral("\u00ee\u0307x"),
                 QStringLiteral("i x")},
        TextCase{"a second combining dot breaks", QStringLiteral("ai\u0307\u0307b"),
                 QStringLiteral("ai b")},
        TextCase{"German sharp s", QStringLiteral("Straße"), QStringLiteral("strasse")},
        TextCase{"capital sharp s", QStringLiteral("STRA\u1E9EE"), QStringLiteral("strasse")},
        TextCase{"umlauts, hyphen and registered sign", QStringLiteral("Ärzte-Info®"),
                 QStringLiteral("arzte info")},
        TextCase{"circumflex letters", QStringLiteral("Hâlâ Îmân Ûmit"),
                 QStringLiteral("hala iman umit")},
        TextCase{"other accented letters break words", QStringLiteral("  Naïve  café  "),
                 QStringLiteral("na ve caf")},
        TextCase{"registered sign joins", QStringLiteral("Brand®X"), QStringLiteral("brandx")},
        TextCase{"trade mark sign joins", QStringLiteral("Brand™X"), QStringLiteral("brandx")},
        TextCase{"plus breaks", QStringLiteral("Brand+X"), QStringLiteral("brand x")},
        TextCase{"signs only", QStringLiteral("!!!"), QString()},
        TextCase{"empty", QString(), QString()},
        TextCase{"tabs, line breaks and no-break spaces", QStringLiteral("\ta\n\u00A0b\r\n"),
                 QStringLiteral("a b")},
        TextCase{"Kelvin sign is a k", QStringLiteral("\u212Aalium"), QStringLiteral("kalium")},
        TextCase{"digits stay", QStringLiteral("HbA1c 6,5%"), QStringLiteral("hba1c 6 5")},
        TextCase{"letters beyond the first plane break", QStringLiteral("a\U00010400b"),
                 QStringLiteral("a b")},
        TextCase{"Greek and Cyrillic break", QStringLiteral("β-Blocker Ω ж"),
                 QStringLiteral("blocker")}));

TEST(SimpleLowerCase, IsOneCodePointForOneAndChangesNothingTheSecondTime) {
    // The one-pass forms rely on both: no text changes length when lower-cased, and lower-cased
    // text folds the same whether or not it is lower-cased again.
    for (char32_t c = 0; c < 0x110000; ++c) {
        // The bound 0x110000 is one past the last code point, U+10FFFF. The surrogate values in
        // between are walked too, as single values.
        const char32_t once = text_rules::lowerCodePoint(c);
        // ASSERT ends the test at the first bad code point; with EXPECT a broken rule could print
        // a failure for each of a million values.
        ASSERT_EQ(text_rules::lowerCodePoint(once), once) << std::hex << unsigned(c);
        // UTF-16 takes one unit for a code point below 0x10000 and two from there on, so staying
        // on the same side keeps the number of units the same.
        ASSERT_EQ(c < 0x10000, once < 0x10000) << std::hex << unsigned(c);
    }
    // Full Unicode lower-casing turns İ into i and U+0307, two units. The simple form has to give
    // the plain i alone.
    EXPECT_EQ(text_rules::toLowerSimple(u"İSTANBUL"), QStringLiteral("istanbul"));
    // One unit for the A and a surrogate pair for U+10400 make three, and lower-casing must keep
    // that count.
    EXPECT_EQ(text_rules::toLowerSimple(u"A\U00010400").size(), 3);
}

// The plain TEST(Normaliser, ...) cases further down do not use this class. The parameterised
// suite is registered as Cases/Normaliser, so the shared name does not clash.
class Normaliser : public testing::TestWithParam<TextCase> {};

TEST_P(Normaliser, GivesTheSearchForm) {
    const TextCase& c = GetParam();
    EXPECT_EQ(search_index::corSearchNormalize(c.text), c.expected);
    EXPECT_EQ(search_reference::normalize(c.text), c.expected) << "the reference disagrees";
}

// Rewriting sees the lower-cased text before blanks are tidied and letters folded. That is why
// "heart failure" becomes "kalp yetmezligi", but with two blanks or a tab the phrase is not
// matched and only the blanks are tidied. Rows run in order, each on what earlier rows left:
// "Hemorrhage" ends as "hemorajii" because a later row adds an i to the word an earlier one wrote.
// Matches need no word boundary, so "heatstroke" gives "heatinme". Changing the order of rows
// changes these results.
INSTANTIATE_TEST_SUITE_P(
    Cases, Normaliser,
    testing::Values(
        TextCase{"empty", QString(), QString()},
        TextCase{"blanks", QStringLiteral("   "), QString()},
        TextCase{"English, trimmed", QStringLiteral("  Heart Failure "),
                 QStringLiteral("kalp yetmezligi")},
        TextCase{"German", QStringLiteral("Herzinsuffizienz"), QStringLiteral("kalp yetmezligi")},
        TextCase{"Turkish", QStringLiteral("kalp yetmezliği"), QStringLiteral("kalp yetmezligi")},
        TextCase{"two blanks between the words keep the English words",
                 QStringLiteral("heart  failure"), QStringLiteral("heart failure")},
        TextCase{"a tab between the words too", QStringLiteral("heart\tfailure"),
                 QStringLiteral("heart failure")},
        TextCase{"umlaut", QStringLiteral("Herzrhythmusstörung"), QStringLiteral("aritmi")},
        TextCase{"umlaut typed without dots", QStringLiteral("herzrhythmusstorung"),
                 QStringLiteral("aritmi")},
        TextCase{"capital umlaut", QStringLiteral("HERZRHYTHMUSSTÖRUNG"), QStringLiteral("aritmi")},
        TextCase{"two rows", QStringLiteral("Necrotizing Fasciitis"),
                 QStringLiteral("nekrotizan fasiit")},
        TextCase{"row 30 reworks row 29", QStringLiteral("Hemorrhage"),
                 QStringLiteral("hemorajii")},
        TextCase{"the Turkish word itself", QStringLiteral("Hemoraji"),
                 QStringLiteral("hemorajii")},
        TextCase{"inside a longer word", QStringLiteral("Hemorajik"), QStringLiteral("hemorajiik")},
        TextCase{"target folded last", QStringLiteral("Cellulitis"), QStringLiteral("selulit")},
        TextCase{"no word boundaries", QStringLiteral("heatstroke"), QStringLiteral("heatinme")},
        TextCase{"multi-word source", QStringLiteral("Diabetes Mellitus Typ 2"),
                 QStringLiteral("diyabet typ 2")},
        TextCase{"half rewritten", QStringLiteral("Pulmonary Embolism"),
                 QStringLiteral("pulmonary emboli")},
        TextCase{"whole rewrite", QStringLiteral("Lungenembolie"),
                 QStringLiteral("pulmoner emboli")},
        TextCase{"punctuation", QStringLiteral("SIRS/qSOFA"), QStringLiteral("sirs qsofa")},
        TextCase{"Turkish capital I before a rewrite word", QStringLiteral("İSKEMİA"),
                 QStringLiteral("iskemi")},
        TextCase{"German sharp s in a rewritten text", QStringLiteral("Schlaganfall Straße"),
                 QStringLiteral("inme strasse")},
        TextCase{"row 2 before row 3", QStringLiteral("fasciitis fasciit"),
                 QStringLiteral("fasiit fasiit")},
        TextCase{"row 9 before row 10", QStringLiteral("Pancreatitis"),
                 QStringLiteral("pankreatit")},
        TextCase{"a rewrite brings a later word in", QStringLiteral("fasiyithrombosis"),
                 QStringLiteral("fasiitromboz")},
        TextCase{"doubled blanks collapse at the end", QStringLiteral("a  b   c"),
                 QStringLiteral("a b c")}));

// A caller must normalise a text exactly once. Each further pass adds another i behind "hemoraj",
// so a text normalised twice no longer equals one normalised once.
TEST(Normaliser, IsNotIdempotent) {
    const QString once = search_index::corSearchNormalize(u"hemoraji");
    EXPECT_EQ(once, QStringLiteral("hemorajii"));
    EXPECT_EQ(search_index::corSearchNormalize(once), QStringLiteral("hemorajiii"));
}

TEST(Normaliser, RewritesAloneTouchNothingElse) {
    // The input has to be lower-cased already: "stroke" becomes "inme" while "Stroke" stays.
    // Commas, doubled blanks and the blanks at the ends stay too, since tidying belongs to the
    // folding.
    EXPECT_EQ(search_index::corNormalize(u"  stroke,  Stroke  "),
              QStringLiteral("  inme,  Stroke  "));
    // The source word matches with its umlaut in place, because no folding has run before the
    // rewrite.
    EXPECT_EQ(search_index::corNormalize(u"herzrhythmusstörung"), QStringLiteral("aritmi"));
    // The target keeps its ü here. Only the folding in corSearchNormalize turns it into the
    // "selulit" of the case list above.
    EXPECT_EQ(search_index::corNormalize(u"cellulitis"), QStringLiteral("sel\u00fclit"));
}

TEST(Normaliser, JoinedPartsNormaliseLikeTheJoinedText) {
    // "heart failure" exists only across the first two parts, so it is rewritten only when they
    // are joined with exactly one blank before the rewrite runs. The empty and the blank part add
    // nothing but blanks, which collapse.
    const QList<QStringView> parts = {u"heart", u"failure", u"", u"  ", u"Stroke"};
    EXPECT_EQ(search_index::corSearchNormalizeJoined(parts),
              search_index::corSearchNormalize(u"heart failure    Stroke"));
    // An empty list gives an empty text, not a lone separator.
    EXPECT_EQ(search_index::corSearchNormalizeJoined({}), QString());
}

// Texts built to trip a one-pass rewrite: words that overlap, words that a rewrite creates at
// its edges, rewrites next to each other, letters that fold into the words.
TEST(Normaliser, MatchesTheReferenceOnTrickyTexts) {
    // Examples of what is at stake: in "fasiyithrombosis" the t that ends one word also starts the
    // next, and the result is "fasiitromboz". In "stro®ke" the sign still splits the word when the
    // rewrite runs and is dropped afterwards, so the result is "stroke" and not "inme".
    const QStringList texts = {
        QStringLiteral("fasciitisfasciit"),
        QStringLiteral("hemorrhagehemoraj"),
        QStringLiteral("hemorajhemorrhage hemoraji"),
        QStringLiteral("myocardialitis"),
        QStringLiteral("myocardiumyocarditis"),
        QStringLiteral("miyokartiyokarditis"),
        QStringLiteral("fasiyithrombosis"),
        QStringLiteral("fasciitishrombosis"),
        QStringLiteral("trombozisthrombosis"),
        QStringLiteral("embolizmembolism"),
        QStringLiteral("heart failureheart failure"),
        QStringLiteral("heart failure failure"),
        QStringLiteral("renal failurenal failure"),
        QStringLiteral("kidney failureliver failure"),
        QStringLiteral("anticoagulationanticoagulant"),
        QStringLiteral("diabetes  mellitus diabetes mellitus"),
        QStringLiteral("tiefe venenthrombose"),
        QStringLiteral("tiefe venenthrombosis"),
        QStringLiteral("HERZRHYTHMUSSTÖRUNGherzrhythmusstorung"),
        QStringLiteral("herzrhythmusst\u006F\u0308rung"),
        QStringLiteral("İschemia İSCHEMİA ıschemia"),
        QStringLiteral("STROKE\u212Aidney failure"),
        QStringLiteral("stroke®stroke"),
        QStringLiteral("stro®ke"),
        QStringLiteral("hypertensionhypertensiyon"),
        QStringLiteral("nekrotizenecrotizing"),
        QStringLiteral("endocarditisendokarditis"),
        QStringLiteral("gerinnungshemmendblutgerinnung"),
        QStringLiteral("schwangerschaftschlaganfall"),
        QStringLiteral("\tstroke\n"),
        QStringLiteral("\U00010400stroke\U00010428"),
        QStringLiteral("selulitiscellulitis"),
        QStringLiteral("appendicitisappendisit"),
        QStringLiteral("seizureseizure"),
    };
    for (const QString& text : texts) {
        // No literal is given here; the row-by-row reference decides. EXPECT lets the loop go on,
        // so one run lists every text that differs.
        EXPECT_EQ(search_index::corSearchNormalize(text), search_reference::normalize(text))
            << text.toStdString();
        // corNormalize wants lower-cased input, so both sides get the same lowered text. Comparing
        // before the folding shows differences the folding would hide, such as ü against u.
        const QString lowered = search_reference::lowerCase(text);
        EXPECT_EQ(search_index::corNormalize(lowered), search_reference::rewrite(lowered))
            << text.toStdString();
    }
}

// Random texts stitched from pieces of the rewrite words, their targets and the letters the
// folding treats specially.
TEST(Normaliser, MatchesTheReferenceOnRandomTexts) {
    // Neighbouring pieces join into whole words, as "fas", "ciit" and "is" give "fasciitis".
    // Pieces such as "hromb" and "eart" lack their first letter, so it has to come from the end of
    // the piece before: "fasiyit", "hromb" and "osis" share a t that way.
    const QStringList pieces = {"fas",         "ciit",      "is",
                                "fasiyit",     "myocard",   "ial",
                                "ium",         "itis",      "miyok",
                                "art",         "hemor",     "rhage",
                                "hemoraj",     "i",         "emboli",
                                "sm",          "zm",        "thromb",
                                "osis",        "tromboz",   "t",
                                "heart",       " ",         "  ",
                                "failure",     "renal",     "kidney",
                                "liver",       "stroke",    "seiz",
                                "ure",         "herz",      "rhythmus",
                                "stö",         "sto",       "rung",
                                "Ö",           "İ",         "ı",
                                "I",           "\u0307",    "ß",
                                "®",           "™",         "ü",
                                "diabetes",    "mellitus",  "tiefe",
                                "venen",       "thrombose", "anticoagula",
                                "tion",        "nt",        "cellul",
                                "selul",       "ant",       "herzinsuffizienz",
                                "schlag",      "anfall",    "\t",
                                "-",           "X",         "\U00010400",
                                "ischem",      "ia",        "hypertens",
                                "ion",         "iyon",      "pancreat",
                                "necrotizing", "nekrotize", "endo",
                                "karditis",    "h",         "r",
                                "e",           "hromb",     "eart",
                                "itis",        "ischemia"};
    // The seed is fixed and the C++ standard fixes the sequence of mt19937, so a failing round
    // comes back on every run.
    std::mt19937 random(20240601);
    for (int round = 0; round < 12000; ++round) {
        QString text;
        // One to nine pieces, so a text is never built from nothing.
        const int count = 1 + int(random() % 9);
        for (int i = 0; i < count; ++i) {
            QString piece = pieces.at(int(random() % pieces.size()));
            // About one piece in five is upper-cased. toUpper uses the full mapping, which turns ß
            // into SS, so the lengths of pieces vary as well.
            if (random() % 5 == 0) {
                piece = piece.toUpper();
            }
            text += piece;
        }
        // ASSERT stops at the first text that differs and prints it; later rounds would mostly
        // repeat the same fault.
        ASSERT_EQ(search_index::corSearchNormalize(text), search_reference::normalize(text))
            << text.toStdString();
        // The folding gets the text as stitched, capitals and combining dots included, so its own
        // lower-casing is tested too.
        ASSERT_EQ(drug_search::normalizeDrugSearchText(text), search_reference::fold(text))
            << text.toStdString();
        // The rewrite is compared alone on lowered text, which tells a wrong rewrite from a wrong
        // folding.
        const QString lowered = search_reference::lowerCase(text);
        ASSERT_EQ(search_index::corNormalize(lowered), search_reference::rewrite(lowered))
            << text.toStdString();
    }
}

// Long texts with rewrite words scattered through filler, some close together and some far
// apart, so that words are rewritten in separate stretches and near the cuts between them.
TEST(Normaliser, MatchesTheReferenceOnLongTexts) {
    // "fasciitishrombosis" and "myocardialitis" are here because a rewrite may form a new source
    // word at its edge, and that has to work far into a long text as well.
    const QStringList words = {"hemorrhage",
                               "fasciitis",
                               "heart failure",
                               "stroke",
                               "myocardialitis",
                               "fasciitishrombosis",
                               "herzrhythmusstörung",
                               "hemoraji",
                               "diabetes mellitus",
                               "kidney failure",
                               "İschemia",
                               "tiefe venenthrombose",
                               "schlaganfall"};
    const QStringList filler = {"a", "b ", " ", "xy", "doz ", "ğü", ".", "i\u0307", "t", "h"};
    std::mt19937 random(7);
    for (int round = 0; round < 1500; ++round) {
        QString text;
        const int count = 1 + int(random() % 12);
        for (int i = 0; i < count; ++i) {
            // One gap in four may run up to 149 filler pieces, the others up to 7. A gap of 0 puts
            // two words directly side by side, so both close and distant rewrites occur in one
            // text.
            const int gap = int(random() % 4) == 0 ? int(random() % 150) : int(random() % 8);
            for (int g = 0; g < gap; ++g) {
                text += filler.at(int(random() % filler.size()));
            }
            // The word follows its gap, so each text ends in a rewrite word and the handling of
            // the last stretch is tested in every round.
            text += words.at(int(random() % words.size()));
        }
        ASSERT_EQ(search_index::corSearchNormalize(text), search_reference::normalize(text))
            << text.toStdString();
    }
}

} // namespace

} // namespace core_search_search_text_test
