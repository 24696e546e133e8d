#pragma once

#include "core/models/ai_route_result.h"
#include "system/providers/state_container.h"
#include "system/services/ai_route_service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Holds the one AI route service of the application (the build's settings, 35 s). Tests give
// the container a service of their own (a local endpoint, a test credential, short limits).
class AiRouteServiceHolder : public StateHolderBase {
    Q_OBJECT
public:
    explicit AiRouteServiceHolder(AiRouteService service) : m_service(std::move(service)) {}
    const AiRouteService& service() const { return m_service; }

private:
    AiRouteService m_service;
};
extern const ProviderDef<AiRouteServiceHolder> aiRouteServiceProvider;

// The state of the triage: the question being or last answered, whether it is being routed,
// and its answer or failure. A new question clears the previous answer and failure.
struct AiRouteState {
    QString query;
    bool loading = false;
    std::optional<AiRouteResult> result;
    std::optional<QString> error;
};

// The triage state for the life of the process (the screen shows the last answer again when it
// is opened again).
class AiRouteNotifier : public StateHolderBase {
    Q_OBJECT
public:
    explicit AiRouteNotifier(StateContainer& container);

    const AiRouteState& state() const { return m_state; }

    // Routes a question and publishes the states. A blank question, or one asked before the
    // first catalog is loaded, does nothing. Otherwise the state becomes (question, loading),
    // then, when this is still the newest question asked, (question, result) or (question,
    // error), and an answer with matches is recorded in the history (not awaited). The answer
    // of an older question, also one with the same text, is dropped and not recorded. While the
    // platform gate is active only flowcharts are routed to. Completes when the answer was
    // handled.
    QCoro::Task<> submit(QString question, QString lang);

private:
    void publish(AiRouteState state);

    QPointer<StateContainer> m_container;
    AiRouteState m_state;
    quint64 m_latest = 0;
};
extern const ProviderDef<AiRouteNotifier> aiRouteProvider;
