#pragma once

#include "support/test_https_server.h"

#include <nlohmann/json.hpp>

#include <memory>

// The body of a PocketBase record-list answer:
// {"page":1,"perPage":N,"totalItems":T,"totalPages":P,"items":[...]}, T being the number of
// items and P the pages of N items they fill (at least 1).
QByteArray pocketBaseRecordListBody(const nlohmann::ordered_json& items, int perPage);
TestHttpResponse pocketBaseRecordListResponse(const nlohmann::ordered_json& items, int perPage);

// A PocketBase collection on the test server: answers
// GET <basePath>/api/collections/<collection>/records from the records it holds, the way the
// back end does for the content requests. The filter's key="..." terms (joined by "||") pick
// records by "key" (none: all records) and "enabled=true" keeps only records whose "enabled"
// is true; "sort" orders by one field ("-updated": newest first); "perPage" (default 30) limits
// the page; "fields" keeps only the listed members. Records can change between requests.
class TestPocketBaseCollection {
public:
    explicit TestPocketBaseCollection(TestHttpsServer& server,
                                      QString collection = QStringLiteral("content_bundles"),
                                      QString basePath = QString());

    // The record objects, in stored order.
    nlohmann::ordered_json& records() { return *m_records; }
    void addRecord(nlohmann::ordered_json record) { m_records->push_back(std::move(record)); }
    // The path that the collection answers, e.g. "/api/collections/content_bundles/records".
    const QString& recordsPath() const { return m_path; }

private:
    std::shared_ptr<nlohmann::ordered_json> m_records;
    QString m_path;
};
