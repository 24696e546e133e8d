// The triage screen as a user meets it: a question answered with matches that open their
// item, the example chips, the consent asked once per visit (one dialog at a time, nothing sent
// without it), stale answers dropped, the history sheet, the keyboard, and screenshots.

#include "core/data/l10n/i18n.h"
#include "core/services/json_reader.h"
#include "system/providers/ai_history_provider.h"
#include "system/providers/ai_route_provider.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/app_router.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/text_label.h"
#include "ui/platform/clock_provider.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/screens/ai_triage_screen.h"

#include "kit_fixture.h"
#include "support/ai_route_fixture.h"
#include "support/fixed_clock.h"
#include "support/recording_launcher.h"
#include "support/router_view.h"
#include "support/screenshot.h"
#include "support/shown.h"
#include "support/temp_dir.h"
#include "support/test_https_server.h"
#include "support/window_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <iostream>
#include <memory>

namespace ui_ai_triage_screen_test {

namespace {

using namespace std::chrono_literals;

const QString testClientSecret = QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKL");

// Feeds the screen the fixture catalogue from a coroutine that returns without waiting, so the
// items, titles and routes the tests expect don't depend on bundled or downloaded content.
class TestCatalogNotifier : public ContentCatalogNotifier {
protected:
    QCoro::Task<ContentCatalogPtr> build() override { co_return ai_route_fixture::triageCatalog(); }
};

// Wraps a store that is already there in a task, because the holder's build function has to return
// one. The pointer is taken by value, so the coroutine keeps its own reference to the store.
QCoro::Task<PreferenceStorePtr> readyStore(PreferenceStorePtr store) {
    co_return store;
}

QString shownText(QWidget* root, const QString& name) {
    auto* text = shown<TextLabel>(root, name);
    return text ? text->text() : QStringLiteral("<none>");
}

// A poster that keeps count of the requests it has under way.
QCoro::Task<std::optional<AiPostResponse>> countedPost(AiPoster post, std::shared_ptr<int> running,
                                                       QUrl address, ai_route::HeaderList headers,
                                                       QByteArray body,
                                                       std::chrono::milliseconds timeout) {
    // A QCoro task runs at once up to its first suspension, so the count is already up when the
    // caller gets the task back. settleRequests() therefore can't read zero while a post it should
    // wait for is under way.
    ++*running;
    std::optional<AiPostResponse> response =
        co_await post(std::move(address), std::move(headers), std::move(body), timeout);
    // The count drops once the post has ended and before the response goes on to whoever awaits
    // it.
    --*running;
    co_return response;
}

// What the remote endpoint answers for a question (any other question gets no matches).
struct Answer {
    // Compared for equality with the "query" field of the request, so case, spaces and line breaks
    // all have to match.
    QString query;
    QByteArray body;
    // Holds this answer back at the server. A test gives the first question a delay and the second
    // none, so that the answers come back in the opposite order to the questions.
    int delayMs = 0;
};

// Sets up the screen over a fixed catalogue, a history store of its own, a fixed clock and a
// launcher that records what it is asked to open. A test picks its language, gate and, with
// useRemote(), its endpoint first, then calls open(), and from there works through the visible
// widgets found by object name. Without useRemote() the questions are answered by the local
// ranking.
class AiTriageScreenTest : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        // The container makes a holder once and hands the same one out afterwards, so these
        // overrides go in before open() or a test first gets the providers.
        m_container.overrideProvider(contentCatalogProvider, [](StateContainer&) {
            return std::make_unique<TestCatalogNotifier>();
        });
        const PreferenceStorePtr store = m_history.store();
        m_container.overrideProvider(aiHistoryPreferencesProvider, [store](StateContainer&) {
            return std::make_unique<AiHistoryStoreHolder>(
                [store](StateContainer&) { return readyStore(store); });
        });
        // The lambdas below capture this shared pointer by value, so the history and the screen
        // read one and the same clock. A later m_clock->setNow() moves both of them.
        auto clock = m_clock;
        m_container.overrideProvider(aiHistoryProvider, [clock](StateContainer&) {
            return std::make_unique<AiHistoryNotifier>(clock);
        });
        m_container.overrideProvider(clockProvider, [clock](StateContainer&) {
            return std::make_unique<ClockHolder>(clock);
        });
        m_launcher = installRecordingLauncher(m_container);
    }

    void TearDown() override {
        // The router and the view were built from m_container, so they go first, while the base
        // fixture is still whole.
        freeRouterAndView();
        KitFixture::TearDown();
    }

