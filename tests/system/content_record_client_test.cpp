/*
 * Drives the content-record client over real TLS requests against a local test server that stands
 * in for a PocketBase collection. A test publishes records in the backend, may script faults for
 * the coming requests, waits for the client's coroutine, and then checks both the result and the
 * requests the backend logged. Three kinds of failure are kept apart: a failed transfer gives an
 * empty optional, a faulty record throws during extraction, and a bad address or name throws when
 * the call is awaited. Records, scripted faults and the request log live as long as the fixture,
 * so loops over table rows reset what the previous row left behind.
 */
#include "system/services/content_record_client.h"

#include "core/models/content_manifest.h"
#include "core/services/content_record_access.h"
#include "core/services/json_reader.h"
#include "system/services/remote_config_http.h"

#include "support/test_https_server.h"
#include "support/test_pocketbase.h"
#include "support/wait.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace system_content_record_client_test {

using nlohmann::ordered_json;
using namespace std::chrono_literals;
namespace records = content_record_access;

namespace {

// Taken from the shared constant, so the boundary rows below move with the limit when it changes.
constexpr qint64 cap = records::maxResponseBytes;

// Without the test CA the handshake with the test server would be refused, and every test that
// expects no value would then pass for the wrong reason.
HttpClientOptions testTrust() {
    HttpClientOptions options;
    options.extraCaCertificates.append(testCaCertificate());
    return options;
}

// Calls the transport directly, without the client's retry and pause, so one call shows how a
// single fetch ends. An empty result covers every kind of failure. With the default of 5 s the
// wait may last 65,000 ms.
std::optional<ordered_json> getJson(const QUrl& url, std::chrono::milliseconds timeout = 5s) {
    // The wait outlasts the request's own limit, so the limit decides, not the wait.
    const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(timeout + 60s);
    return waitFor(remote_config_http::getRemoteJson(url, timeout, testTrust()),
                   static_cast<int>(bound.count()));
}

// GoogleTest builds a new fixture for each test, so nothing carries over between tests, only
// between the rows inside one.
class ContentRecordClientTest : public ::testing::Test {
protected:
    // Each call builds a separate client with its own fetcher, but all clients of one test talk to
    // the same server and write to the same pause list.
    ContentRecordClient client() {
        ContentRecordClient c;
        c.baseUrl = server.baseUrl().toString();
        c.fetchJson = remote_config_http::fetcher(testTrust());
        // Long enough for a TLS handshake on a loaded machine, short enough for the stalls.
        c.requestTimeout = 2s;
        // Kept different from requestTimeout, so that the limits recorded by a test reveal which
        // of the two was applied.
        c.payloadTimeout = 3s;
        // The record is shared with the client, so that a retry still pausing after a test has
        // given up waiting writes to a list that still exists.
        c.delay = [record = pauses](std::chrono::milliseconds pause) {
            return recordPause(record, pause);
        };
        return c;
    }

    // A static coroutine with by-value parameters: both are copied into the coroutine frame, so it
    // depends neither on the fixture nor on the lambda that started it. It finishes without
    // waiting, so a recorded pause costs the test no time.
    static QCoro::Task<> recordPause(std::shared_ptr<QList<std::chrono::milliseconds>> record,
                                     std::chrono::milliseconds pause) {
        record->append(pause);
        co_return;
    }

    // Must be declared before the backend, which is constructed from it and, as members are
    // destroyed in reverse order, is also gone before it.
    TestHttpsServer server;
    TestPocketBaseCollection backend{server};
    std::shared_ptr<QList<std::chrono::milliseconds>> pauses =
        std::make_shared<QList<std::chrono::milliseconds>>();
};

} // namespace

