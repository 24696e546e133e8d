/*
 * Checks the test helpers themselves: waiting for coroutines and conditions, draining posted
 * events and animations, a fresh home directory, a local HTTPS server, PocketBase-style record
 * lists and widget screenshots. The server cases share one path: a route or collection is
 * registered on a TestHttpsServer, a client from makeTestHttpClient sends a request, and waitFor
 * runs it to a plain response whose status or body is compared. In the time-out case the order
 * matters, since the abandoned task may be released only after the wait has given up on it.
 */
#include "support/screenshot.h"
#include "support/temp_dir.h"
#include "support/test_https_server.h"
#include "support/test_pocketbase.h"
#include "support/wait.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace system_platform_test_support_test {

using nlohmann::ordered_json;

namespace {

// Suspends before it returns, so the result is not there yet when the wait begins and the event
// loop has to run to produce it.
QCoro::Task<int> answerLater(int value) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    co_return value;
}

// Throws after a suspension, so the exception is kept in the task and has to reach the waiter from
// there.
QCoro::Task<int> failLater() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    throw std::invalid_argument("bad input");
}

// Ends only once the test releases it, so the wait below times out on any machine.
QCoro::Task<> untilReleased(std::shared_ptr<bool> released, std::shared_ptr<bool> ended) {
    // Both flags are shared pointers held in the coroutine frame, so this loop can go on polling
    // after the wait that started it has thrown.
    while (!*released) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    *ended = true;
}

// A time-out shows itself twice: as a thrown WaitTimedOut, caught here, and as a recorded
// non-fatal failure, which the caller expects by its text.
void waitTooShortly(std::shared_ptr<bool> released, std::shared_ptr<bool> ended) {
    EXPECT_THROW(waitFor(untilReleased(std::move(released), std::move(ended)), 100), WaitTimedOut);
}

} // namespace

TEST(SupportWait, GivesTheValueRethrowsAndFailsTheTestOnTimeout) {
    EXPECT_EQ(waitFor(answerLater(42)), 42);
    EXPECT_THROW(waitFor(failLater()), std::invalid_argument);
    const auto released = std::make_shared<bool>(false);
    const auto ended = std::make_shared<bool>(false);
    // The flags are passed as copies, so the moves inside the helper leave the test's own pointers
    // usable for the release below.
    EXPECT_NONFATAL_FAILURE(waitTooShortly(released, ended), "did not finish within 100 ms");
    // The abandoned task ends on its own once it can.
    EXPECT_FALSE(*ended);
    *released = true;
    EXPECT_TRUE(waitUntil([ended] { return *ended; }, 5000));

    int polls = 0;
    // The condition is false for polls 1, 2 and 3 and true at the fourth, so it has to be asked
    // again and again.
    EXPECT_TRUE(waitUntil([&] { return ++polls > 3; }, 5000));
    EXPECT_FALSE(waitUntil([] { return false; }, 50));
}

TEST(SupportSettle, PostedEventsAndAnimationsAreWaitedForNotGuessed) {
    // What was put off until the next turn, and what that puts off in turn.
    QStringList ran;
    // The second entry is posted only while the first runs, so handling just the events queued at
    // the start would miss it.
    QTimer::singleShot(0, [&ran] {
        ran.append(QStringLiteral("first"));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&ran] { ran.append(QStringLiteral("second")); },
            Qt::QueuedConnection);
    });
    EXPECT_TRUE(waitForPostedEvents());
    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

    // An animation that ends is waited for; one that repeats for ever is not.
    QWidget window;
    window.show();
    auto* fade = new QVariantAnimation(&window);
    fade->setDuration(150);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    auto* spinner = new QVariantAnimation(&window);
    spinner->setDuration(100);
    spinner->setStartValue(0.0);
    spinner->setEndValue(1.0);
    // A loop count of -1 repeats without end, so waiting for this one to stop would never finish.
    spinner->setLoopCount(-1);
    spinner->start();
    fade->start();
    EXPECT_TRUE(waitForAnimations());
    EXPECT_EQ(fade->state(), QAbstractAnimation::Stopped);
    // An exact comparison works because a finished animation is left on its end value.
    EXPECT_EQ(fade->currentValue().toDouble(), 1.0);
    EXPECT_EQ(spinner->state(), QAbstractAnimation::Running);
}

TEST(SupportUserDirectories, EachTestHasAFreshHome) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The added slash keeps a sibling from passing: with the home /tmp/a, the path /tmp/ab/data
    // does not match.
    EXPECT_TRUE(data.startsWith(QDir::homePath() + u'/')) << data.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data)) << "something is already stored in the new home";
    TempPreferences prefs;
    EXPECT_TRUE(prefs.store()->keys().isEmpty());
    // The write is waited for, so it has finished before the store is opened again and read.
    ASSERT_TRUE(waitFor(prefs.store()->setString(QStringLiteral("lang"), QStringLiteral("de"))));
    EXPECT_EQ(prefs.reopen()->getString(QStringLiteral("lang")), QStringLiteral("de"));
}

TEST(SupportHttpsServer, AnswersSeveralRequestsOnOneConnectionAndWaitsWhenAsked) {
    TestHttpsServer server;
    int count = 0;
    server.route("GET", QStringLiteral("/count"), [&count](const TestHttpRequest&) {
        // The counter rises once per handled request, so the bodies 1, 2 and 3 show that each get
        // reached the handler exactly once.
        return TestHttpResponse::text(QByteArray::number(++count));
    });
    const HttpClientPtr client = makeTestHttpClient();
    HttpRequest request;
    request.url = server.url(QStringLiteral("/count"));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(waitFor(client->get(request)).body, QByteArray::number(i));
    }
    request.url = server.url(QStringLiteral("/unknown"));
    EXPECT_EQ(waitFor(client->get(request)).status, 404);
    // Three counted requests plus the unknown path: a request answered with 404 is recorded too.
    EXPECT_EQ(server.requests().size(), 4);
}