    // Routes through the local HTTPS endpoint with a test credential.
    void useRemote() {
        // Call this before open(): the route service override has to be in place before the screen
        // asks for the service.
        m_server = std::make_unique<TestHttpsServer>();
        RemoteConfigSettings settings;
        settings.baseUrl = m_server->baseUrl().toString();
        settings.aiRouteSwitch = QStringLiteral("on");
        settings.aiClientId = QStringLiteral("corvell0client1");
        settings.aiClientSecret = testClientSecret;
        // The local server's certificate is checked against the test authority, which the client
        // has to be given for the HTTPS connection to succeed.
        settings.extraCaCertificates = {testCaCertificate()};
        // The real poster, made from the same settings, is wrapped so that each post is counted.
        // The lambda holds its own reference to the counter, so a post that ends late still has
        // one to lower.
        AiPoster poster = [post = defaultAiPoster(settings.httpClientOptions()),
                           running = m_postsRunning](QUrl address, ai_route::HeaderList headers,
                                                     QByteArray body,
                                                     std::chrono::milliseconds timeout) {
            return countedPost(post, running, std::move(address), std::move(headers),
                               std::move(body), timeout);
        };
        m_container.overrideProvider(aiRouteServiceProvider, [settings, poster](StateContainer&) {
            return std::make_unique<AiRouteServiceHolder>(AiRouteService(settings, 5s, poster));
        });
        // The handler looks through m_answers when a request arrives, not when the route is set
        // up. Tests can therefore fill the list after useRemote() and add to it between questions.
        m_server->route("POST", QStringLiteral("/api/ai/route"), [this](const TestHttpRequest& r) {
            const nlohmann::ordered_json body = json_reader::parse(r.body);
            const QString query = QString::fromStdString(body["query"].get<std::string>());
            for (const Answer& answer : m_answers) {
                // The first entry with an equal query wins, so a second entry for the same
                // question would have no effect.
                if (answer.query == query) {
                    TestHttpResponse response = TestHttpResponse::json(answer.body);
                    response.delayMs = answer.delayMs;
                    return response;
                }
            }
            return TestHttpResponse::json(R"({"matches":[]})");
        });
    }

    // Without useRemote() there is no server, and the count is 0.
    int requestCount() const { return m_server ? int(m_server->requests().size()) : 0; }
    // What the steps so far started has ended: what they put off until the next turn has run,
    // and every request sent has been answered and its answer handled.
    void settleRequests() {
        // The order matters: a step may start its post in a later turn of the event loop, and a
        // counter read before that turn would be zero although a request is about to go out.
        ASSERT_TRUE(waitForPostedEvents());
        ASSERT_TRUE(waitUntil([this] { return *m_postsRunning == 0; }, 20000));
    }

    // The router's view with "/ai" on top (pushed over home when `overHome`).
    QWidget* open(int width = 400, int height = 900, bool overHome = false) {
        // Language, theme and catalogue have finished loading before the view is built, so the
        // first layout already has its final texts and a question finds a loaded catalogue.
        settle(m_container.get(languageProvider));
        settle(m_container.get(themeProvider));
        settle(m_container.get(contentCatalogProvider));
        makeRouterAndView(m_container);
        if (overHome) {
            // With home underneath, the screen can be popped. With the plain go() below nothing
            // lies beneath "/ai", and the keyboard test relies on that when Escape has to lead to
            // "/".
            m_router->go(QStringLiteral("/"));
            m_router->push(QStringLiteral("/ai"));
        } else {
            m_router->go(QStringLiteral("/ai"));
        }
        m_view->resize(width, height);
        m_view->show();
        m_view->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, and
        // the tests send keys to the widget it returns.
        QApplication::setActiveWindow(m_view.get());
        QCoreApplication::processEvents();
        // With both values at zero the match cards need no waiting before they are clicked or
        // grabbed.
        if (AiTriageScreen* s = screen()) {
            s->setCardAnimation(0, 0);
        }
        return m_view.get();
    }

