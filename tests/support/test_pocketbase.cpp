/*
 * Imitates the record list endpoint of a PocketBase server on a TestHttpsServer, with the records
 * held in memory as JSON. A collection registers one GET route when it is made; each request is
 * logged and numbered, then gets either the next scripted fault or a real answer that is filtered,
 * sorted, cut to one page and reduced to the wanted fields. Changes scheduled for that request
 * number run after the answer is built, so they show from the next request on. The test and the
 * route work on the same state, which the route holds only weakly. Chunks have to be published
 * before the manifest that lists them, because it copies their checksums.
 */
#include "support/test_pocketbase.h"

#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "core/services/content_record_access.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <string>

using nlohmann::ordered_json;

namespace {

// `total` counts the matches before the cut to a page, so it can be larger than the number of
// items. The page number is fixed at 1.
QByteArray recordListBody(ordered_json page, int perPage, qint64 total) {
    // Guards the division below against 0; the body still reports perPage as it was given.
    const qint64 pageSize = std::max(perPage, 1);
    ordered_json body = ordered_json::object();
    body["page"] = 1;
    body["perPage"] = perPage;
    body["totalItems"] = total;
    // Rounds up, with at least one page: 5 records at 2 per page give (5 + 1) / 2 = 3, and no
    // records give 1.
    body["totalPages"] = std::max<qint64>(1, (total + pageSize - 1) / pageSize);
    body["items"] = std::move(page);
    return QByteArray::fromStdString(body.dump());
}

// `what` goes into the JSON text as it is, so it must not contain quotes or backslashes.
TestHttpResponse badRequest(const char* what) {
    return TestHttpResponse::json(
        QByteArray(R"({"code":400,"message":"Something went wrong while processing your )"
                   R"(request. )") +
            what + R"(","data":{}})",
        400);
}

