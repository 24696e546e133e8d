/*
 * Keeps the shown list of answered questions in step with the stored one. The notifier goes
 * through the history service, which gets its store from a callback that awaits the preference
 * provider. Nothing is shown ahead of the store: record() and clear() publish only after the
 * service has answered, and only if the notifier still exists.
 */
#include "system/providers/ai_history_provider.h"

#include "core/text/text_rules.h"

#include <QPointer>
#include <QStandardPaths>

#include <exception>

QString defaultAiHistoryStorePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/ai_history.ini");
}

const ProviderDef<AiHistoryStoreHolder> aiHistoryPreferencesProvider{[](StateContainer&) {
    return std::make_unique<AiHistoryStoreHolder>(
        [](StateContainer&) { return openPreferenceStore(defaultAiHistoryStorePath()); });
}};

namespace {

// Awaits the history's preference store of the container.
QCoro::Task<PreferenceStorePtr> historyStore(QPointer<StateContainer> container) {
    // Checked when the callback runs; the exception is kept in the task and surfaces where that is
    // awaited.
    if (!container) {
        throw StateHolderError(QStringLiteral("The application state is gone."));
    }
    co_return co_await container->get(aiHistoryPreferencesProvider).future();
}

} // namespace

const ProviderDef<AiHistoryServiceHolder> aiHistoryServiceProvider{[](StateContainer& container) {
    // The service pointer can be copied out and held longer than the container lives, so the
    // callback captures a guarded pointer, not the reference.
    QPointer<StateContainer> owner(&container);
    return std::make_unique<AiHistoryServiceHolder>(
        AiHistoryService::create([owner] { return historyStore(owner); }));
}};

const ProviderDef<AiHistoryNotifier> aiHistoryProvider{[](StateContainer&) {
    return std::make_unique<AiHistoryNotifier>(std::make_shared<SystemClock>());
}};

AiHistoryServicePtr AiHistoryNotifier::service() {
    return container().get(aiHistoryServiceProvider).service();
}

QCoro::Task<QList<AiHistoryEntry>> AiHistoryNotifier::build() {
    const AiHistoryServicePtr history = service();
    co_return co_await history->load();
}

QCoro::Task<> AiHistoryNotifier::record(QString question, AiRouteResult result) {
    const QString trimmed = text_rules::trimBlank(question);
    if (result.matches.isEmpty() || trimmed.isEmpty()) {
        co_return;
    }
    // Built before the first wait, so the entry carries the time of the call even when the store
    // is slow.
    AiHistoryEntry entry{trimmed, m_clock->now().toLocalTime(), result.matches};
    QPointer<AiHistoryNotifier> self(this);
    const AiHistoryServicePtr history = service();
    QList<AiHistoryEntry> stored;
    try {
        stored = co_await history->add(std::move(entry));
    } catch (const std::exception&) {
        co_return;
    }
    if (self) {
        self->setValue(std::move(stored));
    }
}

QCoro::Task<> AiHistoryNotifier::clear() {
    QPointer<AiHistoryNotifier> self(this);
    const AiHistoryServicePtr history = service();
    bool removed = false;
    try {
        removed = co_await history->clear();
    } catch (const std::exception&) {
        removed = false;
    }
    if (!self) {
        co_return;
    }
    if (removed) {
        self->setValue({});
        co_return;
    }
    // Reached when the store refused or threw. An exception from this load is not caught here: it
    // ends the task and the shown list stays.
    QList<AiHistoryEntry> kept = co_await history->load();
    if (self) {
        self->setValue(std::move(kept));
    }
}