TEST_F(ContentRecordClientTest, EveryServerFaultYieldsNothing) {
    backend.publishManifest(QStringLiteral("v1"), {});
    const QUrl url = client().manifestUri();
    // Shows that the address works while no fault is scripted, so the empty results below can only
    // come from the faults.
    ASSERT_TRUE(getJson(url).has_value());
    for (const TestFault fault : allTestFaults) {
        backend.clearRequests();
        // Four copies cover the first request and the three repeats the network layer may send.
        // With fewer, a repeat could reach the healthy manifest and produce a value.
        backend.scriptFaults(QList<std::optional<TestFault>>(4, fault));
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(getJson(url, 2s).has_value()) << testFaultName(fault);
        // A stall ends at the time-out, an oversized body without being read to its end.
        EXPECT_LT(clock.elapsed(), 12000) << testFaultName(fault);
        // A redirect is not followed; a GET whose connection closed before any answer may be
        // sent again, up to three times, by the network layer itself.
        if (fault == TestFault::connectionDropped) {
            EXPECT_LE(backend.requests().size(), 4);
        } else {
            EXPECT_EQ(backend.requests().size(), 1) << testFaultName(fault);
        }
        // A fault met by a single request leaves three of its four copies unused; they are dropped
        // here.
        backend.scriptFaults({});
    }
}

TEST_F(ContentRecordClientTest, TheGetAsksForJsonAndTakesOnlyObjectsOfStrictUtf8) {
    struct Row {
        const char* name;
        QByteArray body;
        bool accepted;
    };
    // The NUL row passes its length, 2 + 1 + 7 = 10 bytes, because a bare literal would end at the
    // NUL and leave a valid {}. The malformed bytes each break one UTF-8 rule: C0 AF is a two-byte
    // form of "/", ED A0 80 is U+D800, F4 90 80 80 is U+110000. The last number is 2^64, one more
    // than an unsigned 64-bit integer holds.
    const Row rows[] = {
        {"object", R"({"items":[],"text":"Parasetamol ağrı için; Schmerz"})", true},
        {"object with a leading byte-order mark", "\xEF\xBB\xBF{}", true},
        {"array", "[{}]", false},
        {"number", "42", false},
        {"text", R"("{}")", false},
        {"null", "null", false},
        {"empty", "", false},
        {"not JSON", "<html>maintenance</html>", false},
        {"object and garbage after a NUL", QByteArray("{}\0{\"x\":1}", 10), false},
        {"overlong encoding", "{\"a\":\"\xC0\xAF\"}", false},
        {"encoded surrogate", "{\"a\":\"\xED\xA0\x80\"}", false},
        {"lone continuation byte", "{\"a\":\"\x80\"}", false},
        {"cut multi-byte character", "{\"a\":\"\xC3\"}", false},
        {"code point beyond U+10FFFF", "{\"a\":\"\xF4\x90\x80\x80\"}", false},
        {"byte FF outside texts", "{\"a\":1}\xFF", false},
        {"integer beyond 64 bits", R"({"n":18446744073709551616})", false},
    };
    for (const Row& row : rows) {
        server.route("GET", QStringLiteral("/body"), TestHttpResponse::json(row.body));
        EXPECT_EQ(getJson(server.url(QStringLiteral("/body"))).has_value(), row.accepted)
            << row.name;
    }
    // Any row's request would do, as the headers do not depend on the body. The identity encoding
    // asks for an uncompressed answer, so the bytes sent are the bytes measured against the cap.
    const TestHttpRequest& seen = server.requests().first();
    EXPECT_EQ(seen.header("accept"), "application/json");
    EXPECT_EQ(seen.header("accept-encoding"), "identity");
}

// The declared form of the limit is the faults' declaredOverCap; the client's own test covers
// a declared length of exactly its cap.
TEST_F(ContentRecordClientTest, BodiesUpToTheCapAreRead) {
    struct Row {
        const char* name;
        qint64 size;
        bool declared;
        bool accepted;
    };
    const Row rows[] = {
        {"exactly the cap, undeclared", cap, false, true},
        {"one byte over, undeclared", cap + 1, false, false},
    };
    for (const Row& row : rows) {
        // JSON permits white space after the value, so the padded body stays valid and the row one
        // byte over can only be refused for its size.
        TestHttpResponse response = TestHttpResponse::json(R"({"size":"exact"})");
        response.generatedBodyBytes = row.size; // white space after the object
        response.generatedFill = ' ';
        response.declareLength = row.declared;
        server.route("GET", QStringLiteral("/big"), response);
        // Far above the 5 s default, so that a slow transfer of a body as large as the cap is not
        // mistaken for a refusal.
        const auto value = getJson(server.url(QStringLiteral("/big")), 90s);
        EXPECT_EQ(value.has_value(), row.accepted) << row.name;
        if (value) {
            EXPECT_EQ(*value, ordered_json({{"size", "exact"}})) << row.name;
        }
    }
}

