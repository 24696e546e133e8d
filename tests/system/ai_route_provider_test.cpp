// The triage state holder: the states of one question, answers of older questions dropped and
// not recorded, the platform gate, and questions that are ignored.

#include "core/services/json_reader.h"
#include "support/ai_route_fixture.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "support/test_https_server.h"
#include "support/wait.h"
#include "system/providers/ai_history_provider.h"
#include "system/providers/ai_route_provider.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/ios_calculator_gate_provider.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace system_ai_route_provider_test {

namespace {

using namespace std::chrono_literals;

// 26 + 10 + 12 = 48 letters and digits, a length the service accepts. The first test also searches
// the stored preferences for this exact text.
const QString testClientSecret = QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKL");

// A catalog holder whose own build always fails, so it ends loading without a catalog. The test
// alone decides when there is one, by calling publish; that makes the time before the catalog
// testable.
class ScriptedCatalog : public ContentCatalogNotifier {
public:
    void publish(ContentCatalogPtr catalog) { setValue(std::move(catalog)); }

protected:
    QCoro::Task<ContentCatalogPtr> build() override {
        throw std::runtime_error("offline");
        // Never reached, but needed: a co_return makes this function a coroutine, so the exception
        // above ends up in the task and not in the caller of build.
        co_return ContentCatalogPtr();
    }
};

// Wraps a store that already exists in a task, the form the history store holder takes. It is a
// free function with a by-value parameter because the coroutine then keeps its own copy of the
// pointer; captures of a lambda coroutine would live only as long as the lambda object.
QCoro::Task<PreferenceStorePtr> readyStore(PreferenceStorePtr store) {
    co_return store;
}

// What the endpoint answers, by the request's question and language.
struct Script {
    QString query;
    QString lang;
    QByteArray answer;
    int delayMs = 0;
};

// Runs the real triage and history holders in one container, with the outside replaced: the route
// service talks to a local HTTPS server, the catalog comes from the test and the history goes to
// temporary preferences. A test publishes the catalog, fills the scripts, fetches the notifier and
// submits; the server then answers each request from the scripts.
class AiRouteProvider : public testing::Test {
protected:
    void SetUp() override {
        RemoteConfigSettings settings;
        settings.baseUrl = server.baseUrl().toString();
        settings.aiRouteSwitch = QStringLiteral("on");
        settings.aiClientId = QStringLiteral("corvell0client1");
        settings.aiClientSecret = testClientSecret;
        // The server's certificate comes from the test authority. Without this entry the service
        // would not ask the server and every answer would be the local ranking.
        settings.extraCaCertificates = {testCaCertificate()};
        // The settings are captured by value, since the factory may run after SetUp has returned
        // and its local variable is gone.
        container.overrideProvider(aiRouteServiceProvider, [settings](StateContainer&) {
            return std::make_unique<AiRouteServiceHolder>(AiRouteService(settings, 5s));
        });
        container.overrideProvider(contentCatalogProvider, [this](StateContainer&) {
            auto made = std::make_unique<ScriptedCatalog>();
            // The container takes ownership of the holder; this plain pointer is kept so that
            // tests can publish through it later.
            catalog = made.get();
            return made;
        });
        // Taken once and shared, so the history writes into the same store that the tests use for
        // their ordering writes and key checks.
        const PreferenceStorePtr store = preferences.store();
        container.overrideProvider(aiHistoryPreferencesProvider, [store](StateContainer&) {
            return std::make_unique<AiHistoryStoreHolder>(
                [store](StateContainer&) { return readyStore(store); });
        });
        container.overrideProvider(aiHistoryProvider, [](StateContainer&) {
            return std::make_unique<AiHistoryNotifier>(std::make_shared<FixedClock>());
        });
        // The scripts are read when a request arrives, not when the route is set, so a test can
        // fill them after SetUp. Question and language must both match, and the first matching
        // script wins. The question is compared in its trimmed form, as it is sent.
        server.route("POST", QStringLiteral("/api/ai/route"), [this](const TestHttpRequest& r) {
            const nlohmann::ordered_json body = json_reader::parse(r.body);
            const QString query = QString::fromStdString(body["query"].get<std::string>());
            const QString lang = QString::fromStdString(body["lang"].get<std::string>());
            for (const Script& script : scripts) {
                if (script.query == query && script.lang == lang) {
                    TestHttpResponse response = TestHttpResponse::json(script.answer);
                    response.delayMs = script.delayMs;
                    return response;
                }
            }
            // A question without a script gets an empty list, which the service treats as a failed
            // remote answer and replaces with the local ranking.
            return TestHttpResponse::json(R"({"matches":[]})");
        });
        // Fetching the provider runs the factory above, which sets the catalog pointer. The wait
        // lets the failing build finish first, so that it cannot land after a catalog a test
        // publishes.
        container.get(contentCatalogProvider);
        ASSERT_TRUE(waitUntil([this] { return !catalog->state().loading; }));
    }

