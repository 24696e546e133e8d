// The legacy single content record ("medical_content"), and the rewrite of a chunk cache of the
// earlier layout as a snapshot.

#include "core/models/format_errors.h"
#include "core/services/canonical_json.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_record_access.h"
#include "core/services/sha256.h"
#include "system/services/content_sync_parts.h"
#include "system/services/content_sync_worker.h"

#include <functional>

namespace content_sync {

namespace {

namespace records = content_record_access;
using worker_threads::onWorkerThread;

// What the worker makes of the legacy bundle: whether its checksum holds, its parse (links
// checked) and its text as stored, or the parse's error.
struct CheckedLegacyBundle {
    bool checksumMatches = false;
    // Set only when the checksum matched and the parse succeeded, so a caller must rule out the
    // error and the mismatch before dereferencing it.
    std::optional<ContentBundle> bundle;
    QString text;
    std::exception_ptr error;
};

CheckedLegacyBundle checkLegacyBundle(Json bundle, const QString& checksum) {
    CheckedLegacyBundle out;
    // A fault in encoding, parsing or serialising is carried out as a value, and
    // syncFromLegacyRecord raises it again once it has resumed.
    try {
        // The checksum covers the bundle without the member that carries it.
        Json hashed = bundle;
        hashed.erase("checksum");
        // The expected checksum is lowered first, so "AB12" and "ab12" compare alike.
        out.checksumMatches =
            sha256::hex(canonical_json::compactJsonEncode(hashed)) == checksum.toLower();
        // Frees the copy before the parse, which would otherwise run with two whole documents in
        // memory.
        hashed = Json();
        if (!out.checksumMatches) {
            return out;
        }
        // The bundle is passed without a move because its text is still needed below; that text
        // keeps the checksum member, which was erased only from the copy.
        out.bundle.emplace(ContentBundleParser::parseMap(bundle, true));
        out.text = textOf(bundle);
    } catch (...) {
        out.error = std::current_exception();
    }
    return out;
}

} // namespace

// All or nothing: one chunk that is absent or fails its checksum leaves the cache as it was, since
// the only write is the commit at the end.
QCoro::Task<> migrateLegacyChunkCache(RunPtr run, ContentManifest manifest, Json payload) {
    ChunkChecksums checksums;
    ChunkTexts texts;
    for (const ContentManifestChunk& chunk : manifest.requiredChunks()) {
        const std::optional<QString> text =
            co_await run->store.readChunkJson(chunk.key(), chunk.checksum());
        if (!text) {
            co_return;
        }
        checksums.insert(chunk.key(), chunk.checksum());
        texts.insert(chunk.key(), *text);
    }
    // Captures copies, as the originals are still needed for the commit after the worker is done.
    std::function<bool()> verify = [checksums, texts]() {
        bool all = true;
        for (auto it = texts.cbegin(); all && it != texts.cend(); ++it) {
            all = content_sync_worker::chunkJsonMatchesChecksum(it.value(),
                                                                checksums.value(it.key()));
        }
        return all;
    };
    const bool verified = co_await onWorkerThread(std::move(verify));
    if (!verified) {
        co_return;
    }
    co_await run->store.commitChunkSet(run->now, checksums, texts, manifest.contentVersion(),
                                       textOf(payload), manifest.generatedAt().value_or(run->now));
}

QCoro::Task<ContentSyncResult> syncFromLegacyRecord(RunPtr run) {
    std::optional<Json> response = co_await run->client.fetchLegacyRecords();
    if (!response) {
        co_return run->errorResult(ContentSyncErrorCode::fetchFailed, fetchFailedText);
    }
    // Must come before the next statement, which moves the response away.
    const std::optional<QString> checksum = records::extractChecksum(*response);
    std::optional<Json> bundle = records::extractBundlePayload(std::move(*response));
    response.reset();
    if (!bundle) {
        co_return run->errorResult(ContentSyncErrorCode::noBundle, noBundleText);
    }
    // A bundle without a checksum cannot be verified, so it is refused as a mismatch before any
    // hashing.
    if (!checksum || checksum->isEmpty()) {
        co_return run->errorResult(ContentSyncErrorCode::checksumMismatch, bundleMismatchText);
    }
    // std::function needs a copyable callable; sharing the document lets it be moved into the
    // check and freed on the worker instead of copied.
    auto input = std::make_shared<Json>(std::move(*bundle));
    bundle.reset();
    std::function<CheckedLegacyBundle()> work = [input, expected = *checksum]() {
        CheckedLegacyBundle out = checkLegacyBundle(std::move(*input), expected);
        *input = Json();
        return out;
    };
    CheckedLegacyBundle checked = co_await onWorkerThread(std::move(work));
    // Tested before the checksum: a fault raised while hashing leaves checksumMatches false and
    // would otherwise be reported as a mismatch.
    if (checked.error) {
        std::rethrow_exception(checked.error);
    }
    if (!checked.checksumMatches) {
        co_return run->errorResult(ContentSyncErrorCode::checksumMismatch, bundleMismatchText);
    }
    const ContentBundle parsed = std::move(*checked.bundle);
    const QDateTime generatedAt = parsed.generatedAt().value_or(run->now);
    // Read before writeBundle stores the new version, because successResult compares the two: "3"
    // then "4" counts as changed, no previous version does not.
    const std::optional<QString> previousVersion = run->store.readContentVersion();
    const QString text = std::move(checked.text);
    const bool stored =
        co_await run->store.writeBundle(text, run->now, parsed.contentVersion(), generatedAt);
    // When storeFailure returns nothing, a later check got in the way of the write; the sync then
    // goes on and returns the merged catalog with stored false.
    if (!stored) {
        co_await run->store.restoreLastCheckedAtAfterFailedCommit(run->now, run->lastChecked);
        if (std::optional<ContentSyncResult> failed = run->storeFailure()) {
            co_return std::move(*failed);
        }
    }
    const OptionalBundles optional = co_await loadCachedOptionalBundles(run->store);
    QList<ContentBundle> bundles{parsed};
    bundles.append(optional.bundles);
    std::function<ContentCatalog()> merge = [bundled = run->bundled, bundles]() {
        return mergeAll(bundled, bundles);
    };
    ContentCatalog catalog = co_await onWorkerThread(std::move(merge));
    // Passes no basis; resolveOn, when given none, loads the cache from the store.
    co_return run->successResult(std::move(catalog), stored, generatedAt, parsed.contentVersion(),
                                 previousVersion, optional.damage, nullptr);
}

} // namespace content_sync
