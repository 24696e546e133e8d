/*
 * Turns JSON chunk text and record lists into verified, hashed and parsed chunks, with the heavy
 * steps spread over worker threads. Stored text goes through a counted decode and is then compared
 * with its checksum. A fetched response has its payload texts decoded in parallel and is split
 * into payloads by key; each payload is then checksummed, written out and parsed by three jobs
 * side by side. The two coroutines run these steps on a worker: the map that the first one yields
 * is the kind the second takes and empties. Extraction and per-payload failures are carried in the
 * results as exception pointers.
 */
#include "system/services/content_sync_worker.h"

#include "core/models/content_manifest.h"
#include "core/services/canonical_json.h"
#include "core/services/content_bundle_parser.h"
#include "core/services/content_record_access.h"
#include "core/services/json_reader.h"
#include "core/services/sha256.h"
#include "core/text/text_rules.h"
#include "system/platform/interface_thread_work.h"

#include <atomic>
#include <utility>

namespace content_sync_worker {

namespace {

// Raised from several threads at once. Relaxed order is enough because this is a bare tally: no
// other data is published through it.
std::atomic<quint64> decodes{0};

// The count goes up before the parse, so a text that turns out not to be JSON is counted too.
Json decodeChunkText(QByteArrayView utf8) {
    decodes.fetch_add(1, std::memory_order_relaxed);
    interface_thread_work::note(interface_thread_work::Step::chunkDecode, utf8.size());
    return json_reader::parse(utf8);
}

} // namespace

quint64 chunkTextDecodes() {
    return decodes.load(std::memory_order_relaxed);
}

Json decodeVerifiedChunk(QByteArray utf8, const QString& checksum, const QString& key) {
    Json chunk = decodeChunkText(utf8);
    // The parsed tree owns its strings, so the bytes can go before the checksum pass adds its own
    // memory use. A caller that kept its own QByteArray still holds the shared buffer.
    utf8 = QByteArray();
    if (!chunk.is_object()) {
        throw ContentBundleParseException(QStringLiteral("Content chunk \"") + key +
                                          QStringLiteral("\" is not an object."));
    }
    if (content_manifest::chunkContentChecksum(chunk) != checksum) {
        throw ContentBundleParseException(QStringLiteral("Content chunk \"") + key +
                                          QStringLiteral("\" failed its cached checksum "
                                                         "verification."));
    }
    return chunk;
}

bool chunkJsonMatchesChecksum(const QString& text, const QString& checksum) {
    try {
        const Json chunk = decodeChunkText(text.toUtf8());
        return chunk.is_object() && content_manifest::chunkContentChecksum(chunk) == checksum;
    } catch (...) {
        // A text that is not JSON makes the reader throw, which counts here as a plain mismatch.
        return false;
    }
}

namespace {

// Decodes the payload texts of a record list into objects in place, several at a time. Only a
// text that decodes to an object is replaced, by that object, which the extraction then takes
// exactly as it would have taken the text; every other text (blank, not JSON, not an object)
// stays for the extraction to deal with in its order.
void decodePayloadTexts(Json& response) {
    // For a non-object, `items` is only a placeholder; the next condition repeats the object test
    // first, so it is never compared or dereferenced in that case.
    const auto items = response.is_object() ? response.find("items") : response.end();
    if (!response.is_object() || items == response.end() || !items->is_array()) {
        return;
    }
    std::vector<Json*> texts;
    for (Json& record : *items) {
        if (record.is_object()) {
            const auto payload = record.find("payload");
            if (payload != record.end() && payload->is_string()) {
                texts.push_back(&*payload);
            }
        }
    }
    // One slot per text: task i writes slot i alone, so no lock is needed, and an empty slot means
    // the text stays as it is.
    std::vector<std::optional<Json>> decoded(texts.size());
    worker_threads::inParallel(texts.size(), [&texts, &decoded](std::size_t i) {
        const std::string& text = texts[i]->get_ref<const std::string&>();
        const QByteArrayView bytes(text.data(), qsizetype(text.size()));
        try {
            if (!text_rules::isBlankUtf8(bytes)) {
                Json value = decodeChunkText(bytes);
                if (value.is_object()) {
                    decoded[i] = std::move(value);
                }
            }
        } catch (...) {
            // Left as text: the extraction meets the error in its place.
        }
    });
    // The response is changed only after the tasks are done reading strings inside it. With
    // payload texts {"a":1}, a blank and [1], only the first is replaced.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (decoded[i]) {
            *texts[i] = std::move(*decoded[i]);
        }
    }
}

} // namespace

std::map<QString, Json> extractPayloads(Json response) {
    decodePayloadTexts(response);
    return content_record_access::extractRecordPayloadsByKey(std::move(response));
}

namespace {

// True when a payload holds a translation tree, which the parse then leaves for the bundle to
// take over.
bool holdsTranslations(const Json& payload) {
    // A null, {} or [] under the key counts as no translations, since empty() is true for these.
    const auto tree = payload.is_object() ? payload.find("localizations") : payload.end();
    return payload.is_object() && tree != payload.end() && !tree->empty();
}

} // namespace

