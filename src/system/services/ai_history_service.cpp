/*
 * Keeps the question history as one JSON text in a preference store and rewrites the whole text at
 * each addition. Adding and clearing first wait their turn at the turnstile, then fetch the store,
 * and hold their pass until they end, even by an exception. Loading skips the turnstile, so it
 * sees whatever list is stored at that moment.
 */
#include "system/services/ai_history_service.h"

#include "core/services/canonical_json.h"
#include "core/services/json_reader.h"
#include "core/text/text_rules.h"

#include <exception>

std::shared_ptr<AiHistoryService> AiHistoryService::create(StoreSource storeSource) {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<AiHistoryService>(new AiHistoryService(std::move(storeSource)));
}

bool AiHistoryService::Turnstile::Entry::await_ready() noexcept {
    // A free turnstile is taken here without suspending. The flag and the queue have no lock, so
    // operations must not enter or leave from several threads at once.
    if (turnstile.m_busy) {
        return false;
    }
    turnstile.m_busy = true;
    return true;
}

void AiHistoryService::Turnstile::leave() {
    if (m_waiting.empty()) {
        m_busy = false;
        return;
    }
    // The next operation takes over the pass at once; it stays busy in between.
    const std::coroutine_handle<> next = m_waiting.front();
    // Removed before resuming, because resume() runs the next operation inside this call, and that
    // one may finish and call leave() again; a handle still queued would then be resumed twice.
    m_waiting.pop_front();
    next.resume();
}

QString AiHistoryService::questionKey(const QString& question) {
    return text_rules::trimBlank(question).toLower();
}

QList<AiHistoryEntry> AiHistoryService::decode(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty()) {
        return {};
    }
    try {
        const nlohmann::ordered_json list = json_reader::parse(stored->toUtf8());
        if (!list.is_array()) {
            return {};
        }
        QList<AiHistoryEntry> entries;
        for (const nlohmann::ordered_json& element : list) {
            if (!element.is_object()) {
                continue;
            }
            if (auto entry = AiHistoryEntry::fromJson(element)) {
                entries.append(std::move(*entry));
            }
        }
        return entries;
    } catch (const std::exception&) {
        // Text that is not JSON, a value of a disallowed type or a time out of range: the
        // stored history as a whole cannot be trusted.
        return {};
    }
}

QString AiHistoryService::encode(const QList<AiHistoryEntry>& entries) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AiHistoryEntry& entry : entries) {
        list.push_back(entry.toJson());
    }
    return QString::fromUtf8(canonical_json::compactJsonEncode(list));
}

QCoro::Task<QList<AiHistoryEntry>> AiHistoryService::load() {
    const auto keepAlive = shared_from_this();
    PreferenceStorePtr store;
    try {
        store = co_await m_storeSource();
    } catch (const std::exception&) {
        co_return QList<AiHistoryEntry>();
    }
    if (!store) {
        co_return QList<AiHistoryEntry>();
    }
    co_return decode(store->getString(storageKey));
}

QCoro::Task<QList<AiHistoryEntry>> AiHistoryService::add(AiHistoryEntry entry) {
    // Declared before the pass and so destroyed after it: the turnstile still exists when the pass
    // calls leave().
    const auto keepAlive = shared_from_this();
    co_await m_turnstile.enter();
    // Made only once enter() has let this operation in; an earlier pass would end another
    // operation's turn.
    const Turnstile::Pass pass(m_turnstile);

    const PreferenceStorePtr store = co_await m_storeSource();
    if (!store) {
        throw std::runtime_error("The preference store is not available.");
    }
    const QString key = questionKey(entry.query);
    QList<AiHistoryEntry> entries;
    entries.append(entry);
    for (AiHistoryEntry& stored : decode(store->getString(storageKey))) {
        if (questionKey(stored.query) != key) {
            entries.append(std::move(stored));
        }
    }
    // The new entry is first, so the cut takes the oldest. With 50 stored, a new question makes 51
    // and the last one goes; a repeated question replaces its older entry, leaving 50 and cutting
    // nothing.
    if (entries.size() > maxEntries) {
        entries.resize(maxEntries);
    }
    co_await store->setString(storageKey, encode(entries));
    co_return entries;
}

QCoro::Task<bool> AiHistoryService::clear() {
    const auto keepAlive = shared_from_this();
    co_await m_turnstile.enter();
    const Turnstile::Pass pass(m_turnstile);

    const PreferenceStorePtr store = co_await m_storeSource();
    if (!store) {
        throw std::runtime_error("The preference store is not available.");
    }
    co_await store->remove(storageKey);
    // Judged by the key's absence, so clearing an already empty history also gives true.
    co_return !store->containsKey(storageKey);
}