    void publishCatalog() { catalog->publish(ai_route_fixture::triageCatalog()); }

    AiRouteNotifier& notifier() { return container.get(aiRouteProvider); }

    QList<AiHistoryEntry> historyWhenSettled() {
        AiHistoryNotifier& history = container.get(aiHistoryProvider);
        // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(waitUntil([&] { return !history.state().loading; }));
        return history.current();
    }

    TempPreferences preferences;
    TestHttpsServer server;
    QList<Script> scripts;
    // Declared after the preferences, the server and the scripts, so it is destroyed before them
    // and its holders go while those still exist.
    StateContainer container;
    ScriptedCatalog* catalog = nullptr;
};

const QByteArray syncopeAnswer =
    R"({"matches":[{"type":"wizard","id":"w_syncope","confidence":0.9}]})";
const QByteArray chestPainAnswer =
    R"({"matches":[{"type":"flowchart","id":"cv_chest_pain","confidence":0.8}]})";

} // namespace

TEST_F(AiRouteProvider, OneQuestionFromLoadingToItsAnswerAndTheHistory) {
    publishCatalog();
    scripts = {{QStringLiteral("syncope"), QStringLiteral("en"), syncopeAnswer}};
    AiRouteNotifier& triage = notifier();
    EXPECT_TRUE(triage.state().query.isEmpty());
    EXPECT_FALSE(triage.state().loading);

    // A QCoro task starts running at the call and goes on to its first wait. The loading state can
    // therefore be checked here, before the event loop has delivered any answer.
    QCoro::Task<> running = triage.submit(QStringLiteral("  syncope "), QStringLiteral("en"));
    EXPECT_EQ(triage.state().query, QStringLiteral("syncope"));
    EXPECT_TRUE(triage.state().loading);
    EXPECT_FALSE(triage.state().result);
    waitFor(std::move(running));

    const AiRouteState& done = triage.state();
    EXPECT_FALSE(done.loading);
    EXPECT_FALSE(done.error);
    ASSERT_TRUE(done.result);
    EXPECT_FALSE(done.result->fallback);
    ASSERT_FALSE(done.result->matches.isEmpty());
    EXPECT_EQ(done.result->matches.first().title, QStringLiteral("Syncope"));

    // The record may reach the history later than the answer reaches the state, so it is waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return !historyWhenSettled().isEmpty(); }));
    const QList<AiHistoryEntry> history = historyWhenSettled();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().query, QStringLiteral("syncope"));
    EXPECT_EQ(history.first().matches, done.result->matches);
    // The credential goes into the request header and nowhere else.
    QFile stored(preferences.path());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains(testClientSecret.toLatin1()));
}

TEST_F(AiRouteProvider, TheAnswerOfAnOlderQuestionIsDropped) {
    publishCatalog();
    scripts = {{QStringLiteral("syncope"), QStringLiteral("en"), syncopeAnswer, 800},
               {QStringLiteral("chest pain"), QStringLiteral("en"), chestPainAnswer}};
    AiRouteNotifier& triage = notifier();
    // Both tasks run at once. The 800 ms delay on the first makes its answer arrive after the
    // second one's, which is the order under test.
    QCoro::Task<> first = triage.submit(QStringLiteral("syncope"), QStringLiteral("en"));
    QCoro::Task<> second = triage.submit(QStringLiteral("chest pain"), QStringLiteral("en"));
    EXPECT_EQ(triage.state().query, QStringLiteral("chest pain"));
    EXPECT_TRUE(triage.state().loading);
    waitFor(std::move(second));
    ASSERT_TRUE(triage.state().result);
    EXPECT_EQ(triage.state().result->matches.first().id, QStringLiteral("cv_chest_pain"));

    // Created only after the second answer is in, so it counts nothing but changes caused by the
    // late first one.
    QSignalSpy changes(&triage, &StateHolderBase::changed);
    waitFor(std::move(first));
    EXPECT_EQ(changes.size(), 0); // the late answer changed nothing
    EXPECT_EQ(triage.state().query, QStringLiteral("chest pain"));

    ASSERT_TRUE(waitUntil([&] { return !historyWhenSettled().isEmpty(); }));
    // A late record would have queued behind that one; the store lands its writes in the
    // order asked, so once this empty one has landed, a late record would have too.
    ASSERT_TRUE(waitFor(preferences.store()->writeStrings({})));
    const QList<AiHistoryEntry> history = historyWhenSettled();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().query, QStringLiteral("chest pain"));
}