// The keys of a filter in one of the two forms the content requests use; no value for any
// other filter.
std::optional<QStringList> filterKeys(const QString& filter) {
    // Both forms are anchored at the two ends, so a filter with anything added is refused instead
    // of being half understood.
    static const QRegularExpression single(
        QStringLiteral(R"re(\Akey="([^"]*)" && enabled=true\z)re"));
    // For (key="a" || key="b") && enabled=true the capture is the part inside the parentheses,
    // from which `term` then picks a and b. A single key in parentheses matches too.
    static const QRegularExpression grouped(
        QStringLiteral(R"re(\A\((key="[^"]*"(?: \|\| key="[^"]*")*)\) && enabled=true\z)re"));
    static const QRegularExpression term(QStringLiteral(R"re(key="([^"]*)")re"));
    if (const auto match = single.match(filter); match.hasMatch()) {
        return QStringList{match.captured(1)};
    }
    const auto match = grouped.match(filter);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    QStringList keys;
    for (auto it = term.globalMatch(match.captured(1)); it.hasNext();) {
        keys.append(it.next().captured(1));
    }
    return keys;
}

// A missing key or one that is not a string reads as empty, so tests can store malformed records
// without making the lookups throw.
std::string keyOf(const ordered_json& record) {
    const auto key = record.find("key");
    return key != record.end() && key->is_string() ? key->get<std::string>() : std::string();
}

// The order matters: sorting needs "updated" even when the request does not ask for that field,
// and the total has to be taken before the page is cut.
TestHttpResponse answerRecordList(const ordered_json& records, const TestHttpRequest& request) {
    const std::optional<QString> filter = request.queryValue(QStringLiteral("filter"));
    std::optional<QStringList> keys;
    if (filter) {
        // An unknown filter gets a 400 rather than the full list, so a client that changes its
        // query fails visibly in the tests.
        keys = filterKeys(*filter);
        if (!keys) {
            return badRequest("Invalid filter parameters.");
        }
    }

    ordered_json matched = ordered_json::array();
    for (const ordered_json& record : records) {
        if (!record.is_object()) {
            continue;
        }
        // Only a real true counts as enabled; a missing flag reads as null and is left out.
        // Without a filter, disabled records are listed as well.
        if (keys && (!keys->contains(QString::fromStdString(keyOf(record))) ||
                     record.value("enabled", ordered_json()) != ordered_json(true))) {
            continue;
        }
        matched.push_back(record);
    }

    const QString sort = request.queryValue(QStringLiteral("sort")).value_or(QString());
    if (!sort.isEmpty()) {
        if (sort != QLatin1String("updated") && sort != QLatin1String("-updated")) {
            return badRequest("Invalid sort parameters.");
        }
        const bool descending = sort.startsWith(u'-');
        // Descending swaps the comparison instead of reversing the list, so records with equal
        // stamps keep their stored order in both directions.
        std::stable_sort(matched.begin(), matched.end(),
                         [&](const ordered_json& a, const ordered_json& b) {
                             // A missing stamp reads as null, which sorts before any string: first
                             // when ascending, last when descending.
                             const ordered_json av = a.value("updated", ordered_json());
                             const ordered_json bv = b.value("updated", ordered_json());
                             return descending ? bv < av : av < bv;
                         });
    }

    // Stays in force when the parameter is absent, not a number or not positive; larger requests
    // are capped at the page limit.
    int perPage = 30;
    if (const auto text = request.queryValue(QStringLiteral("perPage"))) {
        bool ok = false;
        const int value = text->toInt(&ok);
        if (ok && value > 0) {
            perPage = std::min(value, content_record_access::maxPageSize);
        }
    }
    QStringList fields;
    const QString fieldList = request.queryValue(QStringLiteral("fields")).value_or(QString());
    // Blanks around the names are dropped, so "key, updated" works. With no names left, whole
    // records are returned.
    for (const QString& field : fieldList.split(u',', Qt::SkipEmptyParts)) {
        fields.append(field.trimmed());
    }

    const auto total = static_cast<qint64>(matched.size());
    ordered_json page = ordered_json::array();
    for (qint64 i = 0; i < std::min<qint64>(total, perPage); ++i) {
        const ordered_json& record = matched[static_cast<size_t>(i)];
        if (fields.isEmpty()) {
            page.push_back(record);
            continue;
        }
        ordered_json picked = ordered_json::object();
        // Going through the record keeps its own field order, and a requested name that it lacks
        // is simply missing from the result.
        for (auto it = record.begin(); it != record.end(); ++it) {
            if (fields.contains(QString::fromStdString(it.key()))) {
                picked[it.key()] = it.value();
            }
        }
        page.push_back(std::move(picked));
    }
    return TestHttpResponse::json(recordListBody(std::move(page), perPage, total));
}

} // namespace

// The items are not cut to perPage: 5 items with a perPage of 2 all appear in the body, with a
// total of 5 and 3 pages. Anything but an array counts as an empty list.
QByteArray pocketBaseRecordListBody(const ordered_json& items, int perPage) {
    const ordered_json page = items.is_array() ? items : ordered_json::array();
    return recordListBody(page, perPage, static_cast<qint64>(page.size()));
}

TestHttpResponse pocketBaseRecordListResponse(const ordered_json& items, int perPage) {
    return TestHttpResponse::json(pocketBaseRecordListBody(items, perPage));
}

const char* testFaultName(TestFault fault) {
    switch (fault) {
    case TestFault::redirect301:
        return "redirect 301";
    case TestFault::notFound404:
        return "not found 404";
    case TestFault::serverError500:
        return "server error 500";
    case TestFault::declaredOverCap:
        return "declared length over the cap";
    case TestFault::undeclaredOverCap:
        return "undeclared body growing past the cap";
    case TestFault::headNeverComes:
        return "head never comes";
    case TestFault::bodyStalls:
        return "body stalls";
    case TestFault::invalidUtf8:
        return "invalid UTF-8";
    case TestFault::jsonArray:
        return "JSON array";
    case TestFault::jsonNumber:
        return "JSON number";
    case TestFault::connectionDropped:
        return "connection dropped";
    case TestFault::trickles:
        return "trickles";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}

// Builds the answer for one fault. `server` and `path` matter only for the redirect, which needs
// an absolute address.
TestHttpResponse testFaultResponse(TestFault fault, const TestHttpsServer& server,
                                   const QString& path) {
    constexpr qint64 cap = content_record_access::maxResponseBytes;
    TestHttpResponse response;
    switch (fault) {
    case TestFault::redirect301:
        // Leads back to `path` on the same server, so a client that follows it shows up there with
        // one more request.
        return TestHttpResponse::redirect(301, server.url(path).toString());
    case TestFault::notFound404:
        return TestHttpResponse::json(
            R"({"code":404,"message":"The requested resource wasn't found.","data":{}})", 404);
    case TestFault::serverError500:
        return TestHttpResponse::json(
            R"({"code":500,"message":"Something went wrong while processing your request.",)"
            R"("data":{}})",
            500);
    case TestFault::declaredOverCap:
        // One byte over the limit and declared in the head, so a client can refuse it before
        // reading any of the body.
        response.generatedBodyBytes = cap + 1;
        return response;
    case TestFault::undeclaredOverCap:
        // Half as much again as the limit, with no length declared, so a client notices only by
        // counting what it receives.
        response.generatedBodyBytes = cap + cap / 2;
        response.declareLength = false;
        return response;
    case TestFault::headNeverComes:
        response.holdWithoutAnswer = true;
        return response;
    case TestFault::bodyStalls:
        response = pocketBaseRecordListResponse(ordered_json::array(), 2);
        // The head promises the full length but half of the JSON never comes, as no resume is set.
        response.stallAfter = response.body.size() / 2;
        return response;
    case TestFault::trickles:
        response = pocketBaseRecordListResponse(ordered_json::array(), 2);
        // A byte every second keeps the transfer alive, so a longer timeout that restarts with
        // each byte never fires; only a limit on the whole request ends it.
        response.trickleIntervalMs = 1000;
        return response;
    case TestFault::invalidUtf8:
        // The outer JSON is well formed apart from two raw bytes: C3 opens a two-byte UTF-8
        // sequence, but 28 is no continuation byte. They stand in a literal of their own because
        // raw strings do not process escapes.
        return TestHttpResponse::json(
            R"({"page":1,"perPage":2,"totalItems":1,"totalPages":1,"items":[{"key":)"
            R"("medical_content_manifest","payload":"{\"a\":\")"
            "\xC3\x28"
            R"(\"}"}]})");
    case TestFault::jsonArray:
        // This and the number below are valid JSON, but not the object that a record list has to
        // be.
        return TestHttpResponse::json("[]");
    case TestFault::jsonNumber:
        return TestHttpResponse::json("42");
    case TestFault::connectionDropped:
        return TestHttpResponse::dropped();
    }
    return response;
}

// Shared by the collection, the handles given to scheduled changes and, weakly, the route on the
// server.
struct TestPocketBaseCollection::State {
    ordered_json records = ordered_json::array();
    QList<std::optional<TestFault>> steps;
    // Keyed by request number; several changes under one number run in the order in which they
    // were added.
    std::multimap<int, std::function<void(TestPocketBaseCollection&)>> changes;
    QList<TestHttpRequest> requests;
    // Counts on when the request log is cleared, so it can differ from the size of the log.
    int answered = 0;
    int stamp = 0;
    qint64 bytesPerSecond = 0;
    int headDelayMs = 0;
};

TestPocketBaseCollection::TestPocketBaseCollection(TestHttpsServer& server, QString collection,
                                                   QString basePath)
    : m_state(std::make_shared<State>()), m_path(basePath + QStringLiteral("/api/collections/") +
                                                 collection + QStringLiteral("/records")) {
    // A plain pointer is enough, as the route that uses it is stored in that same server.
    const TestHttpsServer* host = &server;
    server.route("GET", m_path,
                 [weak = std::weak_ptr<State>(m_state), path = m_path,
                  host](const TestHttpRequest& request) {
                     const std::shared_ptr<State> state = weak.lock();
                     if (!state) {
                         return TestHttpResponse::text("collection gone", 404);
                     }
                     state->requests.append(request);
                     const int number = ++state->answered;
                     TestHttpResponse response;
                     std::optional<TestFault> step;
                     if (!state->steps.isEmpty()) {
                         // An empty step uses up its turn with a normal answer: with {none, fault}
                         // the first request succeeds, the second fails and the third succeeds
                         // again.
                         step = state->steps.takeFirst();
                     }
                     if (step) {
                         response = testFaultResponse(*step, *host, path);
                     } else {
                         response = answerRecordList(state->records, request);
                         // Delay and rate apply to normal answers only; a fault keeps the timing
                         // it was built with.
                         response.delayMs = state->headDelayMs;
                         response.bytesPerSecond = state->bytesPerSecond;
                     }
                     // A second object on the same state, so a change can use the public methods
                     // without the route depending on where the test's own object lives.
                     TestPocketBaseCollection handle(state, path);
                     // Numbers start at 1 and are not reused, so each change runs at most once
                     // although it stays in the map.
                     const auto [first, last] = state->changes.equal_range(number);
                     for (auto it = first; it != last; ++it) {
                         it->second(handle);
                     }
                     return response;
                 });
}

ordered_json& TestPocketBaseCollection::records() {
    return m_state->records;
}

void TestPocketBaseCollection::addRecord(ordered_json record) {
    m_state->records.push_back(std::move(record));
}

// Gives the first match, or null. The pointer leads into the record array, so adding or removing
// records may invalidate it.
ordered_json* TestPocketBaseCollection::record(const QString& key) {
    for (ordered_json& record : m_state->records) {
        if (record.is_object() && keyOf(record) == key.toStdString()) {
            return &record;
        }
    }
    return nullptr;
}

// Removes duplicates of the key too, and keeps entries that are not objects. Other records hold
// their order.
void TestPocketBaseCollection::removeRecords(const QString& key) {
    ordered_json kept = ordered_json::array();
    for (ordered_json& record : m_state->records) {
        if (!record.is_object() || keyOf(record) != key.toStdString()) {
            kept.push_back(std::move(record));
        }
    }
    m_state->records = std::move(kept);
}

// Unlike record, this reaches every record with the key; an unknown key changes nothing.
void TestPocketBaseCollection::setEnabled(const QString& key, bool enabled) {
    for (ordered_json& record : m_state->records) {
        if (record.is_object() && keyOf(record) == key.toStdString()) {
            record["enabled"] = enabled;
        }
    }
}

// The checksum and the stamp stay as they were, so the record can carry a payload that no longer
// matches its checksum.
void TestPocketBaseCollection::setPayloadText(const QString& key, const QString& text) {
    if (ordered_json* found = record(key)) {
        (*found)["payload"] = text.toStdString();
    }
}

QString TestPocketBaseCollection::publishChunk(const QString& key, const ordered_json& chunk,
                                               PayloadForm form) {
    // Taken from the chunk itself and not from its encoded form, so text and object payloads get
    // the same checksum.
    const QString checksum = content_manifest::chunkContentChecksum(chunk);
    // Grows with each publish and becomes minutes and seconds: 75 gives 00:01:15. The leading
    // zeros make text order agree with publish order, until the stamp wraps at 3600.
    const int stamp = ++m_state->stamp;
    ordered_json fresh = {
        {"key", key.toStdString()},
        {"enabled", true},
        {"schemaVersion", chunk.value("schemaVersion", ordered_json(1))},
        {"contentVersion", chunk.value("contentVersion", ordered_json(""))},
        {"minAppVersion", chunk.value("minAppVersion", ordered_json(""))},
        {"payload", form == PayloadForm::text
                        ? ordered_json(canonical_json::compactJsonEncode(chunk).toStdString())
                        : chunk},
        {"checksum", checksum.toStdString()},
        {"updated", QStringLiteral("2026-01-01 00:%1:%2.000Z")
                        .arg(stamp / 60 % 60, 2, 10, QLatin1Char('0'))
                        .arg(stamp % 60, 2, 10, QLatin1Char('0'))
                        .toStdString()},
    };
    // The whole record is replaced in its old position, so a disabled one is enabled again and
    // fields added by a test are gone.
    if (ordered_json* existing = record(key)) {
        *existing = std::move(fresh);
    } else {
        m_state->records.push_back(std::move(fresh));
    }
    return checksum;
}

ordered_json TestPocketBaseCollection::publishManifest(const QString& contentVersion,
                                                       const QStringList& chunkKeys,
                                                       const QString& recordKey) {
    ordered_json chunks = ordered_json::array();
    for (const QString& key : chunkKeys) {
        const ordered_json* found = record(key);
        // A key without a record is still listed, with an empty checksum. Publishing a chunk again
        // later does not update the manifest; it has to be published anew.
        chunks.push_back(
            {{"key", key.toStdString()},
             {"checksum", found != nullptr ? found->value("checksum", ordered_json("")) : ""}});
    }
    const ordered_json manifest = {
        {"manifestSchemaVersion", 1},
        {"schemaVersion", 1},
        {"contentVersion", contentVersion.toStdString()},
        {"generatedAt", "2026-01-01T00:00:00Z"},
        {"minAppVersion", "1.0.0"},
        {"chunks", chunks},
    };
    // The manifest is stored like any chunk, and its own checksum is then blanked. The record is
    // looked up afresh because publishing may have moved the array.
    publishChunk(recordKey, manifest);
    (*record(recordKey))["checksum"] = "";
    return manifest;
}

// Replaces the steps that are still waiting; once they are used up, requests get normal answers.
void TestPocketBaseCollection::scriptFaults(QList<std::optional<TestFault>> steps) {
    m_state->steps = std::move(steps);
}

// Takes effect from the next request. A value of 0 turns off the rate or the delay.
void TestPocketBaseCollection::pace(qint64 bytesPerSecond, int headDelayMs) {
    m_state->bytesPerSecond = bytesPerSecond;
    m_state->headDelayMs = headDelayMs;
}

// Numbers count from the collection's first request, faults included. A change for a number that
// has already passed does not run.
void TestPocketBaseCollection::afterRequest(int requestNumber,
                                            std::function<void(TestPocketBaseCollection&)> change) {
    m_state->changes.emplace(requestNumber, std::move(change));
}

const QList<TestHttpRequest>& TestPocketBaseCollection::requests() const {
    return m_state->requests;
}

void TestPocketBaseCollection::clearRequests() {
    // Only the log is emptied; the numbering for afterRequest and the remaining faults go on.
    m_state->requests.clear();
}