TEST_F(ContentRecordClientTest, RetriesOnceAfterThePause) {
    // The steps are used up one per request, and requests after the last step get the healthy
    // manifest. The number of requests is therefore 1 without a fault and 2 with one or two, since
    // there is no third attempt.
    struct Row {
        const char* name;
        QList<std::optional<TestFault>> steps;
        bool carriesPayload;
        bool answered;
        int requests;
    };
    const Row rows[] = {
        {"first answer", {}, false, true, 1},
        {"server error, then an answer", {TestFault::serverError500}, false, true, 2},
        {"time-out, then an answer", {TestFault::headNeverComes}, false, true, 2},
        {"payload request stalls, then an answer", {TestFault::bodyStalls}, true, true, 2},
        {"two failures", {TestFault::serverError500, TestFault::jsonArray}, false, false, 2},
        {"two time-outs", {TestFault::headNeverComes, TestFault::headNeverComes}, true, false, 2},
    };
    backend.publishManifest(QStringLiteral("v7"), {});
    for (const Row& row : rows) {
        backend.clearRequests();
        backend.scriptFaults(row.steps);
        pauses->clear();
        ContentRecordClient c = client();
        QList<remote_config_http::RequestLimits> limits;
        // Notes the limits of each attempt and then performs the real request, so the scripted
        // faults still take effect.
        c.fetchJson = [&limits](QUrl url, remote_config_http::RequestLimits given,
                                remote_config_http::Received) {
            limits.append(given);
            return remote_config_http::getRemoteJson(std::move(url), given, testTrust());
        };
        // Even the slowest row, two payload time-outs of 3 s, ends well inside 30 s, because the
        // pauses are only recorded.
        const auto value = waitFor(c.fetchWithRetry(c.manifestUri(), row.carriesPayload), 30000);
        EXPECT_EQ(value.has_value(), row.answered) << row.name;
        if (value) {
            const auto payloads = records::extractRecordPayloadsByKey(*value);
            EXPECT_EQ(payloads.at(records::manifestKey).at("contentVersion"), "v7") << row.name;
        }
        EXPECT_EQ(backend.requests().size(), row.requests) << row.name;
        // One pause of 1500 ms between two attempts, none after the last.
        const QList<std::chrono::milliseconds> expectedPauses =
            row.requests == 2 ? QList<std::chrono::milliseconds>{1500ms}
                              : QList<std::chrono::milliseconds>{};
        EXPECT_EQ(*pauses, expectedPauses) << row.name;
        const auto timeout = row.carriesPayload ? c.payloadTimeout : c.requestTimeout;
        // Both attempts must get the same full limits: the second is not shortened by the time the
        // first used up. A payload row with two requests expects two entries made from 3 s, a
        // plain one two entries made from 2 s.
        EXPECT_EQ(limits, QList<remote_config_http::RequestLimits>(
                              row.requests, remote_config_http::RequestLimits::of(timeout)))
            << row.name;
    }

    // Without an injected delay the pause is a real one.
    backend.scriptFaults({TestFault::notFound404});
    ContentRecordClient real = client();
    // Clearing the injected function makes the client wait by itself, for the shortened retryDelay
    // set next.
    real.delay = nullptr;
    real.retryDelay = 120ms;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(waitFor(real.fetchManifestRecords(), 30000).has_value());
    // Only a lower bound is checked, as the upper one would depend on the load of the machine. The
    // 404 also shows that this status is retried like a server error.
    EXPECT_GE(clock.elapsed(), 120);
}

