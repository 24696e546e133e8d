#pragma once

#include "core/models/ai_history_entry.h"
#include "core/models/ai_route_result.h"
#include "system/platform/clock.h"
#include "system/platform/preference_store.h"
#include "system/providers/state_container.h"
#include "system/services/ai_history_service.h"

#include <QList>
#include <QString>

// The triage history holds clinical questions, so it lives in a preference file of its own in
// the application's local (never roaming) data folder.
QString defaultAiHistoryStorePath();

using AiHistoryStoreHolder = FutureHolder<PreferenceStorePtr>;
extern const ProviderDef<AiHistoryStoreHolder> aiHistoryPreferencesProvider;

// Holds the one history service; it reads its store from aiHistoryPreferencesProvider.
class AiHistoryServiceHolder : public StateHolderBase {
    Q_OBJECT
public:
    explicit AiHistoryServiceHolder(AiHistoryServicePtr service) : m_service(std::move(service)) {}
    const AiHistoryServicePtr& service() const { return m_service; }

private:
    AiHistoryServicePtr m_service;
};
extern const ProviderDef<AiHistoryServiceHolder> aiHistoryServiceProvider;

// The history list, newest first, as the history sheet shows it. Loads the stored list once;
// afterwards only record() and clear() change it, each by publishing the list just stored.
class AiHistoryNotifier : public AsyncHolder<QList<AiHistoryEntry>> {
    Q_OBJECT
public:
    explicit AiHistoryNotifier(ClockPtr clock) : m_clock(std::move(clock)) {}

    // Records an answered question with the current local time and the result's matches, in
    // their order. Does nothing for a result without matches or a blank question. Calls that
    // overlap are applied one after the other; none is lost. A store failure leaves the list
    // as it was and is not raised.
    QCoro::Task<> record(QString question, AiRouteResult result);

    // Removes the stored history and publishes the empty list. When the store refuses the
    // removal, the list that is still stored is published instead, so the sheet never shows a
    // history as gone while it is kept.
    QCoro::Task<> clear();

    // What the sheet shows: the list, or an empty one while it loads.
    QList<AiHistoryEntry> current() const { return state().valueOr({}); }

protected:
    QCoro::Task<QList<AiHistoryEntry>> build() override;

private:
    AiHistoryServicePtr service();

    ClockPtr m_clock;
};
extern const ProviderDef<AiHistoryNotifier> aiHistoryProvider;
