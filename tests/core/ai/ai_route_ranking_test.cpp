// The local side of the triage: question tokens, the points of one candidate, the ranking of a
// catalog, the per-catalog cache, and the merge with the endpoint's matches.

#include "core/data/search_index.h"
#include "core/services/ai_route_ranking.h"
#include "support/ai_route_fixture.h"

#include <gtest/gtest.h>

namespace core_ai_ai_route_ranking_test {

namespace {

using ai_route_fixture::flowchart;

// Skipping empty parts makes "" an empty list instead of a list with one empty string, so rows
// that expect no tokens can write "".
QStringList words(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Keeps the order of the matches, so comparing the result with a list checks the ranking as well
// as the members.
QStringList ids(const QList<AiRouteMatch>& matches) {
    QStringList out;
    for (const AiRouteMatch& match : matches) {
        out << match.id;
    }
    return out;
}

} // namespace

// Each row runs the whole token path: folding to search form, dropping single characters and stop
// words, stripping suffixes in Turkish, and removing repeats. The search form may also replace
// words, as "Heart failure" becomes "kalp yetmezligi" even in English. The expected tokens are
// therefore written in folded form and in the order of the question. In "x ray xray" only the
// single "x" goes.
TEST(AiRouteTokens, MeaningfulTokens) {
    struct Row {
        const char* text;
        const char* lang;
        const char* tokens; // blank-separated
    };
    const Row rows[] = {
        {"Patient with chest pain", "en", "chest pain"},
        {"Hasta geldi, göğüs ağrısı var", "tr", "gogus agrisi"},
        {"the and with for patient has", "en", ""},
        {"der die das und mit ein eine", "de", ""},
        {"a b c d", "en", ""},
        {"x ray xray", "en", "ray xray"},
        {"pain PAIN Pain pain", "en", "pain"},
        {"Heart failure", "en", "kalp yetmezligi"},
        {"İSKEMİ", "de", "iskemi"},
        // Turkish suffixes only in Turkish.
        {"kalpte", "tr", "kalp"},
        {"kalpte", "en", "kalpte"},
        {"kalpte", "de", "kalpte"},
        {"evde", "tr", "evde"},
        {"hastanede", "tr", "hastane"},
        {"böbreklerinde", "tr", "bobrek"},
        // "lerde" would leave 2 characters: passed over, and "de" applies instead.
        {"evlerde", "tr", "evler"},
        // The stem is a stop word once the suffix is gone.
        {"icinde", "tr", ""},
        {"icinde", "en", "icinde"},
        // Repeats after stripping count once.
        {"kalpte kalpten kalp", "tr", "kalp"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(
            ai_route::meaningfulTokens(QString::fromUtf8(row.text), QString::fromLatin1(row.lang)),
            words(row.tokens))
            << row.text << " / " << row.lang;
    }
}

// Tests the suffix step alone, without stop words or folding, so the tokens are given already
// folded. At least 3 characters must remain: "dizden" loses "den" and leaves "diz", while "evde"
// would leave "ev" and stays whole. Longer endings go in one piece, as "akcigerlerindeki" gives
// "akciger".
TEST(AiRouteTokens, TurkishLocativeSuffixes) {
    struct Row {
        const char* token;
        const char* stripped;
    };
    const Row rows[] = {
        {"kalpte", "kalp"},
        {"evde", "evde"},
        {"hastanede", "hastane"},
        {"akcigerlerindeki", "akciger"},
        {"damarlarindaki", "damar"},
        {"ayaklarda", "ayak"},
        {"bacakta", "bacak"},
        {"karindan", "karin"},
        {"dizden", "diz"},
        {"odada", "oda"},
        {"ta", "ta"},
        {"kalp", "kalp"},
        // Only one suffix goes.
        {"evlerdeki", "evlerdeki"}, // no row ends it: "lerdeki" is not a suffix
        {"kollarindaki", "kol"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ai_route::stripTurkishLocative(QString::fromLatin1(row.token)),
                  QString::fromLatin1(row.stripped))
            << row.token;
    }
}

// A phrase must appear as neighbouring words in the same order: "acute pain" is not in "acute
// chest pain", because "chest" stands between. An empty phrase is contained in nothing, not even
// in an empty list. The last row finds the phrase although the text opens with the phrase's second
// word.
TEST(AiRouteTokens, ContainsPhrase) {
    struct Row {
        const char* a;
        const char* b;
        bool contains;
    };
    const Row rows[] = {
        {"acute chest pain", "chest pain", true},
        {"acute chest pain", "acute chest pain", true},
        {"acute chest pain", "acute pain", false},
        {"chest pain", "acute chest pain", false},
        {"chest pain", "", false},
        {"", "", false},
        {"pain chest pain", "chest pain", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ai_route::containsPhrase(words(row.a), words(row.b)), row.contains)
            << row.a << " / " << row.b;
    }
}

// The text of a row spells out the points that make up its score, so a changed weight shows which
// rows need a new sum. The share of matched question tokens matters too: one of three gives 0,
// while one of two gives 35+30+20 = 85 and two of three give 120+65+60+20 = 265.
TEST(AiRouteScoring, PointSums) {
    struct Row {
        const char* what;
        const char* title;
        const char* subtitle;
        QString blob; // already in search form
        QStringList phrases;
        const char* question;
        const char* lang;
        int score;
    };
    // The scorer expects the search text in normalised form, so the row's text goes through the
    // same normaliser first. A raw string here might not meet the folded tokens of the question.
    const QString hemorrhageBlob = search_index::corSearchNormalize(u"Hemoraji ve şok");
    const Row rows[] = {
        {"whole title and title phrase: 240+180+35+30+80+100",
         "Wells",
         "",
         "",
         {"Wells"},
         "wells",
         "en",
         665},
        {"the same, also in subtitle and search text: +12 +3",
         "Wells",
         "Wells criteria",
         "wells dvt",
         {"Wells"},
         "wells",
         "en",
         680},
        {"three tokens, one matched: nothing counts",
         "Rash",
         "",
         "",
         {"Rash"},
         "rash fever cough",
         "en",
         0},
        {"two tokens, one matched: 35+30+20",
         "Chest pain",
         "",
         "",
         {"Chest pain"},
         "chest fever",
         "en",
         85},
        {"title holds the question: 120+120+(35+25)*2+80+100",
         "Acute chest pain",
         "",
         "",
         {"Acute chest pain"},
         "chest pain",
         "en",
         540},
        {"question holds a phrase: 120+65+60+20",
         "Chest pain",
         "",
         "",
         {"Chest pain"},
         "severe chest pain",
         "en",
         265},
        {"a one-token phrase inside the question gives no phrase points",
         "Sepsis",
         "",
         "",
         {"Sepsis"},
         "sepsis shock",
         "en",
         85},
        {"subtitle and search text only: 12+3+80",
         "Dose",
         "Renal dose",
         "renal dose adjust",
         {},
         "renal",
         "en",
         95},
        {"a keyword phrase equal to the question: 120+180+35+25+80+100",
         "Wells Score — DVT",
         "",
         "",
         {"Wells Score — DVT", "dvt", "deep vein thrombosis"},
         "DVT",
         "en",
         540},
        {"Turkish locative stripped: 120+120+65+80+100",
         "Kalp yetmezliği",
         "",
         "",
         {"Kalp yetmezliği"},
         "kalpte",
         "tr",
         485},
        {"no stripping in English: nothing matches",
         "Kalp yetmezliği",
         "",
         "",
         {"Kalp yetmezliği"},
         "kalpte",
         "en",
         0},
        {"a word of the search text meets the same word of the question: 3+80",
         "Şok",
         "",
         hemorrhageBlob,
         {},
         "hemoraji",
         "tr",
         83},
    };
    for (const Row& row : rows) {
        const QString lang = QString::fromLatin1(row.lang);
        // Candidate and question are tokenised in the same language. The Turkish row depends on
        // it: "kalpte" meets "kalp" in the title only after its suffix is stripped, which does not
        // happen in English.
        const ai_route::ScoringTokens candidate =
            ai_route::scoringTokens(QString::fromUtf8(row.title), QString::fromUtf8(row.subtitle),
                                    row.blob, row.phrases, lang);
        const QStringList query = ai_route::meaningfulTokens(QString::fromUtf8(row.question), lang);
        // The last argument is the question as one string, joined from the same tokens, so that
        // whole-phrase and single-token points are judged on the same words.
        EXPECT_EQ(ai_route::localScore(candidate, query, query.join(QLatin1Char(' '))), row.score)
            << row.what;
    }
}

// 85 / 400 gives 0.2125, and 665 / 400 is cut down to 1. The value 0.6 is compared exactly, since
// a result a hair below it would keep a match of 240 points out of the merge.
TEST(AiRouteScoring, ConfidenceIsScoreOver400Clamped) {
    EXPECT_DOUBLE_EQ(ai_route::confidenceOfScore(665), 1.0);
    EXPECT_DOUBLE_EQ(ai_route::confidenceOfScore(400), 1.0);
    EXPECT_EQ(ai_route::confidenceOfScore(240), 0.6); // exactly the merge threshold
    EXPECT_DOUBLE_EQ(ai_route::confidenceOfScore(85), 0.2125);
    EXPECT_DOUBLE_EQ(ai_route::confidenceOfScore(0), 0.0);
}

TEST(AiRouteRanking, BuiltInCalculatorByItsTitle) {
    const auto catalog = std::make_shared<const ContentCatalog>(ContentCatalog::bundled());
    const QList<AiRouteMatch> matches = ai_route::localFallback(
        std::nullopt, catalog, QStringLiteral("en"), QStringLiteral("HEART score"));
    // Stops the test here when nothing is found, because first() must not be called on an empty
    // list.
    ASSERT_FALSE(matches.isEmpty());
    const AiRouteMatch expected{QStringLiteral("heart"), AiMatchType::calculator,
                                QStringLiteral("HEART Score"), QStringLiteral("/calc/heart"), 1.0};
    EXPECT_EQ(matches.first(), expected);
    EXPECT_LE(matches.size(), ai_route::maxLocalMatches);
    // Confidence may stay equal from one match to the next but must not rise.
    for (qsizetype i = 1; i < matches.size(); ++i) {
        EXPECT_LE(matches[i].confidence, matches[i - 1].confidence);
    }
}

// The same entry is found in either language and comes back with the title of the language asked
// for, while its id stays the same. A confidence of at least 0.6 means that the best match has 240
// points or more, enough to take part in the merge.
TEST(AiRouteRanking, TranslatedTitlesAndRoutesOfContent) {
    const auto catalog = ai_route_fixture::triageCatalog();
    struct Row {
        const char* question;
        const char* lang;
        const char* id;
        const char* title;
    };
    const Row rows[] = {
        {"Pulmonary embolism", "en", "cv_pe", "Pulmonary Embolism"},
        {"pulmoner emboli", "tr", "cv_pe", "Pulmoner Emboli"},
        {"syncope", "en", "w_syncope", "Syncope"},
        {"senkop", "tr", "w_syncope", "Senkop"},
        {"febrile patient", "en", "id_fever", "Febrile patient"},
    };
    for (const Row& row : rows) {
        const QList<AiRouteMatch> matches = ai_route::localFallback(
            std::nullopt, catalog, QString::fromLatin1(row.lang), QString::fromUtf8(row.question));
        ASSERT_FALSE(matches.isEmpty()) << row.question;
        const AiRouteMatch& best = matches.first();
        EXPECT_EQ(best.id, QString::fromLatin1(row.id)) << row.question;
        EXPECT_EQ(best.title, QString::fromUtf8(row.title)) << row.question;
        // The route is derived from the type and id of the match itself, so a wrong type shows up
        // here without a column of its own.
        EXPECT_EQ(best.route, ai_match_type::routePrefix(best.type) + best.id);
        EXPECT_GE(best.confidence, 0.6) << row.question;
    }
}

TEST(AiRouteRanking, TiesByIdAndAtMostFive) {
    QList<ClinicalFlowchart> flowcharts;
    // Equal titles give equal scores, and the ids are added out of order so that insertion order
    // cannot pass for sorting. Of the seven, f5 and f7 come last by id and fall off the list of
    // five.
    for (const char* id : {"f7", "b_y", "f3", "a_x", "f5", "f1", "f2"}) {
        flowcharts << flowchart(QString::fromLatin1(id), QStringLiteral("Senkop"));
    }
    const auto catalog = ai_route_fixture::catalog(flowcharts, {});
    const QList<AiRouteMatch> matches =
        ai_route::localFallback(AiMatchTypeSet{AiMatchType::flowchart}, catalog,
                                QStringLiteral("tr"), QStringLiteral("senkop"));
    EXPECT_EQ(ids(matches), QStringList({"a_x", "b_y", "f1", "f2", "f3"}));
    for (const AiRouteMatch& match : matches) {
        EXPECT_EQ(match.confidence, matches.first().confidence);
    }
}

TEST(AiRouteRanking, OnlyAllowedKindsAndMeaningfulQuestions) {
    const auto catalog = ai_route_fixture::catalog(
        {flowchart(QStringLiteral("heart_flow"), QStringLiteral("HEART score pathway"))}, {});
    const QString question = QStringLiteral("heart score");
    const QList<AiRouteMatch> all =
        ai_route::localFallback(std::nullopt, catalog, QStringLiteral("en"), question);
    // The calculator turns up although the fixture was given just a flowchart, so an unrestricted
    // search covers both kinds.
    EXPECT_TRUE(ids(all).contains(QStringLiteral("heart")));
    EXPECT_TRUE(ids(all).contains(QStringLiteral("heart_flow")));

    const QList<AiRouteMatch> flowchartsOnly = ai_route::localFallback(
        AiMatchTypeSet{AiMatchType::flowchart}, catalog, QStringLiteral("en"), question);
    EXPECT_EQ(ids(flowchartsOnly), QStringList{QStringLiteral("heart_flow")});
    // An empty set allows no kind at all, unlike std::nullopt, which sets no restriction.
    EXPECT_TRUE(ai_route::localFallback(AiMatchTypeSet{}, catalog, QStringLiteral("en"), question)
                    .isEmpty());

    // These questions leave no tokens: nothing, blanks, stop words, or single letters. A question
    // without tokens must give no matches instead of matching everything.
    for (const char* blank : {"", "   ", "the patient with", "a b c"}) {
        EXPECT_TRUE(ai_route::localFallback(std::nullopt, catalog, QStringLiteral("en"),
                                            QString::fromLatin1(blank))
                        .isEmpty())
            << blank;
    }
    // A null catalog is a valid argument and gives an empty list.
    EXPECT_TRUE(
        ai_route::localFallback(std::nullopt, nullptr, QStringLiteral("en"), question).isEmpty());
}

TEST(AiRouteCache, BuiltOncePerCatalogAndMaskAndGoneWithTheCatalog) {
    auto catalog = ai_route_fixture::triageCatalog();
    // The count covers the whole process, so the checks below are relative to this value and do
    // not depend on what earlier tests left alive.
    const int before = ai_route::cachedCatalogCount();
    const auto routing = ai_route::routingFor(catalog);
    EXPECT_EQ(ai_route::routingFor(catalog), routing);
    EXPECT_EQ(ai_route::cachedCatalogCount(), before + 1);

    // Comparing the returned pointers shows whether an object was reused or built again. Mask 7
    // covers 85 entries and mask 1 covers 3, so each mask needs its own index.
    const auto index = routing->index(7);
    EXPECT_EQ(routing->index(7), index);
    EXPECT_NE(routing->index(1), index);
    EXPECT_EQ(index->size(), 80 + 3 + 2);
    EXPECT_EQ(routing->index(1)->size(), 3);
    // The scoring tokens depend on the language as well as the mask, so English and Turkish must
    // not share an entry.
    const auto tokens = routing->candidates(7, QStringLiteral("en"));
    EXPECT_EQ(routing->candidates(7, QStringLiteral("en")), tokens);
    EXPECT_NE(routing->candidates(7, QStringLiteral("tr")), tokens);

    // An equal catalog in another object has its own entry.
    const auto other = ai_route_fixture::triageCatalog();
    EXPECT_NE(ai_route::routingFor(other), routing);

    // The cache keeps no catalog alive.
    const std::weak_ptr<const ContentCatalog> watched = catalog;
    catalog.reset();
    // The routing, index and tokens are still in scope, so expiry here proves that none of them
    // holds the catalog either.
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(ai_route::cachedCatalogCount(), before + 1); // `other` is still there
}

TEST(AiRouteMerge, RemoteAndLocal) {
    // Builds title and route from the id and type, so two matches made with the same arguments are
    // equal in every field.
    const auto m = [](const char* id, AiMatchType type, double confidence) {
        return AiRouteMatch{QString::fromLatin1(id), type, QString::fromLatin1(id),
                            ai_match_type::routePrefix(type) + QString::fromLatin1(id), confidence};
    };
    constexpr auto F = AiMatchType::flowchart;
    constexpr auto W = AiMatchType::wizard;
    constexpr auto C = AiMatchType::calculator;
    struct Row {
        const char* what;
        QList<AiRouteMatch> remote;
        QList<AiRouteMatch> local;
        QList<AiRouteMatch> merged;
    };
    // Local matches need 0.6 to count. In the first row c1 with 0.7 leads even though w1 has 0.9:
    // the best local match goes first, whatever the endpoint's confidence. In the second row w1 is
    // on both sides, so the endpoint's version with 0.9 leads, and c1 with 0.61 follows after the
    // endpoint's list. In the last row one leader and five endpoint matches fill the six places,
    // so l2 and l3 drop out despite their high confidence.
    const Row rows[] = {
        {"a strong local match leads; duplicates and weak local matches stay out",
         {m("w1", W, 0.9), m("f1", F, 0.5)},
         {m("c1", C, 0.7), m("w1", W, 0.65), m("f2", F, 0.3)},
         {m("c1", C, 0.7), m("w1", W, 0.9), m("f1", F, 0.5)}},
        {"the endpoint's match of the same key takes the lead",
         {m("w1", W, 0.9), m("f1", F, 0.5)},
         {m("w1", W, 0.65), m("c1", C, 0.61)},
         {m("w1", W, 0.9), m("f1", F, 0.5), m("c1", C, 0.61)}},
        {"no local match reaches 0.6: the endpoint's list alone",
         {m("f1", F, 0.2)},
         {m("c1", C, 0.59), m("c2", C, 0.3)},
         {m("f1", F, 0.2)}},
        {"the same id of another kind is another match",
         {m("x", F, 0.8)},
         {m("x", C, 0.9)},
         {m("x", C, 0.9), m("x", F, 0.8)}},
        {"at most six",
         {m("r1", F, 0.9), m("r2", F, 0.9), m("r3", F, 0.9), m("r4", F, 0.9), m("r5", F, 0.9)},
         {m("l1", C, 1.0), m("l2", C, 0.9), m("l3", C, 0.8)},
         {m("l1", C, 1.0), m("r1", F, 0.9), m("r2", F, 0.9), m("r3", F, 0.9), m("r4", F, 0.9),
          m("r5", F, 0.9)}},
    };
    for (const Row& row : rows) {
        // List equality also checks the order, which is the main result of the merge.
        EXPECT_EQ(ai_route::mergeRemoteAndLocal(row.remote, row.local), row.merged) << row.what;
    }
}

} // namespace core_ai_ai_route_ranking_test
