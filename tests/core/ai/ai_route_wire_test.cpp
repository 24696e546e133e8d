// The routing endpoint's wire format: the credential check, the address, the headers, the
// candidate list and body byte for byte, and the strict reading of an answer.

#include "core/data/l10n/i18n.h"
#include "core/models/ai_client_credential.h"
#include "core/services/ai_route_wire.h"
#include "core/services/canonical_json.h"
#include "support/ai_route_fixture.h"

#include <gtest/gtest.h>

namespace core_ai_ai_route_wire_test {

namespace {

using Json = nlohmann::ordered_json;

// Both constants are in the exact form the check accepts: 15 characters of lower-case letters and
// digits for the id, 48 letters and digits for the secret. The rows below cut, extend or alter
// them to get near misses, so a change here must keep those lengths.
const QString validId = QStringLiteral("corvell0client1");
const QString validSecret = QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKL");

// Comparing encoded text rather than JSON values makes key order, number form and the lack of
// white space part of the expectation, and a failure prints both strings readably.
std::string text(const Json& value) {
    return canonical_json::compactJsonEncode(value).toStdString();
}

} // namespace

// Both halves must be present and well formed for tryParse to return a credential. Blanks around
// either half are dropped first, while a blank inside is refused.
TEST(AiRouteCredential, OnlyTheCheckedForm) {
    // The near misses use left(14) and left(47), which are one short only while these lengths
    // hold. If a constant changed, those rows would no longer test the length limit, so the test
    // stops here first.
    ASSERT_EQ(validId.size(), 15);
    ASSERT_EQ(validSecret.size(), 48);
    struct Row {
        std::optional<QString> id;
        std::optional<QString> secret;
        bool valid;
    };
    // A bad character is tested at the right length, so that the length check cannot be what
    // refuses it: left(47) plus '-' is 48 characters again, and so is left(20) plus a blank plus
    // mid(21). The dotless i is a single QString character, so that id still counts 15 and fails
    // only because it is not a plain ASCII letter.
    const Row rows[] = {
        {validId, validSecret, true},
        {QStringLiteral("  ") + validId + QStringLiteral("\n"), QStringLiteral(" ") + validSecret,
         true},
        {std::nullopt, validSecret, false},
        {validId, std::nullopt, false},
        {QString(), QString(), false},
        {validId.left(14), validSecret, false},
        {validId + QLatin1Char('x'), validSecret, false},
        {QStringLiteral("Corvell0client1"), validSecret, false}, // upper case in the id
        {QStringLiteral("corvell-client1"), validSecret, false},
        {QStringLiteral("corvell0clıent1"), validSecret, false}, // dotless i
        {validId, validSecret.left(47), false},
        {validId, validSecret + QLatin1Char('A'), false},
        {validId, validSecret.left(47) + QLatin1Char('-'), false},
        {validId, validSecret.left(20) + QLatin1Char(' ') + validSecret.mid(21), false},
    };
    for (const Row& row : rows) {
        const auto credential = AiClientCredential::tryParse(row.id, row.secret);
        EXPECT_EQ(credential.has_value(), row.valid)
            << row.id.value_or(QStringLiteral("<none>")).toStdString();
        // The padded row also reaches these checks, which shows that the credential keeps the
        // trimmed values and not the text it was given.
        if (credential) {
            EXPECT_EQ(credential->clientId(), validId);
            EXPECT_EQ(credential->clientSecret(), validSecret);
        }
    }
}

// The base and the path are trimmed and joined with exactly one slash, however many end the base
// and whether or not the path begins with one. The result is either a complete https address or
// none.
TEST(AiRouteWire, Endpoint) {
    struct Row {
        const char* base;
        const char* path;
        const char* endpoint; // nullptr: no request
    };
    // Refused are a scheme other than https, user information with or without a password, a query,
    // a fragment, a missing scheme or host, and a blank path. The "/?" row shows that a question
    // mark with nothing after it already counts as a query.
    const Row rows[] = {
        {"https://api.example.org", "/api/ai/route", "https://api.example.org/api/ai/route"},
        {"https://api.example.org/", "api/ai/route", "https://api.example.org/api/ai/route"},
        {"https://api.example.org/base///", "/api/ai/route",
         "https://api.example.org/base/api/ai/route"},
        {"https://127.0.0.1:8443/pb", "/api/ai/route", "https://127.0.0.1:8443/pb/api/ai/route"},
        {"  https://api.example.org  ", " /api/ai/route ", "https://api.example.org/api/ai/route"},
        {"http://api.example.org", "/api/ai/route", nullptr},
        {"https://user:pw@api.example.org", "/api/ai/route", nullptr},
        {"https://user@api.example.org", "/api/ai/route", nullptr},
        {"https://api.example.org?x=1", "/api/ai/route", nullptr},
        {"https://api.example.org/?", "/api/ai/route", nullptr},
        {"https://api.example.org#top", "/api/ai/route", nullptr},
        {"/api", "/api/ai/route", nullptr},
        {"api.example.org", "/api/ai/route", nullptr},
        {"https://", "/api/ai/route", nullptr},
        {"", "/api/ai/route", nullptr},
        {"https://api.example.org", "  ", nullptr},
    };
    for (const Row& row : rows) {
        const std::optional<QUrl> endpoint =
            ai_route::routeEndpoint(QString::fromLatin1(row.base), QString::fromLatin1(row.path));
        // A refused row has no address to compare, so the loop moves on before the dereference
        // below.
        if (!row.endpoint) {
            EXPECT_FALSE(endpoint.has_value()) << row.base;
            continue;
        }
        ASSERT_TRUE(endpoint.has_value()) << row.base;
        // The fully encoded form is compared because it would show a character that had been
        // percent-escaped on the way, which a prettier display form could hide.
        EXPECT_EQ(endpoint->toString(QUrl::FullyEncoded), QString::fromLatin1(row.endpoint))
            << row.base;
    }
}

TEST(AiRouteWire, HeadersInOrder) {
    const auto credential = AiClientCredential::tryParse(validId, validSecret);
    // The header call below dereferences the credential, so a failed parse has to end the test
    // here.
    ASSERT_TRUE(credential);
    // The conversion to Latin-1 loses nothing, because an accepted id and secret hold only ASCII
    // letters and digits.
    const ai_route::HeaderList expected = {
        {"Content-Type", "application/json"},
        {"X-AI-Client-Id", validId.toLatin1()},
        {"X-AI-Client-Secret", validSecret.toLatin1()},
    };
    EXPECT_EQ(ai_route::requestHeaders(*credential), expected);
}

// The allowed set chooses which kinds are listed, and the language chooses the titles, subtitles
// and keywords. The order of the kinds and of the keys within an item stays fixed.
TEST(AiRouteWire, CandidatesInKeyOrder) {
    const auto catalog = ai_route_fixture::triageCatalog();
    const AiMatchTypeSet content{AiMatchType::flowchart, AiMatchType::wizard};
    EXPECT_EQ(
        text(ai_route::buildCatalogIndex(catalog, QStringLiteral("en"), content)),
        R"([{"id":"cv_pe","type":"flowchart","title":"Pulmonary Embolism","category":"cardiovascular",)"
        R"("subtitle":"Suspected PE approach","keywords":["pulmoner emboli","PE","dispne"]},)"
        R"({"id":"cv_chest_pain","type":"flowchart","title":"Chest Pain","category":"cardiovascular",)"
        R"("subtitle":"Acute coronary syndrome differential","keywords":["göğüs ağrısı","chest pain"]},)"
        R"({"id":"id_fever","type":"flowchart","title":"Febrile patient","category":"infectious"},)"
        R"({"id":"w_syncope","type":"wizard","title":"Syncope","category":"ekg",)"
        R"("subtitle":"Cardiac or not?","keywords":["Cardiac or not?"]},)"
        R"({"id":"w_plain","type":"wizard","title":"Dizziness","category":"ekg"}])");
    // Turkish reads the inline texts; only wizards when only wizards are allowed.
    EXPECT_EQ(text(ai_route::buildCatalogIndex(catalog, QStringLiteral("tr"),
                                               AiMatchTypeSet{AiMatchType::wizard})),
              R"([{"id":"w_syncope","type":"wizard","title":"Senkop","category":"ekg",)"
              R"("subtitle":"Kardiyak mı?","keywords":["Kardiyak mı?"]},)"
              R"({"id":"w_plain","type":"wizard","title":"Baş dönmesi","category":"ekg"}])");

    // Calculators: every built-in one in registry order, its translated title, no subtitle.
    const Json calculators = ai_route::buildCatalogIndex(catalog, QStringLiteral("de"),
                                                         AiMatchTypeSet{AiMatchType::calculator});
    // The loop indexes the catalog with the positions of the JSON list, so both must have the same
    // length before it starts.
    ASSERT_EQ(calculators.size(), size_t(catalog->calculators().size()));
    for (size_t i = 0; i < calculators.size(); ++i) {
        const Calculator& calculator = *catalog->calculators().at(qsizetype(i));
        // A braced list of pairs that each begin with a string becomes a JSON object, and
        // ordered_json keeps the keys as written. Sorting them would put category first and break
        // the text comparison.
        Json expected = {
            {"id", calculator.id.toStdString()},
            {"type", "calculator"},
            {"title", i18n::calcTitle(calculator.id, QStringLiteral("de")).toStdString()},
            {"category", calculator.category.toStdString()}};
        // The key is added only when there are keywords, because the list omits it otherwise.
        // Adding it last also matches its place on the wire, after category.
        if (!calculator.keywords.isEmpty()) {
            expected["keywords"] = Json::array();
            for (const QString& keyword : calculator.keywords) {
                expected["keywords"].push_back(keyword.toStdString());
            }
        }
        EXPECT_EQ(text(calculators[i]), text(expected)) << calculator.id.toStdString();
    }

    // Every kind: flowcharts, then wizards, then calculators.
    const Json all = ai_route::buildCatalogIndex(catalog, QStringLiteral("en"), std::nullopt);
    // The fixture gives three flowcharts and two wizards, hence 5. Index 2 is then the last
    // flowchart, 4 the last wizard and 5 the first calculator, so these three positions fix the
    // borders between the kinds.
    ASSERT_EQ(all.size(), 5 + calculators.size());
    EXPECT_EQ(all[2]["id"], "id_fever");
    EXPECT_EQ(all[4]["id"], "w_plain");
    EXPECT_EQ(all[5]["type"], "calculator");
    // An empty set allows no kind and gives an empty list, whereas std::nullopt above sets no
    // limit. The two must not be treated alike.
    EXPECT_TRUE(
        ai_route::buildCatalogIndex(catalog, QStringLiteral("en"), AiMatchTypeSet{}).empty());
}

// The body holds query, lang and items in that order, and its items are the same list that
// buildCatalogIndex gives for the language and the allowed kinds.
TEST(AiRouteWire, BodyByteForByte) {
    const auto catalog = ai_route_fixture::triageCatalog();
    // The query passed in holds real quotes and a real line break. In the raw string on the
    // expected side, \" and \n are two characters each, which is how JSON must escape them, while
    // the Turkish letters stay plain UTF-8.
    EXPECT_EQ(
        ai_route::requestBody(QStringLiteral("Göğüs ağrısı \"akut\"\n2 gün"), QStringLiteral("tr"),
                              catalog, AiMatchTypeSet{AiMatchType::wizard}),
        QByteArray(R"({"query":"Göğüs ağrısı \"akut\"\n2 gün","lang":"tr","items":[)"
                   R"({"id":"w_syncope","type":"wizard","title":"Senkop","category":"ekg",)"
                   R"("subtitle":"Kardiyak mı?","keywords":["Kardiyak mı?"]},)"
                   R"({"id":"w_plain","type":"wizard","title":"Baş dönmesi","category":"ekg"}]})"));
    // With nothing allowed the items key is still sent, as an empty list.
    EXPECT_EQ(
        ai_route::requestBody(QStringLiteral("x"), QStringLiteral("en"), catalog, AiMatchTypeSet{}),
        QByteArray(R"({"query":"x","lang":"en","items":[]})"));
}

// An answer only selects catalog items by kind and id. The title comes from the catalog and the
// route is built here, so neither depends on what the answer says about them.
TEST(AiRouteWire, ReadingAnAnswer) {
    const auto catalog = ai_route_fixture::triageCatalog();
    struct Expected {
        const char* id;
        AiMatchType type;
        const char* title;
        double confidence;
    };
    struct Row {
        const char* what;
        const char* body;
        std::optional<AiMatchTypeSet> allowed;
        // The outer optional separates an answer that cannot be used from a readable one that
        // names nothing: std::nullopt for the first, an empty vector for the second.
        std::optional<std::vector<Expected>> matches; // none: the answer is unusable
    };
    constexpr auto F = AiMatchType::flowchart;
    constexpr auto W = AiMatchType::wizard;
    constexpr auto C = AiMatchType::calculator;
    // A type that is a number spoils the whole answer, but a null, missing or unknown type, or an
    // id that is not a text, costs only that element. Kind and id must fit together, so a wizard
    // called cv_pe is skipped. For a repeated item the first one counts: cv_pe keeps 0.4 and the
    // later 0.9 is dropped. Repeats do not use up the limit of five: of seven elements the second
    // is a repeat, the next four fill the list, and heart is left out.
    const Row rows[] = {
        {"not JSON", R"({"matches":[)", std::nullopt, std::nullopt},
        {"a list", R"([])", std::nullopt, std::nullopt},
        {"no matches", R"({"items":[]})", std::nullopt, std::nullopt},
        {"matches not a list", R"({"matches":{"id":"cv_pe"}})", std::nullopt, std::nullopt},
        {"a type that is not a text spoils the answer",
         R"({"matches":[{"type":"flowchart","id":"cv_pe"},{"type":1,"id":"w_syncope"}]})",
         std::nullopt, std::nullopt},
        {"an empty list", R"({"matches":[]})", std::nullopt, std::vector<Expected>{}},
        {"kinds, titles in the language, endpoint order kept",
         R"({"matches":[{"type":"wizard","id":"w_syncope","confidence":0.9},)"
         R"({"type":"calc","id":"heart","confidence":"0.75"},)"
         R"({"type":"flowchart","id":"cv_pe","confidence":1,"route":"https://evil.example"}],"x":1})",
         std::nullopt,
         std::vector<Expected>{{"w_syncope", W, "Syncope", 0.9},
                               {"heart", C, "HEART Score", 0.75},
                               {"cv_pe", F, "Pulmonary Embolism", 1.0}}},
        {"confidences clamped; unreadable and non-finite ones count 0",
         R"({"matches":[{"type":"flowchart","id":"cv_pe","confidence":1.7},)"
         R"({"type":"flowchart","id":"cv_chest_pain","confidence":-2},)"
         R"({"type":"flowchart","id":"id_fever","confidence":"high"},)"
         R"({"type":"wizard","id":"w_syncope","confidence":"NaN"},)"
         R"({"type":"wizard","id":"w_plain","confidence":"1e400"}]})",
         std::nullopt,
         std::vector<Expected>{{"cv_pe", F, "Pulmonary Embolism", 1.0},
                               {"cv_chest_pain", F, "Chest Pain", 0.0},
                               {"id_fever", F, "Febrile patient", 0.0},
                               {"w_syncope", W, "Syncope", 0.0},
                               {"w_plain", W, "Dizziness", 0.0}}},
        {"missing, true and list confidences count 0; a text with blanks reads",
         R"({"matches":[{"type":"flowchart","id":"cv_pe"},)"
         R"({"type":"flowchart","id":"cv_chest_pain","confidence":true},)"
         R"({"type":"flowchart","id":"id_fever","confidence":[0.5]},)"
         R"({"type":"wizard","id":"w_syncope","confidence":" 0.25 "}]})",
         std::nullopt,
         std::vector<Expected>{{"cv_pe", F, "Pulmonary Embolism", 0.0},
                               {"cv_chest_pain", F, "Chest Pain", 0.0},
                               {"id_fever", F, "Febrile patient", 0.0},
                               {"w_syncope", W, "Syncope", 0.25}}},
        {"unusable elements skipped one by one",
         R"({"matches":[7,"cv_pe",null,{"id":"cv_pe"},{"type":null,"id":"cv_pe"},)"
         R"({"type":"drug","id":"cv_pe"},{"type":"flowchart","id":5},)"
         R"({"type":"flowchart","id":"no_such_item"},{"type":"wizard","id":"cv_pe"},)"
         R"({"type":"Flowchart","id":"cv_pe"},{"type":"flowchart","id":"cv_pe","confidence":0.4},)"
         R"({"type":"flowchart","id":"cv_pe","confidence":0.9},)"
         R"({"type":"calculator","id":"cv_pe"}]})",
         std::nullopt, std::vector<Expected>{{"cv_pe", F, "Pulmonary Embolism", 0.4}}},
        {"only the first five usable elements",
         R"({"matches":[{"type":"flowchart","id":"cv_pe"},{"type":"flowchart","id":"cv_pe"},)"
         R"({"type":"flowchart","id":"cv_chest_pain"},{"type":"flowchart","id":"id_fever"},)"
         R"({"type":"wizard","id":"w_syncope"},{"type":"wizard","id":"w_plain"},)"
         R"({"type":"calc","id":"heart"}]})",
         std::nullopt,
         std::vector<Expected>{{"cv_pe", F, "Pulmonary Embolism", 0.0},
                               {"cv_chest_pain", F, "Chest Pain", 0.0},
                               {"id_fever", F, "Febrile patient", 0.0},
                               {"w_syncope", W, "Syncope", 0.0},
                               {"w_plain", W, "Dizziness", 0.0}}},
        {"kinds that are not allowed are skipped",
         R"({"matches":[{"type":"calc","id":"heart"},{"type":"wizard","id":"w_syncope"},)"
         R"({"type":"flowchart","id":"cv_pe","confidence":0.5}]})",
         AiMatchTypeSet{AiMatchType::flowchart},
         std::vector<Expected>{{"cv_pe", F, "Pulmonary Embolism", 0.5}}},
    };
    for (const Row& row : rows) {
        const auto read = ai_route::readRouteAnswer(QByteArray(row.body), row.allowed, catalog,
                                                    QStringLiteral("en"));
        // Both sides must agree on having a value, since the code below dereferences both after
        // testing only one.
        ASSERT_EQ(read.has_value(), row.matches.has_value()) << row.what;
        if (!read) {
            continue;
        }
        // Equal sizes are required first, as the loop runs over the expected matches and reads the
        // result at the same positions.
        ASSERT_EQ(read->size(), qsizetype(row.matches->size())) << row.what;
        for (size_t i = 0; i < row.matches->size(); ++i) {
            const Expected& expected = (*row.matches)[i];
            const AiRouteMatch& match = read->at(qsizetype(i));
            EXPECT_EQ(match.id, QString::fromLatin1(expected.id)) << row.what;
            EXPECT_EQ(match.type, expected.type) << row.what;
            EXPECT_EQ(match.title, QString::fromUtf8(expected.title)) << row.what;
            // One row sends a route of its own for cv_pe. The match must still carry the flowchart
            // prefix followed by its id.
            EXPECT_EQ(match.route, ai_match_type::routePrefix(expected.type) + match.id)
                << row.what;
            // Exact comparison of doubles works here: clamping gives exactly 0.0 or 1.0, and a
            // decimal such as 0.9 reads to the same double as the literal. A NaN that slipped
            // through would fail, since it equals nothing.
            EXPECT_EQ(match.confidence, expected.confidence) << row.what << " #" << i;
        }
    }
}

} // namespace core_ai_ai_route_wire_test