TEST_F(AiRouteProvider, TheSameTextAskedAgainInAnotherLanguageWins) {
    publishCatalog();
    // The Turkish request is answered first, while the English one still runs: it must not be
    // shown as the English question's answer. (The English answer comes 2 s late, many times
    // what a request takes, also on a loaded machine.)
    scripts = {{QStringLiteral("senkop"), QStringLiteral("tr"), syncopeAnswer},
               {QStringLiteral("senkop"), QStringLiteral("en"), syncopeAnswer, 2000}};
    AiRouteNotifier& triage = notifier();
    // Both questions have the same text, so comparing the query in the state could not tell the
    // older answer from the newer. Only the order of asking, or the language, can.
    QCoro::Task<> turkish = triage.submit(QStringLiteral("senkop"), QStringLiteral("tr"));
    QCoro::Task<> english = triage.submit(QStringLiteral("senkop"), QStringLiteral("en"));
    waitFor(std::move(turkish));
    EXPECT_TRUE(triage.state().loading);
    EXPECT_FALSE(triage.state().result);
    waitFor(std::move(english));
    ASSERT_TRUE(triage.state().result);
    EXPECT_EQ(triage.state().result->matches.first().title, QStringLiteral("Syncope"));
}

TEST_F(AiRouteProvider, WithTheGateOnlyFlowchartsAreOffered) {
    publishCatalog();
    // Set before the question is submitted. The scripted answer names a wizard, a kind the gate
    // shuts out, so a match of that kind in the result would show that the gate was ignored.
    container.get(iosCalculatorGateProvider).setActiveForTesting(true);
    scripts = {{QStringLiteral("syncope"), QStringLiteral("en"), syncopeAnswer}};
    AiRouteNotifier& triage = notifier();
    waitFor(triage.submit(QStringLiteral("syncope"), QStringLiteral("en")));
    ASSERT_TRUE(triage.state().result);
    for (const AiRouteMatch& match : triage.state().result->matches) {
        EXPECT_EQ(match.type, AiMatchType::flowchart);
    }
    ASSERT_EQ(server.requests().size(), 1);
    const nlohmann::ordered_json body = json_reader::parse(server.requests().first().body);
    // The three flowcharts of the triage catalog; the gate narrows the candidates sent as well as
    // the answer shown.
    ASSERT_EQ(body["items"].size(), 3u);
    for (const auto& item : body["items"]) {
        EXPECT_EQ(item["type"], "flowchart");
    }
}

TEST_F(AiRouteProvider, BlankQuestionsAndQuestionsBeforeTheCatalogAreIgnored) {
    AiRouteNotifier& triage = notifier();
    // Covers both ignored questions and the publishing between them: a catalog that arrives late
    // does not bring the earlier question back.
    QSignalSpy changes(&triage, &StateHolderBase::changed);
    waitFor(triage.submit(QStringLiteral("syncope"), QStringLiteral("en"))); // no catalog yet
    publishCatalog();
    waitFor(triage.submit(QStringLiteral(" \t\n"), QStringLiteral("en")));
    EXPECT_EQ(changes.size(), 0);
    EXPECT_TRUE(triage.state().query.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AiRouteProvider, AnAnswerWithoutMatchesIsShownButNotRecorded) {
    publishCatalog();
    AiRouteNotifier& triage = notifier();
    // No script fits these words, so the server answers with an empty list; the local ranking
    // finds nothing either. Hence an empty result with the fallback flag set.
    waitFor(triage.submit(QStringLiteral("zzqx wwqv"), QStringLiteral("en")));
    ASSERT_TRUE(triage.state().result);
    EXPECT_TRUE(triage.state().result->matches.isEmpty());
    EXPECT_TRUE(triage.state().result->fallback);
    // A record would have written to the store before this empty write lands.
    ASSERT_TRUE(waitFor(preferences.store()->writeStrings({})));
    EXPECT_TRUE(historyWhenSettled().isEmpty());
    // Looks at the store itself as well, since an empty history list alone would not show that
    // nothing was written.
    EXPECT_FALSE(preferences.store()->containsKey(QStringLiteral("ai_history.entries.v1")));
}

} // namespace system_ai_route_provider_test