TEST(SupportPocketBase, RecordListAnswersFollowTheRequest) {
    TestHttpsServer server;
    TestPocketBaseCollection collection(server, QStringLiteral("content_bundles"),
                                        QStringLiteral("/base"));
    EXPECT_EQ(collection.recordsPath(),
              QStringLiteral("/base/api/collections/content_bundles/records"));
    collection.addRecord({{"key", "chunk_a"},
                          {"enabled", true},
                          {"updated", "2024-01-01"},
                          {"payload", "{}"},
                          {"checksum", "aa"}});
    collection.addRecord({{"key", "chunk_b"},
                          {"enabled", true},
                          {"updated", "2024-03-01"},
                          {"payload", {{"items", ordered_json::object()}}}});
    // Shares its key with the first record and has the latest date, so it would head the list if
    // the enabled condition were ignored.
    collection.addRecord({{"key", "chunk_a"}, {"enabled", false}, {"updated", "2024-05-01"}});
    collection.addRecord({{"key", "chunk_c"}, {"enabled", true}, {"updated", "2024-04-01"}});

    const HttpClientPtr client = makeTestHttpClient();
    HttpRequest request;
    // Decoded, the filter is (key="chunk_a" || key="chunk_b") && enabled=true, newest first, with
    // two fields kept. The disabled chunk_a and chunk_c drop out, leaving chunk_b of March before
    // chunk_a of January.
    request.url = server.url(QStringLiteral(
        "/base/api/collections/content_bundles/records?perPage=4"
        "&filter=%28key%3D%22chunk_a%22+%7C%7C+key%3D%22chunk_b%22%29+%26%26+enabled%3Dtrue"
        "&sort=-updated&fields=key%2Cpayload"));
    const HttpResponse response = waitFor(client->get(request));
    ASSERT_TRUE(response.succeeded()) << response.errorText.toStdString();
    const ordered_json body = ordered_json::parse(response.body.toStdString());
    // The text can be compared literally because ordered_json keeps the order of insertion. Two
    // items at four per page make one page, and each payload keeps its stored type: an object for
    // chunk_b, a string for chunk_a.
    EXPECT_EQ(body.dump(),
              R"({"page":1,"perPage":4,"totalItems":2,"totalPages":1,"items":[)"
              R"({"key":"chunk_b","payload":{"items":{}}},{"key":"chunk_a","payload":"{}"}]})");

    EXPECT_EQ(pocketBaseRecordListBody(ordered_json::array({{{"key", "k"}}}), 2),
              R"({"page":1,"perPage":2,"totalItems":1,"totalPages":1,"items":[{"key":"k"}]})");
}

TEST(SupportScreenshot, WritesAPng) {
    QLabel label(QStringLiteral("Corvell"));
    label.resize(160, 40);
    // The slash and the space in the name both become underscores, so the slash makes no
    // subdirectory.
    const QString path = grabToPng(&label, QStringLiteral("support/label sample"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(QStringLiteral("/support_label_sample.png")));
    // Reading the file back proves that it decodes; a failed load would give a null image of size
    // 0 by 0.
    const QImage image(path);
    EXPECT_EQ(image.size(), QSize(160, 40));
}

TEST(SupportPocketBase, RefusesFiltersAndSortsTheContentRequestsNeverSendAndCapsThePage) {
    TestHttpsServer server;
    TestPocketBaseCollection collection(server);
    // 600 matching records exceed the cap of 500, so the cap shows in the answer.
    for (int i = 0; i < 600; ++i) {
        collection.addRecord({{"key", "k"}, {"enabled", true}, {"n", i}});
    }
    const HttpClientPtr client = makeTestHttpClient();
    struct Row {
        const char* query;
        int status;
        // Compared only for status 200; in the refused rows the 0 is just a filler.
        int items;
    };
    // The accepted rows show one key with or without parentheses, alternatives inside them, 30
    // items when no perPage is given, and 1200 cut to 500. The refused ones lack the enabled
    // condition, use single quotes, put the closing parenthesis after that condition, or sort by
    // created.
    const Row rows[] = {
        {"filter=key%3D%22k%22+%26%26+enabled%3Dtrue&perPage=2", 200, 2},
        {"filter=%28key%3D%22k%22%29+%26%26+enabled%3Dtrue&perPage=2", 200, 2},
        {"filter=%28key%3D%22x%22+%7C%7C+key%3D%22k%22%29+%26%26+enabled%3Dtrue", 200, 30},
        {"perPage=1200", 200, 500},
        {"filter=key%3D%22k%22", 400, 0},
        {"filter=key%3D%27k%27+%26%26+enabled%3Dtrue", 400, 0},
        {"filter=%28key%3D%22k%22+%7C%7C+key%3D%22x%22+%26%26+enabled%3Dtrue", 400, 0},
        {"filter=key%3D%22k%22+%26%26+enabled%3Dtrue&sort=-created", 400, 0},
    };
    for (const Row& row : rows) {
        HttpRequest request;
        request.url = server.url(collection.recordsPath() + u'?' + QString::fromLatin1(row.query));
        const HttpResponse response = waitFor(client->get(request));
        EXPECT_EQ(response.status, row.status) << row.query;
        if (row.status == 200) {
            const ordered_json body = ordered_json::parse(response.body.toStdString());
            EXPECT_EQ(body["items"].size(), size_t(row.items)) << row.query;
        }
    }
    // Refused requests are recorded as well, so the count equals the number of rows, eight.
    EXPECT_EQ(collection.requests().size(), qsizetype(std::size(rows)));
}

} // namespace system_platform_test_support_test
