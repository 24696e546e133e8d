#pragma once

#include "system/platform/http_client.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>

// The one kind of request the content back end gets: a GET of a JSON object.
namespace remote_config_http {

// A GET given a time-out may last this many times the time-out in all.
inline constexpr int wholeRequestFactor = 3;

// A JSON GET: the decoded object, or nothing. Never throws.
using FetchJson = std::function<QCoro::Task<std::optional<nlohmann::ordered_json>>(
    QUrl url, std::chrono::milliseconds timeout)>;

// One GET of `url` on a client of its own (made from `options`, which gives the trust; its
// connection time-out becomes `timeout`), closed with its connections when the request ends.
// It sends "accept: application/json", follows no redirect, and yields the body's JSON object
// only when: the status is 200; the declared length, if any, and the bytes read are at most
// 33,554,432 (reading stops at the first byte beyond); no step stalls for `timeout` (connecting,
// the head, the body; the whole request gets three times `timeout`); the body is UTF-8 and JSON
// throughout, and its value an object. Anything else, time-outs and connection faults
// included, yields nothing.
QCoro::Task<std::optional<nlohmann::ordered_json>>
getRemoteJson(QUrl url, std::chrono::milliseconds timeout, HttpClientOptions options = {});

// getRemoteJson bound to these client options (for tests: the test authority).
FetchJson fetcher(HttpClientOptions options = {});

} // namespace remote_config_http