// Every chunk is asked for by itself (its key alone, page size 2), however many there are, so
// that no answer has to hold more than one chunk; the reply cap still guards each answer.
TEST_F(ContentRecordClientTest, EachChunkIsFetchedByItselfUnderTheCap) {
    QMap<QString, QString> checksums;
    for (int i = 0; i < 3; ++i) {
        const QString key = QStringLiteral("c%1").arg(i);
        // A braced list whose elements are all pairs led by a string becomes a JSON object, so
        // items is {"n":0,"dose":1.0} for the first chunk and not an array of pairs.
        const ordered_json chunk = {
            {"schemaVersion", 1}, {"contentVersion", "v1"}, {"items", {{"n", i}, {"dose", 1.0}}}};
        checksums.insert(key, backend.publishChunk(key, chunk));
    }
    // One client serves the whole loop. A call to client() per chunk would create a new fetcher
    // each time, and the connection count below would no longer show reuse.
    const ContentRecordClient c = client();
    const int connectionsBefore = server.connectionsAccepted();
    for (auto it = checksums.cbegin(); it != checksums.cend(); ++it) {
        // Emptied for each chunk, so that first() below is the request for this key.
        backend.clearRequests();
        auto response = waitFor(c.fetchChunkRecord(it.key()), 30000);
        ASSERT_TRUE(response.has_value()) << it.key().toStdString();
        ASSERT_EQ(backend.requests().size(), 1);
        EXPECT_EQ(backend.requests().first().queryValue(QStringLiteral("filter")),
                  QStringLiteral("(key=\"") + it.key() + QStringLiteral("\") && enabled=true"));
        // Two is the smallest page that can still reveal a second record with the same key, which
        // the extraction reports as an error.
        EXPECT_EQ(backend.requests().first().queryValue(QStringLiteral("perPage")),
                  QStringLiteral("2"));
        const auto payloads = records::extractRecordPayloadsByKey(std::move(*response));
        ASSERT_EQ(payloads.size(), 1u);
        // Recomputed from the received payload and compared with the value returned on publishing,
        // which shows that the content survived storage, transfer and extraction unchanged.
        EXPECT_EQ(content_manifest::chunkContentChecksum(payloads.at(it.key())), it.value());
    }

    // The chunks went one after another over one kept-alive connection: one handshake.
    EXPECT_EQ(server.connectionsAccepted() - connectionsBefore, 1);

    // A chunk whose answer passes the cap, or that fails twice, yields nothing; the shared
    // client guards every answer alike and still serves the next chunk.
    backend.clearRequests();
    // Two faults match the two attempts of one fetch, so each script is used up by its own chunk.
    // The two failing fetches make the 4 requests counted below, and the next fetch for c2 meets
    // no fault.
    backend.scriptFaults({TestFault::declaredOverCap, TestFault::undeclaredOverCap});
    EXPECT_FALSE(waitFor(c.fetchChunkRecord(QStringLiteral("c0")), 60000).has_value());
    backend.scriptFaults({TestFault::serverError500, TestFault::serverError500});
    EXPECT_FALSE(waitFor(c.fetchChunkRecord(QStringLiteral("c1")), 30000).has_value());
    EXPECT_EQ(backend.requests().size(), 4);
    EXPECT_TRUE(waitFor(c.fetchChunkRecord(QStringLiteral("c2")), 30000).has_value());
    backend.scriptFaults({TestFault::undeclaredOverCap, TestFault::undeclaredOverCap});
    EXPECT_FALSE(waitFor(c.fetchChunkRecord(QStringLiteral("c2")), 60000).has_value());
}