    // The lookup runs anew at each call, so it follows a navigation. It gives null when the screen
    // isn't shown, which is why open() and the tests check it.
    AiTriageScreen* screen() const { return shown<AiTriageScreen>(m_view.get(), {}); }
    QPlainTextEdit* field() const {
        return shown<QPlainTextEdit>(m_view.get(), QStringLiteral("aiQuestionField"));
    }
    QAbstractButton* button(const QString& name) const {
        return shown<QAbstractButton>(m_view.get(), name);
    }
    // A failed ASSERT in a void helper such as this one leaves the helper but not the test, which
    // goes on with the failure recorded. The events are processed afterwards so that what the
    // click put off, such as showing a dialog, has happened on return.
    void click(QAbstractButton* b) {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // The consent dialogs on screen now.
    QList<QDialog*> dialogs() const {
        QList<QDialog*> out;
        for (QDialog* d : m_view->findChildren<QDialog*>(QStringLiteral("aiConsentDialog"))) {
            // A closed dialog can remain a child of the view until its deferred deletion runs, so
            // being found is not enough to count as open.
            if (d->isVisible()) {
                out.append(d);
            }
        }
        return out;
    }
    // Presses the named button of the one open dialog. Zero or two dialogs fail the size check, so
    // each use also checks that consent was asked exactly once. It serves for the policy link too,
    // which leaves the dialog open.
    void answerDialog(const QString& buttonName) {
        const QList<QDialog*> open = dialogs();
        ASSERT_EQ(open.size(), 1);
        auto* b = open.first()->findChild<QAbstractButton*>(buttonName);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Types at the cursor and doesn't clear the field, so a test that asks a second question calls
    // field()->clear() first.
    void type(const QString& text) {
        ASSERT_NE(field(), nullptr);
        field()->setFocus();
        QTest::keyClicks(field(), text);
    }

    // Not loading is not enough, since that also holds before the first question; a result or an
    // error has to be there too. The result of an earlier question satisfies it as well, so tests
    // with a second question also look at the request count.
    bool answered() {
        const AiRouteState& state = m_container.get(aiRouteProvider).state();
        return !state.loading && (state.result || state.error);
    }
    // The state changes before the widgets have caught up, so one more round of events lets the
    // cards and notes appear.
    void waitForAnswer() {
        ASSERT_TRUE(waitUntil([this] { return answered(); }));
        QCoreApplication::processEvents();
    }

    // The list is empty when no card is shown. Most callers read it with value(0), which then
    // gives an empty string and a plain mismatch where first() would not be allowed.
    QStringList cardTitles() const {
        QStringList out;
        for (QWidget* card : allShown<QWidget>(m_view.get(), QStringLiteral("aiMatchCard"))) {
            out.append(card->findChild<TextLabel*>(QStringLiteral("aiMatchTitle"))->text());
        }
        return out;
    }

    // Waits until the stored history has been loaded, then returns it. Tests that record entries
    // call it beforehand for the wait alone. It uses EXPECT because the ASSERT macros can't be
    // used in a function that returns a value.
    QList<AiHistoryEntry> settledHistory() {
        AiHistoryNotifier& history = m_container.get(aiHistoryProvider);
        EXPECT_TRUE(waitUntil([&] { return !history.state().loading; }));
        return history.current();
    }

    TempPreferences m_history;
    // The history test's "3:07 PM" is this time of day, 15:07, and its entry from 14 January
    // counts as an older day against this date.
    std::shared_ptr<FixedClock> m_clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2024, 1, 15), QTime(15, 7)));
    std::shared_ptr<RecordingLauncher> m_launcher;
    std::unique_ptr<TestHttpsServer> m_server;
    // It starts at zero and stays there without useRemote(), so settleRequests() then waits for
    // the posted events alone.
    std::shared_ptr<int> m_postsRunning = std::make_shared<int>(0);
    QList<Answer> m_answers;
};

// The endpoint's answers name a type, an id and a confidence but no title. The "Syncope" the tests
// read on the card therefore has to be looked up in the catalogue, and the ids here must exist in
// the fixture.
const QByteArray syncopeAnswer =
    R"({"matches":[{"type":"wizard","id":"w_syncope","confidence":0.9}]})";
const QByteArray chestPainAnswer =
    R"({"matches":[{"type":"flowchart","id":"cv_chest_pain","confidence":0.8}]})";

} // namespace

// --- Answers --------------------------------------------------------------------------------

TEST_F(AiTriageScreenTest, AQuestionListsItsMatchesAndATapOpensTheItemOverTheScreen) {
    setLang(QStringLiteral("en"));
    QWidget* view = open(400, 900, true);
    EXPECT_EQ(shownText(view, QStringLiteral("aiTitle")), QStringLiteral("AI Assistant"));
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("e.g. patient with chest pain"));
    EXPECT_EQ(shown<QWidget>(view, QStringLiteral("aiMatchCard")), nullptr) << "nothing asked yet";

    type(QStringLiteral("pulmonary embolism"));
    click(button(QStringLiteral("aiSend")));
    answerDialog(QStringLiteral("aiConsentAccept"));
    waitForAnswer();

    const QStringList titles = cardTitles();
    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.first(), QStringLiteral("Pulmonary Embolism"));
    // The count is compared with the number of cards, not with a fixed figure, so a change in the
    // lower ranks of the local matching doesn't break the test.
    EXPECT_EQ(shownText(view, QStringLiteral("aiMatchCount")), QString::number(titles.size()));
    EXPECT_EQ(shownText(view, QStringLiteral("aiSuggestedLabel")),
              QStringLiteral("SUGGESTED CONTENT"));
    // Only the local ranking ran (no remote route in this build): the note says so.
    EXPECT_EQ(shownText(view, QStringLiteral("aiFallbackText")),
              QStringLiteral("Offline matching was used."));
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("pulmonary embolism")) << "the field keeps it";

    auto* first = shown<QAbstractButton>(view, QStringLiteral("aiMatchCard"));
    auto* kind = first->findChild<QWidget*>(QStringLiteral("aiTypePill"));
    ASSERT_NE(kind, nullptr);
    click(first);
    // The item was pushed over the screen, as canPop() shows, and popping it brings back "/ai"
    // with its matches still listed and no new question asked.
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/flowcharts/cv_pe"));
    ASSERT_TRUE(m_router->canPop());
    m_router->pop();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/ai"));
    EXPECT_EQ(cardTitles().value(0), QStringLiteral("Pulmonary Embolism"));
}

