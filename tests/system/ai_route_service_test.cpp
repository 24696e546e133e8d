// The AI route service against a real local HTTPS endpoint: the request it sends, the answers
// it takes, every way the remote path fails into the local ranking, and every setting that
// keeps the question on the machine.

#include "core/services/ai_route_wire.h"
#include "core/services/json_reader.h"
#include "support/ai_route_fixture.h"
#include "support/test_https_server.h"
#include "support/wait.h"
#include "system/services/ai_route_service.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace system_ai_route_service_test {

namespace {

using namespace std::chrono_literals;

// 15 lower-case letters and digits. The settings test below shortens it to 14 and puts it in
// capitals, and each change alone keeps the question local.
const QString testClientId = QStringLiteral("corvell0client1");
// 26 + 10 + 12 = 48 letters and digits; with one character less the service sends nothing.
const QString testClientSecret = QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKL");
const QString routePath = QStringLiteral("/api/ai/route");

// A credential source that finishes normally but has no credential to give, used for the last row
// of the settings test.
QCoro::Task<std::optional<AiCredentialTexts>> noCredential() {
    co_return std::nullopt;
}

// An answer naming a wizard and a flowchart of the triage catalog.
const QByteArray goodAnswer = R"({"matches":[{"type":"wizard","id":"w_syncope","confidence":0.9},)"
                              R"({"type":"flowchart","id":"cv_chest_pain","confidence":"0.5"}]})";

// Gives each test its own HTTPS server, a triage catalog and complete settings that point at that
// server. A test sets the server's answer, builds a service from the settings, changed or not, and
// asks through route. Where the remote path must fail, the result is compared with localOnly, and
// the server's request list shows whether anything was sent.
class AiRouteRemote : public testing::Test {
protected:
    RemoteConfigSettings settings() const {
        RemoteConfigSettings s;
        s.baseUrl = server.baseUrl().toString();
        s.aiRouteSwitch = QStringLiteral("on");
        s.aiClientId = testClientId;
        s.aiClientSecret = testClientSecret;
        s.extraCaCertificates = {testCaCertificate()};
        return s;
    }

    // The 20 s are a bound for the test, above what the service may take: with the longest limit
    // used here, 6 s, head and body together need at most 12 s.
    AiRouteResult route(const AiRouteService& service, const QString& question,
                        std::optional<AiMatchTypeSet> allowed = std::nullopt) {
        return waitFor(service.route(question, allowed, catalog, QStringLiteral("en")), 20000);
    }

    // The result expected when the remote path gives nothing: the service's own local ranking for
    // the same question and kinds, with the fallback flag set. Comparing with it checks the switch
    // to the local path, not the ranking itself.
    AiRouteResult localOnly(const QString& question,
                            std::optional<AiMatchTypeSet> allowed = std::nullopt) const {
        return {AiRouteService::localFallback(allowed, catalog, QStringLiteral("en"), question),
                true};
    }

