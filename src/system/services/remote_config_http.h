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

// The limits of one GET, both measured from the progress of the transfer, never as a share of
// some larger time: it fails once no byte has moved for `stall` (connecting, waiting for the
// head, between two parts of the body), and once it has lasted `whole` in all.
struct RequestLimits {
    std::chrono::milliseconds stall;
    std::chrono::milliseconds whole;

    // `timeout` without progress, three times `timeout` in all.
    static RequestLimits of(std::chrono::milliseconds timeout);

    bool operator==(const RequestLimits&) const = default;
};

// Called at most once by a JSON GET, when its answer has come in whole with status 200 and only
// its decoding is left: the connection it used is free for the next request then. May be empty.
using Received = std::function<void()>;

// A JSON GET: the decoded object, or nothing. Never throws.
using FetchJson = std::function<QCoro::Task<std::optional<nlohmann::ordered_json>>(
    QUrl url, RequestLimits limits, Received received)>;

// One GET of `url` on a client of its own (made from `options`, which gives the trust; its
// connection time-out becomes `limits.stall`), closed with its connections when the request
// ends. It sends "accept: application/json", follows no redirect, and yields the body's JSON
// object only when: the status is 200; the declared length, if any, and the bytes read are at
// most 33,554,432 (reading stops at the first byte beyond); no step stalls for `limits.stall`
// (connecting, the head, the body) and the whole request ends within `limits.whole`; the body
// is UTF-8 and JSON throughout, and its value an object. Anything else, time-outs and
// connection faults included, yields nothing.
QCoro::Task<std::optional<nlohmann::ordered_json>> getRemoteJson(QUrl url, RequestLimits limits,
                                                                 HttpClientOptions options = {});
// The same with RequestLimits::of(timeout).
QCoro::Task<std::optional<nlohmann::ordered_json>>
getRemoteJson(QUrl url, std::chrono::milliseconds timeout, HttpClientOptions options = {});

// The same GET on `client` (its trust and open connections), with `limits.stall` as the
// request's stall limit; `received` is called once the answer is in, before its decoding.
QCoro::Task<std::optional<nlohmann::ordered_json>>
getRemoteJson(HttpClientPtr client, QUrl url, RequestLimits limits, Received received = {});

// getRemoteJson on one client made from `options` (for tests: the test authority) when the
// fetcher is first called, and shared by every copy of the fetcher: the requests of a sync or a
// download, one after another, keep using the connections the first one opened, instead of
// paying a TCP and TLS handshake each.
FetchJson fetcher(HttpClientOptions options = {});

} // namespace remote_config_http