TEST_F(AiTriageScreenTest, AnExampleChipFillsTheFieldAndAsksIt) {
    QWidget* view = open();
    auto* chip = button(QStringLiteral("aiExample_example1"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("göğüs ağrısı olan hasta"));
    // The text typed first shows that the chip replaces what is in the field; appending would
    // leave both in it.
    type(QStringLiteral("something else"));
    click(chip);
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("göğüs ağrısı olan hasta"));
    answerDialog(QStringLiteral("aiConsentAccept"));
    waitForAnswer();
    EXPECT_EQ(m_container.get(aiRouteProvider).state().query,
              QStringLiteral("göğüs ağrısı olan hasta"));
    EXPECT_EQ(cardTitles().value(0), QStringLiteral("Göğüs Ağrısı"));
    EXPECT_EQ(shownText(view, QStringLiteral("aiExamplesLabel")), QStringLiteral("ÖRNEK SORULAR"));
}

TEST_F(AiTriageScreenTest, AQuestionWithoutMatchesSaysSoWithoutTheOfflineNote) {
    setLang(QStringLiteral("en"));
    QWidget* view = open();
    type(QStringLiteral("zzqx"));
    click(button(QStringLiteral("aiSend")));
    answerDialog(QStringLiteral("aiConsentAccept"));
    waitForAnswer();
    EXPECT_EQ(shownText(view, QStringLiteral("aiNoMatchText")),
              QStringLiteral("No matching content found. Try rephrasing."));
    // The local ranking answered here as well, but with no matches to qualify the note stays away
    // and the no-match text stands alone.
    EXPECT_EQ(shown<QWidget>(view, QStringLiteral("aiFallbackNote")), nullptr);
    EXPECT_TRUE(cardTitles().isEmpty());
}

TEST_F(AiTriageScreenTest, TheGateOffersFlowchartsOnly) {
    setLang(QStringLiteral("en"));
    setGate(true);
    QWidget* view = open();
    // The question names both a wizard item, syncope, and a flowchart, chest pain, so a gate that
    // let other kinds through could show up in the routes below.
    type(QStringLiteral("syncope chest pain"));
    click(button(QStringLiteral("aiSend")));
    answerDialog(QStringLiteral("aiConsentAccept"));
    waitForAnswer();
    const QList<QWidget*> kinds = allShown<QWidget>(view, QStringLiteral("aiTypePill"));
    // Without this check the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(kinds.isEmpty());
    for (QAbstractButton* card : allShown<QAbstractButton>(view, QStringLiteral("aiMatchCard"))) {
        EXPECT_TRUE(card->property("route").toString().startsWith(QStringLiteral("/flowcharts/")))
            << card->property("route").toString().toStdString();
    }
}

// One confidence as the endpoint sends it, from 0 to 1, with the whole percent and the colour
// expected for it. Zero can stand for the muted colour because the other expected colours are
// opaque and so not zero.
struct ConfidenceCase {
    double confidence;
    int percent;
    QRgb color; // 0: the muted text colour
};

class AiConfidenceTest : public ::testing::TestWithParam<ConfidenceCase> {};