// The operation's deadline bounds each request as a whole but never shortens the time a request
// may go without progress: a slow answer whose bytes keep coming is not cut to a share of the
// time left.
TEST_F(ContentRecordClientTest, TheDeadlineBoundsTheWholeRequestNotItsProgress) {
    backend.publishManifest(QStringLiteral("v7"), {});
    struct Row {
        const char* name;
        std::optional<std::chrono::milliseconds> wholeLimit;
        std::chrono::milliseconds deadlineIn;
        std::chrono::milliseconds stall;    // the limit the request got
        std::chrono::milliseconds maxWhole; // at most this in all
        std::chrono::milliseconds minWhole; // at least this in all
    };
    // The requests carry a payload, so the stall limit stays 3 s in every row. The whole limit is
    // the smaller of the configured one and the time left: 9 s by default against 600 s gives
    // exactly 9 s, 9 s against 4 s gives at most 4 s, and 1200 s against 900 s gives at most 900
    // s. The last two rows allow 1 s for the time that passes before the request starts.
    const Row rows[] = {
        {"far deadline, default whole limit", std::nullopt, 600s, 3s, 9s, 9s},
        {"near deadline", std::nullopt, 4s, 3s, 4s, 3s},
        {"whole limit of its own", 1200s, 900s, 3s, 900s, 899s},
    };
    for (const Row& row : rows) {
        ContentRecordClient c = client();
        c.wholeRequestLimit = row.wholeLimit;
        // Set for each row just before the fetch, so that hardly any of it is spent when the
        // limits are worked out.
        c.deadline = std::chrono::steady_clock::now() + row.deadlineIn;
        QList<remote_config_http::RequestLimits> limits;
        c.fetchJson = [&limits](QUrl url, remote_config_http::RequestLimits given,
                                remote_config_http::Received) {
            limits.append(given);
            return remote_config_http::getRemoteJson(std::move(url), given, testTrust());
        };
        ASSERT_TRUE(waitFor(c.fetchWithRetry(c.manifestUri(), true), 30000).has_value())
            << row.name;
        // A retry would add a second entry, computed from a shorter remaining time, so exactly one
        // request is required before its limits are judged.
        ASSERT_EQ(limits.size(), 1) << row.name;
        EXPECT_EQ(limits.first().stall, row.stall) << row.name;
        EXPECT_LE(limits.first().whole, row.maxWhole) << row.name;
        EXPECT_GE(limits.first().whole, row.minWhole) << row.name;
    }
}

TEST_F(ContentRecordClientTest, RecordFaultsReachTheExtraction) {
    const ordered_json drugs = {{"schemaVersion", 1},
                                {"items", {{"drugs", ordered_json::array()}}}};
    // Each change alters the backend after the same healthy chunk has been published, so a row's
    // outcome depends on that change alone.
    struct Row {
        const char* name;
        std::function<void(TestPocketBaseCollection&)> change;
        const char* outcome; // the payload's contentVersion, "-" for no payload, or the error
    };
    const Row rows[] = {
        {"the published chunk", [](TestPocketBaseCollection&) {}, "v1"},
        {"a missing record", [](TestPocketBaseCollection& b) { b.removeRecords("chunk_a"); }, "-"},
        {"a disabled record", [](TestPocketBaseCollection& b) { b.setEnabled("chunk_a", false); },
         "-"},
        {"a duplicate record",
         [](TestPocketBaseCollection& b) { b.addRecord(*b.record("chunk_a")); },
         "FormatException: Duplicate enabled content record for \"chunk_a\"."},
        {"a blank payload before a usable duplicate",
         [](TestPocketBaseCollection& b) {
             // Copied before the text is blanked, so the copy keeps the usable payload. The blank
             // record is then passed over rather than counted as a duplicate, and v1 is found.
             ordered_json copy = *b.record("chunk_a");
             b.setPayloadText("chunk_a", " \n");
             copy["updated"] = "2025-01-01 00:00:00.000Z"; // listed after the blank one
             b.addRecord(copy);
         },
         "v1"},
        {"a payload object",
         [](TestPocketBaseCollection& b) {
             b.publishChunk("chunk_a", {{"contentVersion", "v2"}}, PayloadForm::object);
         },
         "v2"},
        {"a payload text that is not JSON",
         [](TestPocketBaseCollection& b) { b.setPayloadText("chunk_a", "{\"items\":"); },
         "JsonFormatException"},
    };
    for (const Row& row : rows) {
        // Removes what the previous row's change left behind; an extra copy of chunk_a would
        // otherwise make the next row fail as a duplicate.
        backend.records() = ordered_json::array();
        ordered_json chunk = drugs;
        chunk["contentVersion"] = "v1";
        backend.publishChunk(QStringLiteral("chunk_a"), chunk);
        row.change(backend);
        auto response = waitFor(client().fetchChunkRecord(QStringLiteral("chunk_a")), 30000);
        // An answer is expected in every row, even for broken records: the client hands on what
        // the server sent, and only the extraction judges it.
        ASSERT_TRUE(response.has_value()) << row.name;
        QString outcome;
        try {
            const auto payloads = records::extractRecordPayloadsByKey(std::move(*response));
            // Looked up with find, because a missing key is a regular outcome here and at() would
            // throw. A payload without a contentVersion would give an empty text, which matches no
            // row.
            const auto it = payloads.find(QStringLiteral("chunk_a"));
            outcome = it == payloads.end()
                          ? QStringLiteral("-")
                          : QString::fromStdString(it->second.value("contentVersion", ""));
        } catch (const JsonFormatException&) {
            // Only the type is noted here, while the next handler keeps the whole message, so the
            // duplicate row also pins its wording.
            outcome = QStringLiteral("JsonFormatException");
        } catch (const FormatException& error) {
            outcome = error.toString();
        }
        EXPECT_EQ(outcome, QString::fromUtf8(row.outcome)) << row.name;
    }
}

