#pragma once

#include "core/models/ai_history_entry.h"
#include "system/platform/preference_keys.h"
#include "system/platform/preference_store.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// The stored triage history: at most 50 answered questions, newest first, no two whose
// questions are equal after trimming and lower-casing, kept as one JSON text under
// "ai_history.entries.v1" of a preference store.
//
// Additions and clearing run one after the other in the order they were asked for, so that
// overlapping calls never lose an entry (each addition reads the stored list and writes it
// back). Reading does not wait for them.
//
// Made with create() and shared: every operation keeps the service alive until it ends.
class AiHistoryService : public std::enable_shared_from_this<AiHistoryService> {
public:
    // Yields the preference store; asked once for each operation. It may raise.
    using StoreSource = std::function<QCoro::Task<PreferenceStorePtr>()>;

    static inline const QString& storageKey = preference_keys::aiHistory;
    static constexpr qsizetype maxEntries = 50;

    static std::shared_ptr<AiHistoryService> create(StoreSource storeSource);

    // The stored entries in stored order; an empty list when nothing is stored, the text cannot
    // be read, or the store cannot be had. Never raises.
    QCoro::Task<QList<AiHistoryEntry>> load();

    // Puts the entry in front, drops an older entry with the same question (trimmed and
    // lower-cased), keeps the first 50, stores the list and returns it. Raises when the store
    // cannot be had; a write the store refuses still returns the list (what was stored before
    // stays stored).
    QCoro::Task<QList<AiHistoryEntry>> add(AiHistoryEntry entry);

    // Removes the stored key; true when it is gone afterwards. Raises when the store cannot be
    // had.
    QCoro::Task<bool> clear();

    // The entries of a stored text: absent, empty, not JSON, not a list, or holding a value of
    // a type the form does not allow give an empty list; elements that are not objects or hold
    // no question are skipped.
    static QList<AiHistoryEntry> decode(const std::optional<QString>& stored);

    // The stored text of a list: a JSON array of the entries' stored forms, compact.
    static QString encode(const QList<AiHistoryEntry>& entries);

    // The comparison key of a question: trimmed and lower-cased.
    static QString questionKey(const QString& question);

private:
    // Lets one operation in at a time, the others in the order they arrived.
    class Turnstile {
    public:
        struct Entry {
            Turnstile& turnstile;
            bool await_ready() noexcept;
            void await_suspend(std::coroutine_handle<> handle) {
                turnstile.m_waiting.push_back(handle);
            }
            void await_resume() const noexcept {}
        };
        // Held for the length of one operation; lets the next one in when it goes.
        class Pass {
        public:
            explicit Pass(Turnstile& turnstile) : m_turnstile(turnstile) {}
            Pass(const Pass&) = delete;
            Pass& operator=(const Pass&) = delete;
            ~Pass() { m_turnstile.leave(); }

        private:
            Turnstile& m_turnstile;
        };

        Entry enter() { return Entry{*this}; }

    private:
        void leave();

        bool m_busy = false;
        std::deque<std::coroutine_handle<>> m_waiting;
    };

    explicit AiHistoryService(StoreSource storeSource) : m_storeSource(std::move(storeSource)) {}

    StoreSource m_storeSource;
    Turnstile m_turnstile;
};

using AiHistoryServicePtr = std::shared_ptr<AiHistoryService>;