// The colour is chosen from the rounded percent, not from the raw confidence. 0.795 becomes 80 and
// takes the upper colour although it lies below 0.8, while 0.79 becomes 79 and takes the middle
// one.
TEST_P(AiConfidenceTest, PercentRoundsHalvesUpAndTakesTheColourOfItsBand) {
    const ConfidenceCase& c = GetParam();
    const AppTheme& theme = AppTheme::light();
    const int percent = ai_triage::confidencePercent(c.confidence);
    EXPECT_EQ(percent, c.percent);
    const QColor expected =
        c.color ? QColor::fromRgba(c.color) : AppTheme::withOpacity(theme.onSurface, 0.45);
    EXPECT_EQ(ai_triage::confidenceColor(percent, theme), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, AiConfidenceTest,
    ::testing::Values(ConfidenceCase{0.85, 85, 0xFF16A34A}, ConfidenceCase{0.8, 80, 0xFF16A34A},
                      ConfidenceCase{0.795, 80, 0xFF16A34A}, ConfidenceCase{0.79, 79, 0xFFD97706},
                      ConfidenceCase{0.5, 50, 0xFFD97706}, ConfidenceCase{0.495, 50, 0xFFD97706},
                      ConfidenceCase{0.49, 49, 0}, ConfidenceCase{0.004, 0, 0},
                      ConfidenceCase{1.0, 100, 0xFF16A34A}));

// --- Consent --------------------------------------------------------------------------------

TEST_F(AiTriageScreenTest, ConsentIsAskedOnceAtATimeAndNothingIsSentWithoutIt) {
    useRemote();
    m_answers = {{QStringLiteral("syncope"), syncopeAnswer}};
    setLang(QStringLiteral("en"));
    QWidget* view = open();
    type(QStringLiteral("syncope"));

    // Two quick taps: one dialog.
    click(button(QStringLiteral("aiSend")));
    // This tap comes while the first one's consent is still unanswered and must not open a second
    // dialog.
    click(button(QStringLiteral("aiSend")));
    ASSERT_EQ(dialogs().size(), 1);
    QDialog* dialog = dialogs().first();
    EXPECT_EQ(dialog->findChild<TextLabel*>(QStringLiteral("aiConsentTitle"))->text(),
              QStringLiteral("AI data sharing"));
    // The policy opens the page and leaves the dialog open.
    answerDialog(QStringLiteral("aiConsentPolicy"));
    // The page is opened asynchronously, so the launcher's list is waited for and not read
    // straight after the click.
    ASSERT_TRUE(waitUntil([this] { return !m_launcher->opened.isEmpty(); }));
    EXPECT_EQ(m_launcher->opened.first().scheme(), QStringLiteral("https"));
    EXPECT_EQ(dialogs().size(), 1);

    // Escape cancels: nothing routed, nothing sent.
    QTest::keyClick(dialogs().first(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs().isEmpty());
    // Escape on the screen itself would go home, so the location shows that the dialog kept the
    // key to itself.
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/ai")) << "Escape in the dialog stays";
    // Cancel does the same.
    click(button(QStringLiteral("aiSend")));
    answerDialog(QStringLiteral("aiConsentCancel"));
    EXPECT_TRUE(dialogs().isEmpty());
    // A request still about to go out would not be in the count yet. Only after this wait does a
    // count of zero prove that cancelling sent nothing.
    settleRequests();
    EXPECT_EQ(requestCount(), 0);
    EXPECT_TRUE(m_container.get(aiRouteProvider).state().query.isEmpty());
    EXPECT_FALSE(screen()->consentGiven());

    // Accepting sends the question; the answer is the endpoint's.
    click(button(QStringLiteral("aiSend")));
    answerDialog(QStringLiteral("aiConsentAccept"));
    waitForAnswer();
    // The double tap, the Escape and the Cancel before this have added nothing to the count.
    EXPECT_EQ(requestCount(), 1);
    EXPECT_EQ(cardTitles().value(0), QStringLiteral("Syncope"));
    EXPECT_EQ(shown<QWidget>(view, QStringLiteral("aiFallbackNote")), nullptr);
    auto* pill = shown<QWidget>(view, QStringLiteral("aiConfidencePill"));
    ASSERT_NE(pill, nullptr);

    // A second question in the same visit goes without asking.
    field()->clear();
    type(QStringLiteral("chest pain"));
    // Added after the server started; the handler finds it because it reads the list at each
    // request.
    m_answers.append({QStringLiteral("chest pain"), chestPainAnswer});
    click(button(QStringLiteral("aiSend")));
    EXPECT_TRUE(dialogs().isEmpty());
    // The first answer alone would satisfy answered(), so the request count has to show that the
    // second question reached the server.
    ASSERT_TRUE(waitUntil([this] { return requestCount() == 2 && answered(); }));

    // The next visit asks again, with an empty field and the last answer still shown.
    m_router->go(QStringLiteral("/"));
    // Leaving and coming back starts a new visit. The consent and the typed text belong to the
    // visit and are gone, while the last answer is held by the route provider in the container and
    // is shown again.
    m_router->go(QStringLiteral("/ai"));
    QCoreApplication::processEvents();
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(field()->toPlainText().isEmpty());
    EXPECT_EQ(cardTitles().value(0), QStringLiteral("Chest Pain"));
    type(QStringLiteral("syncope"));
    click(button(QStringLiteral("aiSend")));
    EXPECT_EQ(dialogs().size(), 1);
    answerDialog(QStringLiteral("aiConsentCancel"));
    settleRequests();
    EXPECT_EQ(requestCount(), 2);
}

TEST_F(AiTriageScreenTest, AnAnswerToAnOlderQuestionIsDroppedAndNotRecorded) {
    useRemote();
    // The 500 ms keep the first question unanswered while the second is asked and answered, so its
    // answer arrives when it is already out of date.
    m_answers = {{QStringLiteral("syncope"), syncopeAnswer, 500},
                 {QStringLiteral("chest pain"), chestPainAnswer}};
    setLang(QStringLiteral("en"));
    open();
    type(QStringLiteral("syncope"));
    click(button(QStringLiteral("aiSend")));
    answerDialog(QStringLiteral("aiConsentAccept"));
    // The state is loading as soon as the dialog has been accepted, without waiting.
    // waitForAnswer() depends on this when an earlier result exists.
    ASSERT_TRUE(m_container.get(aiRouteProvider).state().loading);
    EXPECT_NE(shown<QWidget>(m_view.get(), QStringLiteral("aiThinking")), nullptr);
    EXPECT_EQ(shownText(m_view.get(), QStringLiteral("aiThinkingText")),
              QStringLiteral("Finding the right algorithm…"));

    field()->clear();
    type(QStringLiteral("chest pain"));
    click(button(QStringLiteral("aiSend")));
    // Both requests are at the server before the answer is awaited, so the older one is really
    // under way and wasn't just replaced before it was sent.
    ASSERT_TRUE(waitUntil([this] { return requestCount() == 2; }));
    waitForAnswer();
    EXPECT_EQ(cardTitles().value(0), QStringLiteral("Chest Pain"));
    // The slow answer arrives later and changes nothing.
    settleRequests();
    // The same check as before the wait, now that the slow post has ended too; a late overwrite
    // would show "Syncope" here.
    EXPECT_EQ(cardTitles().value(0), QStringLiteral("Chest Pain"));
    EXPECT_FALSE(cardTitles().contains(QStringLiteral("Syncope")));
    EXPECT_EQ(m_container.get(aiRouteProvider).state().query, QStringLiteral("chest pain"));
    const QList<AiHistoryEntry> history = settledHistory();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.first().query, QStringLiteral("chest pain"));
}

// --- History --------------------------------------------------------------------------------

TEST_F(AiTriageScreenTest, HistorySheetListsAsksAgainAndClears) {
    setLang(QStringLiteral("en"));
    AiHistoryNotifier& history = m_container.get(aiHistoryProvider);
    settledHistory();
    const ContentCatalogPtr catalog = ai_route_fixture::triageCatalog();
    // Two results made by hand: one with two matches, whose tile has to show the "more" mark, and
    // one with a single match, whose tile must not.
    AiRouteResult two;
    two.matches = {{QStringLiteral("w_syncope"), AiMatchType::wizard, QStringLiteral("Syncope"),
                    QStringLiteral("/assistants/wizard/w_syncope"), 0.9},
                   {QStringLiteral("cv_pe"), AiMatchType::flowchart,
                    QStringLiteral("Pulmonary Embolism"), QStringLiteral("/flowcharts/cv_pe"),
                    0.4}};
    AiRouteResult one;
    one.matches = {{QStringLiteral("cv_chest_pain"), AiMatchType::flowchart,
                    QStringLiteral("Chest Pain"), QStringLiteral("/flowcharts/cv_chest_pain"),
                    0.8}};
    // The clock is moved before each record, so one entry falls on the day before and the other on
    // the clock's final day. The tiles then show a date for the first and a time of day for the
    // second.
    m_clock->setNow(QDateTime(QDate(2024, 1, 14), QTime(9, 30)));
    waitFor(history.record(QStringLiteral("fainting at rest"), two));
    m_clock->setNow(QDateTime(QDate(2024, 1, 15), QTime(15, 7)));
    waitFor(history.record(QStringLiteral("chest pain"), one));

    QWidget* view = open();
    EXPECT_EQ(button(QStringLiteral("aiHistoryButton"))->toolTip(), QStringLiteral("History"));
    click(button(QStringLiteral("aiHistoryButton")));
    ASSERT_NE(screen()->historySheet(), nullptr);
    EXPECT_EQ(shownText(view, QStringLiteral("aiHistoryTitle")), QStringLiteral("Search history"));
    const QList<QAbstractButton*> tiles =
        allShown<QAbstractButton>(view, QStringLiteral("aiHistoryTile"));
    ASSERT_EQ(tiles.size(), 2);
    // Searches inside one tile, because the label names repeat from tile to tile and a search over
    // the whole view could not tell them apart.
    auto tileText = [](QWidget* tile, const char* name) {
        auto* text = tile->findChild<TextLabel*>(QLatin1String(name));
        return text ? text->text() : QStringLiteral("<none>");
    };
    // Newest first; today's time of day, an older day's date, in US English.
    EXPECT_EQ(tileText(tiles[0], "aiHistoryQuestion"), QStringLiteral("chest pain"));
    EXPECT_EQ(tileText(tiles[0], "aiHistoryTime"), QStringLiteral("3:07 PM"));
    EXPECT_EQ(tiles[0]->findChild<QWidget*>(QStringLiteral("aiHistoryMore")), nullptr);
    EXPECT_EQ(tileText(tiles[1], "aiHistoryQuestion"), QStringLiteral("fainting at rest"));
    EXPECT_EQ(tileText(tiles[1], "aiHistoryFirstMatch"), QStringLiteral("Syncope"));
    EXPECT_EQ(tileText(tiles[1], "aiHistoryTime"), QStringLiteral("Jan 14, 2024"));
    EXPECT_NE(tiles[1]->findChild<QWidget*>(QStringLiteral("aiHistoryMore")), nullptr);

    // A tile closes the sheet and asks its question again (consent first).
    click(tiles[1]);
    EXPECT_EQ(screen()->historySheet(), nullptr);
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("fainting at rest"));
    // No consent has been given in this visit yet, so asking again from the history goes through
    // the same dialog as a typed question.
    answerDialog(QStringLiteral("aiConsentAccept"));
    waitForAnswer();
    EXPECT_EQ(m_container.get(aiRouteProvider).state().query, QStringLiteral("fainting at rest"));

    // Clear empties the sheet at once; it stays open. Escape closes it, then goes back.
    click(button(QStringLiteral("aiHistoryButton")));
    click(button(QStringLiteral("aiHistoryClear")));
    ASSERT_TRUE(waitUntil(
        [&] { return !shownText(view, QStringLiteral("aiHistoryEmptyText")).startsWith('<'); }));
    EXPECT_EQ(shownText(view, QStringLiteral("aiHistoryEmptyText")),
              QStringLiteral("No searches yet."));
    EXPECT_TRUE(allShown<QWidget>(view, QStringLiteral("aiHistoryTile")).isEmpty());
    ASSERT_NE(screen()->historySheet(), nullptr);
    // Reading the preferences afresh shows that the entries are gone from the store and not just
    // from the list on screen.
    EXPECT_TRUE(m_history.reopen()->keys().isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(screen()->historySheet(), nullptr);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/ai"));
    // Once the sheet is closed there may be no focused widget, in which case the key goes to the
    // screen itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen(),
                    Qt::Key_Escape);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
}

