#pragma once

#include "support/test_https_server.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

// The body of a PocketBase record-list answer:
// {"page":1,"perPage":N,"totalItems":T,"totalPages":P,"items":[...]}, T being the number of
// items and P the pages of N items they fill (at least 1).
QByteArray pocketBaseRecordListBody(const nlohmann::ordered_json& items, int perPage);
TestHttpResponse pocketBaseRecordListResponse(const nlohmann::ordered_json& items, int perPage);

// Faults the test back end plays on cue, each one answer (or non-answer) to one request.
enum class TestFault {
    redirect301,       // 301 to the same path on the same server
    notFound404,       // PocketBase's 404 body
    serverError500,    // PocketBase's 500 body
    declaredOverCap,   // Content-Length of 32 MiB + 1, then that many bytes
    undeclaredOverCap, // no Content-Length; the body grows to 48 MiB before the close
    headNeverComes,    // the connection stays open and nothing is sent
    bodyStalls,        // the head and half of a valid body, then nothing more
    invalidUtf8,       // a record list whose payload text holds a byte that is not UTF-8
    jsonArray,         // [] as the whole body
    jsonNumber,        // 42 as the whole body
    connectionDropped, // the connection is closed without an answer
    trickles,          // a valid record list, one byte a second (not in allTestFaults: it
                       // lasts as long as the client lets it)
};

// Every fault, for tables that run them all.
inline constexpr TestFault allTestFaults[] = {
    TestFault::redirect301,     TestFault::notFound404,       TestFault::serverError500,
    TestFault::declaredOverCap, TestFault::undeclaredOverCap, TestFault::headNeverComes,
    TestFault::bodyStalls,      TestFault::invalidUtf8,       TestFault::jsonArray,
    TestFault::jsonNumber,      TestFault::connectionDropped,
};

const char* testFaultName(TestFault fault);

// The answer that plays a fault on `server` for a request to `path`.
TestHttpResponse testFaultResponse(TestFault fault, const TestHttpsServer& server,
                                   const QString& path);

// How a record carries its payload: as JSON text (the form the real back end keeps byte for
// byte) or as a JSON object.
enum class PayloadForm { text, object };

// A PocketBase collection on the test server: answers
// GET <basePath>/api/collections/<collection>/records the way the real back end does for the
// content requests, from records that a test may change between requests.
//
// Requests (anything else about them is answered with 400, as PocketBase answers a filter it
// cannot read, so a wrongly built address fails the test that sends it):
//   filter   absent (every record), key="k" && enabled=true, or
//            (key="k1" || key="k2" ...) && enabled=true (one key in parentheses included);
//            a record matches when its "key" is one of the keys and its "enabled" is true
//   sort     absent, "updated" or "-updated" (newest first), over the records' "updated" texts
//   perPage  records per page, 30 when absent or not a positive number, at most 500 (larger
//            values are cut to 500 as PocketBase does); only the first page is answered
//   fields   the record members to return; absent: all
//
// Scripting a scenario, for example as one row of a table:
//
//   TestHttpsServer server;
//   TestPocketBaseCollection backend(server);
//   backend.publishChunk("medical_content_drugs", drugsChunk);      // text payload, checksum
//   backend.publishManifest("v1", {"medical_content_drugs"});        // from published records
//   backend.scriptFaults({TestFault::serverError500, std::nullopt}); // 1st fails, 2nd answered
//   backend.afterRequest(2, [](TestPocketBaseCollection& c) {        // changes after the 2nd
//       c.publishManifest("v2", {"medical_content_drugs"});
//   });
//   ... run the client ...
//   EXPECT_EQ(backend.requests().size(), 3);
//
// Data faults are record changes: addRecord(a copy) for a duplicate, setPayloadText(key, " ")
// for a blank payload, removeRecords(key) for a missing record, setEnabled(key, false).
class TestPocketBaseCollection {
public:
    explicit TestPocketBaseCollection(TestHttpsServer& server,
                                      QString collection = QStringLiteral("content_bundles"),
                                      QString basePath = QString());

    // The record objects, in stored order.
    nlohmann::ordered_json& records();
    void addRecord(nlohmann::ordered_json record);
    // The first record under that key, or null.
    nlohmann::ordered_json* record(const QString& key);
    void removeRecords(const QString& key);
    void setEnabled(const QString& key, bool enabled);
    // Replaces the first record's payload with this text, as it is (blank, not JSON, ...).
    void setPayloadText(const QString& key, const QString& text);

    // Adds, or replaces in place, the enabled record of `key` holding `chunk`: its payload
    // written by the compact writer (PayloadForm::text) or the object itself, "checksum" the
    // chunk checksum, "schemaVersion", "contentVersion" and "minAppVersion" from the chunk, and
    // an "updated" time later than every earlier one. Returns the checksum.
    QString publishChunk(const QString& key, const nlohmann::ordered_json& chunk,
                         PayloadForm form = PayloadForm::text);
    // Publishes, under `recordKey`, the manifest of those chunks with the checksums their
    // records hold now, and returns it.
    nlohmann::ordered_json
    publishManifest(const QString& contentVersion, const QStringList& chunkKeys,
                    const QString& recordKey = QStringLiteral("medical_content_manifest"));

    // The next requests to the collection play these steps in order, a fault or (nullopt) the
    // ordinary answer; once they are used up, every request gets the ordinary answer. Replaces
    // the steps not yet played.
    void scriptFaults(QList<std::optional<TestFault>> steps);
    // From now on every ordinary answer (not a fault) comes as over a slow link or from a busy
    // server: its head after `headDelayMs`, then its body at `bytesPerSecond` (0: at once).
    void pace(qint64 bytesPerSecond, int headDelayMs = 0);

    // Runs `change` right after the collection answered its `requestNumber`th request (counted
    // from 1 since it was made).
    void afterRequest(int requestNumber, std::function<void(TestPocketBaseCollection&)> change);

    // The requests the collection received, in order.
    const QList<TestHttpRequest>& requests() const;
    void clearRequests();

    // The path that the collection answers, e.g. "/api/collections/content_bundles/records".
    const QString& recordsPath() const { return m_path; }

    // Copies are handles on the same collection.

private:
    struct State;
    TestPocketBaseCollection(std::shared_ptr<State> state, QString path)
        : m_state(std::move(state)), m_path(std::move(path)) {}

    std::shared_ptr<State> m_state;
    QString m_path;
};
