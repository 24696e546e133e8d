#include "support/test_pocketbase.h"

#include <QRegularExpression>

#include <algorithm>
#include <string>

using nlohmann::ordered_json;

namespace {

QByteArray recordListBody(ordered_json page, int perPage, qint64 total) {
    const qint64 pageSize = std::max(perPage, 1);
    ordered_json body = ordered_json::object();
    body["page"] = 1;
    body["perPage"] = perPage;
    body["totalItems"] = total;
    body["totalPages"] = std::max<qint64>(1, (total + pageSize - 1) / pageSize);
    body["items"] = std::move(page);
    return QByteArray::fromStdString(body.dump());
}

bool keyIsOneOf(const ordered_json& record, const QStringList& keys) {
    const auto key = record.find("key");
    return key != record.end() && key->is_string() &&
           keys.contains(QString::fromStdString(key->get<std::string>()));
}

TestHttpResponse answerRecordList(const ordered_json& records, const TestHttpRequest& request) {
    const QString filter = request.queryValue(QStringLiteral("filter")).value_or(QString());
    QStringList keys;
    static const QRegularExpression keyTerm(QStringLiteral(R"(key\s*=\s*["']([^"']*)["'])"));
    for (auto it = keyTerm.globalMatch(filter); it.hasNext();) {
        keys.append(it.next().captured(1));
    }
    static const QRegularExpression enabledTerm(QStringLiteral(R"(enabled\s*=\s*true)"));
    const bool onlyEnabled = enabledTerm.match(filter).hasMatch();

    ordered_json matched = ordered_json::array();
    for (const ordered_json& record : records) {
        if (!record.is_object() || (!keys.isEmpty() && !keyIsOneOf(record, keys)) ||
            (onlyEnabled && record.value("enabled", ordered_json()) != ordered_json(true))) {
            continue;
        }
        matched.push_back(record);
    }

    const QString sort = request.queryValue(QStringLiteral("sort")).value_or(QString());
    if (!sort.isEmpty()) {
        const bool descending = sort.startsWith(u'-');
        const std::string field = (descending ? sort.mid(1) : sort).toStdString();
        std::stable_sort(matched.begin(), matched.end(),
                         [&](const ordered_json& a, const ordered_json& b) {
                             const ordered_json av = a.value(field, ordered_json());
                             const ordered_json bv = b.value(field, ordered_json());
                             return descending ? bv < av : av < bv;
                         });
    }

    int perPage = 30;
    if (const auto text = request.queryValue(QStringLiteral("perPage"))) {
        bool ok = false;
        const int value = text->toInt(&ok);
        if (ok && value > 0) {
            perPage = value;
        }
    }
    QStringList fields;
    const QString fieldList = request.queryValue(QStringLiteral("fields")).value_or(QString());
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

QByteArray pocketBaseRecordListBody(const ordered_json& items, int perPage) {
    const ordered_json page = items.is_array() ? items : ordered_json::array();
    return recordListBody(page, perPage, static_cast<qint64>(page.size()));
}

TestHttpResponse pocketBaseRecordListResponse(const ordered_json& items, int perPage) {
    return TestHttpResponse::json(pocketBaseRecordListBody(items, perPage));
}

TestPocketBaseCollection::TestPocketBaseCollection(TestHttpsServer& server, QString collection,
                                                   QString basePath)
    : m_records(std::make_shared<ordered_json>(ordered_json::array())),
      m_path(basePath + QStringLiteral("/api/collections/") + collection +
             QStringLiteral("/records")) {
    server.route("GET", m_path, [records = m_records](const TestHttpRequest& request) {
        return answerRecordList(*records, request);
    });
}