// --- Keyboard -------------------------------------------------------------------------------

TEST_F(AiTriageScreenTest, TabReachesEveryControlEnterSubmitsShiftEnterBreaksTheLine) {
    setLang(QStringLiteral("en"));
    QWidget* view = open(1280, 900);
    type(QStringLiteral("chest"));
    QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field(), QStringLiteral("pain"));
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("chest\npain"));
    EXPECT_TRUE(dialogs().isEmpty());
    // The text has two lines now, so a field that still had the height of one line would fail
    // this.
    EXPECT_GT(field()->height(), field()->fontMetrics().lineSpacing() * 2) << "the field grew";
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(dialogs().size(), 1);
    answerDialog(QStringLiteral("aiConsentAccept"));
    waitForAnswer();
    EXPECT_EQ(m_container.get(aiRouteProvider).state().query, QStringLiteral("chest\npain"));
    ASSERT_FALSE(cardTitles().isEmpty());

    QWidget* first = button(QStringLiteral("aiBack"));
    first->setFocus(Qt::TabFocusReason);
    // Collects the object name of each stop on the way round. The loop's limit of 64 steps ends
    // the walk even if the focus never comes back to the start.
    QStringList reached;
    // One round of the Tab chain: until the focus comes back to where it started.
    for (int i = 0; i < 64; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << reached.join(' ').toStdString();
        // The first pass is skipped because the focus stands on the starting button then, before
        // any Tab has been sent.
        if (i > 0 && focus == first) {
            break;
        }
        reached.append(focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (const char* name :
         {"aiBack", "aiHistoryButton", "aiQuestionField", "aiSend", "aiExample_example1",
          "aiExample_example2", "aiExample_example3", "aiMatchCard"}) {
        EXPECT_TRUE(reached.contains(QLatin1String(name)))
            << name << " in " << reached.join(' ').toStdString();
    }
    // The cards share one object name, so their stops are counted: with three cards the name has
    // to turn up three times, one stop for each card.
    EXPECT_EQ(reached.count(QStringLiteral("aiMatchCard")), cardTitles().size());

    // Enter on a focused card opens it.
    auto* card = shown<QAbstractButton>(view, QStringLiteral("aiMatchCard"));
    card->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([this] { return m_router->currentLocation() != QStringLiteral("/ai"); }));
    EXPECT_EQ(m_router->currentLocation(), card->property("route").toString());
    m_router->go(QStringLiteral("/ai"));
    QCoreApplication::processEvents();

    // Escape with nothing open goes home (nothing to go back to).
    QApplication::setActiveWindow(m_view.get());
    screen()->setFocus();
    QTest::keyClick(screen(), Qt::Key_Escape);
    EXPECT_EQ(m_router->currentLocation(), QStringLiteral("/"));
}

