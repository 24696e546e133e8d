#pragma once

// The worker side of the content pipeline: moving pure, heavy work (reading cache files,
// decoding, verifying and parsing chunks, link checks, merges) off the interface thread, and
// the chunk steps that run there. Nothing here touches a QObject, the preference store or
// anything else the interface thread changes; results are handed back whole.
//
//   co_await onWorkerThread(work)   runs work() on a thread of the global pool; the awaiting
//                                   coroutine resumes on its own thread with the result. The
//                                   interface thread never waits on the pool.
//   inParallel(count, work)         fans work(0..count-1) out over the processor's threads,
//                                   the calling one included. Only ever called on a worker
//                                   (inside onWorkerThread), never on the interface thread.

#include "core/models/content_bundle.h"
#include "system/platform/background_work.h"

#include <QByteArray>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace content_sync_worker {

using Json = nlohmann::ordered_json;

// Lowers the calling worker thread's priority below the interface thread's (once per thread).
void yieldToInterface();

// Runs `work` on a thread of the global pool and resumes the caller on its own thread with the
// result. `work` must share nothing that changes and must not throw (catch inside it). The
// result is handed over by moving it (a future would keep a copy of its own, to be copied out
// and freed on the awaiting thread); what the work held is freed on the worker before the
// caller resumes.
template <class T> QCoro::Task<T> onWorkerThread(std::function<T()> work) {
    const background_work::Step step;
    auto result = std::make_shared<std::optional<T>>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, result, work = std::move(work)]() mutable {
        yieldToInterface();
        result->emplace(work());
        work = nullptr;
        promise->finish();
    });
    co_await done;
    co_return std::move(**result);
}

// Drops the caller's share of a large value on a worker, so that freeing it costs the
// interface thread nothing.
template <class T> void releaseOnWorker(std::shared_ptr<T> value) {
    if (value) {
        QThreadPool::globalInstance()->start(
            [value = std::move(value)]() mutable { value.reset(); });
    }
}

// Runs work(0) ... work(count - 1) on up to as many threads as the processor has, this one
// included, and returns when every call has ended. The calls must not throw and must share
// nothing they change. Refuses (std::logic_error) to run on the application's main thread.
void inParallel(std::size_t count, const std::function<void(std::size_t)>& work);

// True on the thread of the application object (the interface thread).
bool onInterfaceThread();

// Decodes a stored chunk and checks it against the checksum it is stored under: a text that is
// not an object raises "Content chunk "<key>" is not an object.", another checksum "Content
// chunk "<key>" failed its cached checksum verification." (ContentBundleParseException); a text
// that is not JSON the reader's error. The bytes are released as soon as they are decoded.
Json decodeVerifiedChunk(QByteArray utf8, const QString& checksum, const QString& key);

// A stored chunk text decodes to an object with this checksum.
bool chunkJsonMatchesChecksum(const QString& text, const QString& checksum);

// The record payloads of a chunk response by key (content_record_access::
// extractRecordPayloadsByKey), their texts decoded several at a time first. Worker only.
std::map<QString, Json> extractPayloads(Json response);

// What the heavy steps make of one fetched chunk: its checksum, its text as stored (the compact
// writer, members in the order received) and its parse (links unchecked), or the parse's error.
struct PreparedChunk {
    QString checksum;
    QString text;
    std::optional<ContentBundle> bundle;
    std::exception_ptr error;
};

// Hashes, writes and parses each payload, several at a time; the payloads are consumed.
// Worker only.
std::vector<PreparedChunk> prepareChunks(std::vector<Json*> payloads);

// A chunk response's payloads by key, extracted on a worker (extractPayloads), or the error
// the extraction raised (a duplicate record, a payload text that is not JSON). The response is
// released on the worker.
struct ExtractedPayloads {
    std::shared_ptr<std::map<QString, Json>> payloads;
    std::exception_ptr error;
};
QCoro::Task<ExtractedPayloads> extractPayloadsOnWorker(Json response);

// The prepared chunk (prepareChunks) of each wanted key that has a payload, made on workers;
// the payloads are consumed and released there.
QCoro::Task<std::map<QString, PreparedChunk>>
prepareChunksOnWorker(std::shared_ptr<std::map<QString, Json>> payloads, QStringList keys);

} // namespace content_sync_worker