// Result i belongs to payload i, and a failure is kept in that result's `error`, so the other
// payloads still finish. The pointers must be non-null, distinct and valid until this returns,
// because tasks work on them at the same time.
std::vector<PreparedChunk> prepareChunks(std::vector<Json*> payloads,
                                         std::vector<bool> digestTexts) {
    std::vector<PreparedChunk> prepared(payloads.size());
    worker_threads::inParallel(
        payloads.size(), [&payloads, &digestTexts, &prepared](std::size_t i) {
            PreparedChunk& out = prepared[i];
            try {
                // The checksum and the stored text each write the whole payload out, and the
                // parse reads it: side by side. A payload with translations is parsed without
                // them; they are taken over once the writers are done.
                Json& payload = *payloads[i];
                // Positions past the end of the list mean no digest: two payloads with {true} give
                // a digest for the first only.
                const bool digest = i < digestTexts.size() && digestTexts[i];
                const bool translations = holdsTranslations(payload);
                std::exception_ptr parseError;
                try {
                    // The three parts only read the payload and write separate results: part 0 the
                    // checksum, part 1 the text and digest, part 2 the bundle or `parseError`.
                    // That is what lets them run without a lock.
                    worker_threads::inParallel(
                        3, [&payload, &out, &parseError, digest, translations](std::size_t part) {
                            if (part == 0) {
                                out.checksum = content_manifest::chunkContentChecksum(payload);
                            } else if (part == 1) {
                                const QByteArray text = canonical_json::compactJsonEncode(payload);
                                if (digest) {
                                    out.textDigest = sha256::hex(text);
                                }
                                out.text = QString::fromUtf8(text);
                            } else {
                                try {
                                    const Json& read = payload;
                                    out.bundle.emplace(
                                        translations
                                            ? ContentBundleParser::parseMapLeavingTranslations(read)
                                            : ContentBundleParser::parseMap(read, false));
                                } catch (...) {
                                    // Set aside rather than thrown, so that a fault from part 0 or
                                    // 1 is the one reported when both happen.
                                    parseError = std::current_exception();
                                }
                            }
                        });
                } catch (...) {
                    out.bundle.reset(); // a writer's fault comes first, as when the parse follows
                    throw;
                }
                if (parseError) {
                    // The checksum and text are already filled in here and stay in the result
                    // beside the parse error.
                    std::rethrow_exception(parseError);
                }
                // Moving from the payload is allowed only now, since the checksum and text parts
                // had to see it whole, translations included.
                if (translations) {
                    *out.bundle =
                        ContentBundleParser::withTranslations(*out.bundle, std::move(payload));
                }
            } catch (...) {
                out.error = std::current_exception();
            }
        });
    return prepared;
}

QCoro::Task<ExtractedPayloads> extractPayloadsOnWorker(Json response) {
    // std::function needs a copyable callable, so the tree sits behind a shared pointer. The
    // coroutine holds that pointer as well, which is why the work empties the tree itself instead
    // of waiting for the last owner to go.
    auto input = std::make_shared<Json>(std::move(response));
    std::function<ExtractedPayloads()> work = [input]() {
        ExtractedPayloads out;
        try {
            out.payloads =
                std::make_shared<std::map<QString, Json>>(extractPayloads(std::move(*input)));
        } catch (...) {
            // `payloads` stays null in this case, so `error` has to be looked at first.
            out.error = std::current_exception();
        }
        *input = Json();
        return out;
    };
    co_return co_await worker_threads::onWorkerThread(std::move(work));
}

QCoro::Task<std::map<QString, PreparedChunk>>
prepareChunksOnWorker(std::shared_ptr<std::map<QString, Json>> payloads, QStringList keys,
                      bool digestTexts) {
    std::function<std::map<QString, PreparedChunk>()> work = [payloads, keys, digestTexts]() {
        QStringList present;
        std::vector<Json*> toPrepare;
        for (const QString& key : keys) {
            const auto it = payloads->find(key);
            // A repeated key must be dropped, or two tasks would work on and move from the same
            // payload. Keys a, b, a with a payload only for a give one entry.
            if (it != payloads->end() && !present.contains(key)) {
                present.append(key);
                toPrepare.push_back(&it->second);
            }
        }
        std::vector<bool> digests(toPrepare.size(), digestTexts);
        std::vector<PreparedChunk> prepared =
            prepareChunks(std::move(toPrepare), std::move(digests));
        // Has to follow prepareChunks, whose pointers lead into this map. Clearing the map frees
        // the trees here even while the caller still holds the shared pointer.
        payloads->clear();
        std::map<QString, PreparedChunk> out;
        // `present` and `prepared` were filled in the same order, so the index pairs each key with
        // its result.
        for (qsizetype i = 0; i < present.size(); ++i) {
            out.emplace(present.at(i), std::move(prepared[std::size_t(i)]));
        }
        return out;
    };
    co_return co_await worker_threads::onWorkerThread(std::move(work));
}

} // namespace content_sync_worker