TEST_F(AiTriageScreenTest, ALanguageChangeRelabelsTheScreenAndKeepsTheQuestion) {
    QWidget* view = open();
    EXPECT_EQ(shownText(view, QStringLiteral("aiTitle")), QStringLiteral("Yapay Zekâ Asistanı"));
    type(QStringLiteral("senkop"));
    // The language changes while the screen is open. The labels have to follow in place, since a
    // screen built anew would come up with an empty field.
    setLang(QStringLiteral("de"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownText(view, QStringLiteral("aiTitle")), QStringLiteral("KI-Assistent"));
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("senkop"));
    EXPECT_EQ(button(QStringLiteral("aiExample_example3"))->text(),
              QStringLiteral("akuter Bauchschmerz"));
}

TEST_F(AiTriageScreenTest, ALongHistoryScrollsInsideASheetOfAtMostSeventyTwoPercent) {
    AiHistoryNotifier& history = m_container.get(aiHistoryProvider);
    settledHistory();
    AiRouteResult result;
    result.matches = {{QStringLiteral("cv_pe"), AiMatchType::flowchart,
                       QStringLiteral("Pulmonary Embolism"), QStringLiteral("/flowcharts/cv_pe"),
                       0.7}};
    // Fourteen entries are more than the sheet can show in a window 700 pixels high, which makes
    // the list scroll.
    for (int i = 0; i < 14; ++i) {
        waitFor(history.record(QStringLiteral("question %1").arg(i), result));
    }
    QWidget* view = open(400, 700);
    click(button(QStringLiteral("aiHistoryButton")));
    auto* panel = shown<BottomSheet>(view, QStringLiteral("aiHistorySheet"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel, screen()->historySheet());
    // 72 percent of the window's 700 pixels is 504, the most the sheet may take.
    EXPECT_LE(panel->height(), int(700 * 0.72));
    // QRect::bottom() is the last row inside the rectangle, so a sheet at the foot of its parent
    // ends at the parent's height minus one.
    EXPECT_EQ(panel->geometry().bottom(), panel->parentWidget()->height() - 1)
        << "it stands at the foot";
    auto* list = shown<QScrollArea>(view, QStringLiteral("aiHistoryList"));
    ASSERT_NE(list, nullptr);
    // A maximum above zero means that the entries are taller than the visible part, so the list
    // really scrolls.
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(list->verticalScrollBar()->value(), 0) << "the newest question shows first";
    expectScreenshot(view, QStringLiteral("ai_history_long_400"), false);

    // The sheet holds the keyboard: Tab stays inside it.
    for (int i = 0; i < 8; ++i) {
        // The focus is checked before each Tab, so the first pass also shows that the sheet took
        // the focus when it opened.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(screen()->historySheet()->isAncestorOf(focus))
            << focus->objectName().toStdString();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // A tap on the dimmed page closes it.
    clickThroughWindow(panel->window(), QPoint(200, 20));
    EXPECT_EQ(screen()->historySheet(), nullptr);
}

// --- Screenshots ----------------------------------------------------------------------------

TEST_F(AiTriageScreenTest, Screenshots) {
    ScreenshotSeries series;
    series.applyTheme = [this](bool dark) {
        setDark(dark);
    };
    series.applyLang = [this](const QString& lang) {
        setLang(lang);
    };
    series.run([this](const ScreenshotCase& shot) {
        // Each case builds a new router and view, so the consent is asked again and its dialog can
        // be grabbed in each one.
        QWidget* view = open(shot.width, 1000);
        const QString example = i18n::t(QStringLiteral("ai.example1"), shot.lang);
        // Language, mode and width go into the file name, so the cases don't overwrite each
        // other's pictures.
        const QString base =
            QStringLiteral("ai_%1_%2_%3").arg(shot.lang, shot.mode()).arg(shot.width);
        click(button(QStringLiteral("aiExample_example1")));
        ASSERT_EQ(dialogs().size(), 1);
        expectScreenshot(dialogs().first(), base + QStringLiteral("_consent"), shot.dark);
        answerDialog(QStringLiteral("aiConsentAccept"));
        waitForAnswer();
        EXPECT_FALSE(cardTitles().isEmpty()) << example.toStdString();
        expectScreenshot(view, base + QStringLiteral("_answers"), shot.dark);
        click(button(QStringLiteral("aiHistoryButton")));
        // The tiles may come a few turns after the sheet opens, so the picture waits until there
        // is at least one.
        ASSERT_TRUE(waitUntil(
            [&] { return !allShown<QWidget>(view, QStringLiteral("aiHistoryTile")).isEmpty(); }));
        // The theme is judged on the sheet itself: around it the page lies under the dim
        // backdrop.
        grabToPng(view, base + QStringLiteral("_history"));
        expectScreenshot(screen()->historySheet(), base + QStringLiteral("_history_sheet"),
                         shot.dark);
    });
}

} // namespace ui_ai_triage_screen_test