    TestHttpsServer server;
    ai_route_fixture::ContentCatalogPtr catalog = ai_route_fixture::triageCatalog();
};

// Compares the matches and the flag separately, so a failure shows which of them differs; the text
// names the table row.
void expectSame(const AiRouteResult& actual, const AiRouteResult& expected, const char* what) {
    EXPECT_EQ(actual.matches, expected.matches) << what;
    EXPECT_EQ(actual.fallback, expected.fallback) << what;
}

// Gives the place of the first header with this name, ignoring case, or -1 if there is none.
// Places rather than values are needed to check the order of the headers.
qsizetype headerAt(const TestHttpRequest& request, const QByteArray& name) {
    for (qsizetype i = 0; i < request.headers.size(); ++i) {
        if (request.headers[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

TEST_F(AiRouteRemote, AGoodAnswerIsMergedWithTheLocalRanking) {
    server.route("POST", routePath, TestHttpResponse::json(goodAnswer));
    const AiRouteService service(settings(), 5s);
    const QString question = QStringLiteral("Pulmonary embolism");
    const QList<AiRouteMatch> local =
        AiRouteService::localFallback(std::nullopt, catalog, QStringLiteral("en"), question);
    // The merge checked below starts from this: the local ranking has its own leader, cv_pe, with
    // a confidence of at least 0.6.
    ASSERT_FALSE(local.isEmpty());
    ASSERT_EQ(local.first().id, QStringLiteral("cv_pe"));
    ASSERT_GE(local.first().confidence, 0.6);

    // The added blanks and line break must not reach the server: the body sent is compared below
    // with one built from the bare question.
    const AiRouteResult result = route(service, QStringLiteral("  ") + question + "\n");
    EXPECT_FALSE(result.fallback);
    ASSERT_GE(result.matches.size(), 3);
    // The local leader keeps the first place, although the endpoint did not name it; the remote
    // matches follow in falling confidence, 0.9 and then 0.5.
    EXPECT_EQ(result.matches[0], local.first());
    // The endpoint gives only type, id and confidence. The title and the path come from the
    // catalog.
    EXPECT_EQ(
        result.matches[1],
        (AiRouteMatch{QStringLiteral("w_syncope"), AiMatchType::wizard, QStringLiteral("Syncope"),
                      QStringLiteral("/assistants/wizard/w_syncope"), 0.9}));
    // The answer holds this confidence as the text "0.5", which is read as the number 0.5.
    EXPECT_EQ(result.matches[2], (AiRouteMatch{QStringLiteral("cv_chest_pain"),
                                               AiMatchType::flowchart, QStringLiteral("Chest Pain"),
                                               QStringLiteral("/flowcharts/cv_chest_pain"), 0.5}));

    // One POST with the trimmed question, the candidates and the headers in their order.
    ASSERT_EQ(server.requests().size(), 1);
    const TestHttpRequest& sent = server.requests().first();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, routePath);
    EXPECT_EQ(sent.body,
              ai_route::requestBody(question, QStringLiteral("en"), catalog, std::nullopt));
    const nlohmann::ordered_json body = json_reader::parse(sent.body);
    EXPECT_EQ(body["query"], question.toStdString());
    // Without a limit on kinds the candidates are all the calculators and five others, three of
    // which are flowcharts, as the test of allowed kinds shows.
    EXPECT_EQ(body["items"].size(), size_t(5 + catalog->calculators().size()));
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(sent.header("x-ai-client-id"), testClientId.toLatin1());
    EXPECT_EQ(sent.header("x-ai-client-secret"), testClientSecret.toLatin1());
    const qsizetype type = headerAt(sent, "content-type");
    const qsizetype id = headerAt(sent, "x-ai-client-id");
    const qsizetype secret = headerAt(sent, "x-ai-client-secret");
    // The check for zero or more matters for the first header only: a missing one gives -1, which
    // would pass as smaller than the next. A missing id or secret already fails the comparisons.
    EXPECT_TRUE(type >= 0 && type < id && id < secret) << type << " " << id << " " << secret;

    // A base address with a path of its own, the routing path without its "/".
    server.route("POST", QStringLiteral("/pb/api/ai/route"), TestHttpResponse::json(goodAnswer));
    RemoteConfigSettings nested = settings();
    // The base ends in a slash and the path starts without one; the two must join with exactly one
    // slash, and the base's own "/pb" must stay.
    nested.baseUrl = server.baseUrl().toString() + QStringLiteral("/pb/");
    nested.aiRoutePath = QStringLiteral("api/ai/route");
    EXPECT_FALSE(route(AiRouteService(nested, 5s), question).fallback);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().last().path, QStringLiteral("/pb/api/ai/route"));
}

TEST_F(AiRouteRemote, EveryRemoteFailureGivesTheLocalRanking) {
    // A good answer that comes after 4 s, twice the service's limit. If it were ever taken, its
    // matches and its cleared fallback flag would show in the comparison.
    const auto slowHead = [] {
        TestHttpResponse r = TestHttpResponse::json(goodAnswer);
        r.delayMs = 4000;
        return r;
    }();
    // The head arrives in time, but the body stops early and no resumption is set, so only the
    // limit on the body can end the request.
    const auto slowBody = [] {
        TestHttpResponse r = TestHttpResponse::json(goodAnswer);
        r.stallAfter = 10;
        return r;
    }();
    // One byte over the limit is enough. With a declared length the excess can be seen from the
    // head; without one it shows only while the body is being read, so both ways are tried.
    const auto oversize = [](bool declared) {
        TestHttpResponse r = TestHttpResponse::json(R"({"matches":[],"pad":")");
        r.generatedBodyBytes = AiRouteService::maxAnswerBytes + 1;
        r.declareLength = declared;
        return r;
    };
    const auto answer = [](const char* body, int status = 200) {
        return TestHttpResponse::json(QByteArray(body), status);
    };
    struct Row {
        const char* what;
        TestHttpResponse response;
        // The network layer sends a request again when the connection closes before any
        // answer; every other case is one request (a redirect is not followed).
        bool resent = false;
    };
    // Several rows carry the good answer, so that only the delay or the status can be the reason
    // for the fallback. In the row with a type that is not a text, the first match would be valid
    // by itself: one malformed entry rejects the whole answer, while an unknown id is merely left
    // out.
    const Row rows[] = {
        {"a head slower than the limit", slowHead},
        {"a body slower than the limit", slowBody},
        {"a body over 1 MiB, declared", oversize(true)},
        {"a body over 1 MiB, undeclared", oversize(false)},
        {"a redirect", TestHttpResponse::redirect(307, QStringLiteral("/api/ai/elsewhere"))},
        {"a server error", TestHttpResponse::json(goodAnswer, 500)},
        {"another success status", TestHttpResponse::json(goodAnswer, 201)},
        {"malformed JSON", answer(R"({"matches":[{"type":"wizard",)")},
        {"not an object", answer(R"([{"type":"wizard","id":"w_syncope"}])")},
        {"no matches list", answer(R"({"results":[]})")},
        {"an empty list", answer(R"({"matches":[]})")},
        {"only ids the catalog does not hold",
         answer(R"({"matches":[{"type":"flowchart","id":"cv_unknown","confidence":1}]})")},
        {"a type that is not a text",
         answer(R"({"matches":[{"type":"wizard","id":"w_syncope"},{"type":true,"id":"x"}]})")},
        {"a dropped connection", TestHttpResponse::dropped(), true},
    };
    // Followed, the redirect would have found a good answer.
    server.route("POST", QStringLiteral("/api/ai/elsewhere"), TestHttpResponse::json(goodAnswer));
    // A limit that a request reaches the server well within, even on a loaded machine (a TLS
    // handshake there can take far longer than the usual few milliseconds), and that the slow
    // head (4 s) and the stalled body still exceed.
    const AiRouteService service(settings(), 2000ms);
    const QString question = QStringLiteral("pulmonary embolism");
    const AiRouteResult expected = localOnly(question);
    // With an empty local ranking the comparison could not tell a real fallback from a result with
    // no matches.
    ASSERT_FALSE(expected.matches.isEmpty());
    for (const Row& row : rows) {
        server.route("POST", routePath, row.response);
        // Clears the requests of the row before, so the counts below belong to this row alone.
        server.clearRequests();
        QElapsedTimer clock;
        clock.start();
        expectSame(route(service, question), expected, row.what);
        // The limit shows in the slow head's good answer, which is never taken; the time is a
        // catch for a catastrophe only, five times the limit.
        EXPECT_LT(clock.elapsed(), 5 * 2000) << row.what;
        // Shows that the endpoint was really asked; a service that never sent anything would give
        // the same local result.
        ASSERT_FALSE(server.requests().isEmpty()) << row.what;
        if (!row.resent) {
            EXPECT_EQ(server.requests().size(), 1) << row.what;
        }
        // For the redirect this shows, together with the count of one, that the new address was
        // not visited.
        EXPECT_EQ(server.requests().first().path, routePath) << row.what;
    }
}

TEST_F(AiRouteRemote, HeadAndBodyHaveOneLimitEach) {
    // The head comes after 3.5 s and the body 3.5 s later: each within the 6 s limit, the
    // whole beyond it. Each part is in time by 2.5 s, far more than a request takes on a
    // loaded machine.
    TestHttpResponse slowButInTime = TestHttpResponse::json(goodAnswer);
    slowButInTime.delayMs = 3500;
    // The body starts, stops after this part and goes on only after the pause below, so the second
    // wait falls within the body and not the head.
    slowButInTime.stallAfter = 12;
    slowButInTime.resumeAfterMs = 3500;
    server.route("POST", routePath, slowButInTime);
    const AiRouteService service(settings(), 6000ms);
    QElapsedTimer clock;
    clock.start();
    const AiRouteResult result = route(service, QStringLiteral("syncope"));
    // 3500 + 3500 = 7000 ms: both pauses took place, and the whole ran past the 6000 ms that one
    // shared limit would have allowed.
    EXPECT_GE(clock.elapsed(), 7000);
    EXPECT_FALSE(result.fallback);
    ASSERT_FALSE(result.matches.isEmpty());
    EXPECT_EQ(result.matches.first().id, QStringLiteral("w_syncope"));
}

TEST_F(AiRouteRemote, AnAnswerOfExactlyOneMebibyteIsRead) {
    QByteArray body = R"({"matches":[{"type":"wizard","id":"w_syncope","confidence":0.9}],"pad":")";
    const QByteArray end = "\"}";
    // Fills the pad so that the whole body has the exact limit. The start is 72 bytes and the end
    // 2, so with 1048576 bytes allowed the pad gets 1048502. The body's size is read before
    // anything is appended.
    body += QByteArray(AiRouteService::maxAnswerBytes - body.size() - end.size(), 'x') + end;
    ASSERT_EQ(body.size(), AiRouteService::maxAnswerBytes);
    server.route("POST", routePath, TestHttpResponse::json(body));
    // The cleared fallback flag shows that the body was accepted; together with the row one byte
    // over the limit, this fixes the limit as inclusive.
    const AiRouteResult result = route(AiRouteService(settings(), 5s), QStringLiteral("fainting"));
    EXPECT_FALSE(result.fallback);
    ASSERT_EQ(result.matches.size(), 1);
    EXPECT_EQ(result.matches.first().id, QStringLiteral("w_syncope"));
}

TEST_F(AiRouteRemote, OnlyVerifiedServersAreAsked) {
    server.route("POST", routePath, TestHttpResponse::json(goodAnswer));
    RemoteConfigSettings untrusted = settings();
    untrusted.extraCaCertificates.clear(); // the test authority is not trusted
    const QString question = QStringLiteral("syncope");
    expectSame(route(AiRouteService(untrusted, 5s), question), localOnly(question),
               "an unverified certificate");
    // The TLS handshake fails before any HTTP is sent, so neither the question nor the credential
    // leaves the client.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AiRouteRemote, AllowedKindsNarrowTheRequestAndTheAnswer) {
    server.route(
        "POST", routePath,
        TestHttpResponse::json(R"({"matches":[{"type":"calc","id":"heart","confidence":1},)"
                               R"({"type":"wizard","id":"w_syncope","confidence":1},)"
                               R"({"type":"flowchart","id":"cv_pe","confidence":0.3}]})"));
    // The answer's calculator and wizard have confidence 1 and the flowchart only 0.3. The
    // flowchart alone may remain, since the kind decides before the confidence does.
    const AiMatchTypeSet flowcharts{AiMatchType::flowchart};
    const AiRouteResult result =
        route(AiRouteService(settings(), 5s), QStringLiteral("heart score"), flowcharts);
    EXPECT_FALSE(result.fallback);
    // A single match also means that the local ranking, which is merged in, added nothing of
    // another kind.
    ASSERT_EQ(result.matches.size(), 1);
    EXPECT_EQ(result.matches.first().id, QStringLiteral("cv_pe"));
    ASSERT_EQ(server.requests().size(), 1);
    const nlohmann::ordered_json items =
        json_reader::parse(server.requests().first().body)["items"];
    // The same limit applies to the candidates sent: three flowcharts, without the wizard or the
    // calculators.
    ASSERT_EQ(items.size(), 3u);
    for (const auto& item : items) {
        EXPECT_EQ(item["type"], "flowchart");
    }
}

TEST_F(AiRouteRemote, NothingIsSentWithoutEverySetting) {
    server.route("POST", routePath, TestHttpResponse::json(goodAnswer));
    // Starts from the complete settings each time and applies one change, so a row that stays
    // local does so because of that change alone.
    const auto with = [this](auto change) {
        RemoteConfigSettings s = settings();
        change(s);
        return s;
    };
    struct Row {
        const char* what;
        RemoteConfigSettings settings;
        AiCredentialSource credentials;
    };
    // Blank text counts as missing for the switch and the path. The secret with a symbol has one
    // character replaced, so its length stays 48 and only the character can be the reason. The
    // last row keeps the settings complete and changes the credential source instead.
    const Row rows[] = {
        {"routing switched off",
         with([](auto& s) { s.aiRouteSwitch = QStringLiteral(" \t"); }),
         {}},
        {"no base address", with([](auto& s) { s.baseUrl.clear(); }), {}},
        {"no routing path", with([](auto& s) { s.aiRoutePath = QStringLiteral("  "); }), {}},
        {"an http base address",
         with([this](auto& s) {
             // Only the scheme changes; host and port still point at the test server, so a request
             // sent in spite of it would go to the right place.
             s.baseUrl.replace(QStringLiteral("https:"), QStringLiteral("http:"));
         }),
         {}},
        {"a base address with a query",
         with([](auto& s) { s.baseUrl += QStringLiteral("/?tenant=1"); }),
         {}},
        {"a base address with a fragment",
         with([](auto& s) { s.baseUrl += QStringLiteral("#x"); }),
         {}},
        {"a base address with user information",
         with([](auto& s) {
             s.baseUrl.replace(QStringLiteral("https://"), QStringLiteral("https://user:pw@"));
         }),
         {}},
        {"no credential",
         with([](auto& s) {
             s.aiClientId.clear();
             s.aiClientSecret.clear();
         }),
         {}},
        {"a client id of 14 characters", with([](auto& s) { s.aiClientId.chop(1); }), {}},
        {"a client id in capitals",
         with([](auto& s) { s.aiClientId = s.aiClientId.toUpper(); }),
         {}},
        {"a secret of 47 characters", with([](auto& s) { s.aiClientSecret.chop(1); }), {}},
        {"a secret with a symbol",
         with([](auto& s) { s.aiClientSecret[5] = QLatin1Char('+'); }),
         {}},
        {"a credential source that yields nothing", settings(),
         [] {
             // The lambda is no coroutine itself: it passes on the task that the free function
             // makes.
             return noCredential();
         }},
    };
    const QString question = QStringLiteral("pulmonary embolism");
    for (const Row& row : rows) {
        const AiRouteService service(row.settings, 5s, {}, row.credentials);
        expectSame(route(service, question), localOnly(question), row.what);
    }
    // One check for the whole table: the server offers a good answer throughout, and no row may
    // have asked for it.
    EXPECT_TRUE(server.requests().isEmpty());

    // A blank question is no question: no matches, and not a fallback either.
    const AiRouteService configured(settings(), 5s);
    // The settings are complete here, so it is the blank question alone that keeps the service
    // from sending.
    expectSame(route(configured, QStringLiteral("  \n ")), AiRouteResult{{}, false}, "blank");
    EXPECT_TRUE(server.requests().isEmpty());

    // Stop words only, routing off: nothing local, nothing sent, the fallback flag set.
    const AiRouteService off(with([](auto& s) { s.aiRouteSwitch.clear(); }), 5s);
    expectSame(route(off, QStringLiteral("the patient with")), AiRouteResult{{}, true},
               "stop words");
    EXPECT_TRUE(server.requests().isEmpty());
}

// Needs no server: it checks the values built into the program, then the rule for being
// configured, then a real question through the application's own service.
TEST(AiRouteBuildSettings, DefaultsKeepTriageLocal) {
    const RemoteConfigSettings& build = RemoteConfigSettings::fromBuild();
    EXPECT_EQ(build.aiRoutePath, QStringLiteral("/api/ai/route"));
    EXPECT_TRUE(build.baseUrl.startsWith(QStringLiteral("https://")));
    // The address and the path are filled in by default, so it is the empty switch that leaves
    // routing unconfigured.
    EXPECT_TRUE(build.aiRouteSwitch.isEmpty());
    EXPECT_TRUE(build.aiClientId.isEmpty());
    EXPECT_TRUE(build.aiClientSecret.isEmpty());
    EXPECT_FALSE(build.isAiRouteConfigured());

    struct Row {
        const char* base;
        const char* path;
        const char* routeSwitch;
        bool configured;
    };
    // The first row has no client id or secret and still counts as configured: this check looks at
    // address, path and switch, while a missing credential is caught when a question is asked.
    // Each other row blanks one of the three, and white space counts as blank.
    const Row rows[] = {
        {"https://api.example.org", "/api/ai/route", "on", true},
        {"https://api.example.org", "/api/ai/route", "", false},
        {"https://api.example.org", "/api/ai/route", " \n", false},
        {" ", "/api/ai/route", "on", false},
        {"https://api.example.org", "", "on", false},
    };
    for (const Row& row : rows) {
        RemoteConfigSettings s;
        s.baseUrl = QString::fromLatin1(row.base);
        s.aiRoutePath = QString::fromLatin1(row.path);
        s.aiRouteSwitch = QString::fromLatin1(row.routeSwitch);
        EXPECT_EQ(s.isAiRouteConfigured(), row.configured) << row.base << row.routeSwitch;
    }

    // The application's own service answers from the local ranking.
    const auto catalog = ai_route_fixture::triageCatalog();
    // Asked with the built-in settings, whose switch is empty, so no network is needed and the
    // fallback flag must be set.
    const AiRouteResult result = waitFor(AiRouteService::fromBuild().route(
        QStringLiteral("syncope"), std::nullopt, catalog, QStringLiteral("en")));
    EXPECT_TRUE(result.fallback);
    ASSERT_FALSE(result.matches.isEmpty());
    EXPECT_EQ(result.matches.first().id, QStringLiteral("w_syncope"));
}

} // namespace system_ai_route_service_test