TEST_F(ContentRecordClientTest, AManifestThatChangesBetweenTwoCalls) {
    backend.publishChunk(QStringLiteral("chunk_a"), {{"items", {{"a", 1}}}});
    backend.publishManifest(QStringLiteral("v1"), {"chunk_a"});
    // Runs once the first request has been served, so the first call sees v1 and the second v2,
    // without any timing in the test.
    backend.afterRequest(1, [](TestPocketBaseCollection& b) {
        b.publishChunk(QStringLiteral("chunk_a"), {{"items", {{"a", 2}}}});
        b.publishManifest(QStringLiteral("v2"), {"chunk_a"});
    });
    // The same client makes both calls; if it kept the manifest from the first, the list would
    // read v1 twice.
    const ContentRecordClient c = client();
    QStringList versions;
    for (int i = 0; i < 2; ++i) {
        auto response = waitFor(c.fetchManifestRecords(), 30000);
        ASSERT_TRUE(response.has_value());
        const auto payloads = records::extractRecordPayloadsByKey(std::move(*response));
        const ContentManifest manifest =
            ContentManifest::parseMap(payloads.at(records::manifestKey));
        versions.append(manifest.contentVersion());
    }
    EXPECT_EQ(versions, QStringList({"v1", "v2"}));
}

TEST_F(ContentRecordClientTest, ABasePathIsKeptAndAddressFaultsThrowWhenAwaited) {
    // A second collection on the same server under its own path, with its own request log. The
    // count of 1 below proves that the request kept the /pb/v1 prefix and that the surplus slashes
    // did no harm.
    TestPocketBaseCollection nested(server, QStringLiteral("content_bundles"),
                                    QStringLiteral("/pb/v1"));
    nested.publishManifest(QStringLiteral("nested"), {});
    ContentRecordClient c = client();
    c.baseUrl = server.baseUrl().toString() + QStringLiteral("/pb/v1//");
    const auto response = waitFor(c.fetchManifestRecords(), 30000);
    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(nested.requests().size(), 1);

    c.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    // A refused address throws instead of giving an empty result, so a configuration mistake
    // cannot pass for a network failure.
    EXPECT_THROW(waitFor(c.fetchManifestRecords(), 30000), FormatException);
    // The valid address is put back, so that the next exception can only come from the collection
    // name.
    c.baseUrl = server.baseUrl().toString();
    c.collection = QStringLiteral("Content");
    EXPECT_THROW(waitFor(c.fetchLegacyRecords(), 30000), ArgumentError);
    // Uses a new client, as c still carries the refused collection name. The temporary lives until
    // the end of the full expression and so outlasts the wait.
    EXPECT_THROW(waitFor(client().fetchChunkRecord(QStringLiteral("not ok")), 30000),
                 ArgumentError);
}

} // namespace system_content_record_client_test
