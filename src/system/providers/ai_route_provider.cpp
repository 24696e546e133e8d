/*
 * Routes a question to the AI service and publishes each stage for the screen. submit() takes the
 * catalog, gate and service from the container first, publishes the loading state, awaits the
 * answer, then publishes the result or the error. Overlapping calls are not queued: each takes a
 * number from m_latest, and after the wait only the newest may publish.
 */
#include "system/providers/ai_route_provider.h"

#include "system/providers/ai_history_provider.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/ios_calculator_gate_provider.h"

#include "core/text/text_rules.h"

#include <exception>

const ProviderDef<AiRouteServiceHolder> aiRouteServiceProvider{[](StateContainer&) {
    return std::make_unique<AiRouteServiceHolder>(AiRouteService::fromBuild());
}};

const ProviderDef<AiRouteNotifier> aiRouteProvider{[](StateContainer& container) {
    return std::make_unique<AiRouteNotifier>(container);
}};

AiRouteNotifier::AiRouteNotifier(StateContainer& container) : m_container(&container) {}

void AiRouteNotifier::publish(AiRouteState state) {
    m_state = std::move(state);
    Q_EMIT changed();
}

QCoro::Task<> AiRouteNotifier::submit(QString question, QString lang) {
    const QString trimmed = text_rules::trimBlank(question);
    if (trimmed.isEmpty() || !m_container) {
        co_return;
    }
    // The pointer inside the optional can be null too, so both are checked. The copy keeps this
    // catalog alive through the wait, even if a sync publishes another.
    const std::optional<ContentCatalogPtr> catalog =
        m_container->get(contentCatalogProvider).value();
    if (!catalog || !*catalog) {
        co_return;
    }
    std::optional<AiMatchTypeSet> allowed;
    if (isIosCalculatorGateActive(m_container->get(iosCalculatorGateProvider).state())) {
        allowed = AiMatchTypeSet{AiMatchType::flowchart};
    }
    // A copy, since the holder may be destroyed during the wait.
    const AiRouteService service = m_container->get(aiRouteServiceProvider).service();

    // Taken after the early returns, so a blank question does not cancel a running one. If A holds
    // 1 and B takes 2 while A waits, A finds 1 != 2 and is dropped.
    const quint64 ticket = ++m_latest;
    publish(AiRouteState{trimmed, true, std::nullopt, std::nullopt});

    QPointer<AiRouteNotifier> self(this);
    std::optional<AiRouteResult> result;
    QString failure;
    try {
        result = co_await service.route(trimmed, allowed, *catalog, lang);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        // Other exception types must end here too, or the state would stay loading.
        failure = QStringLiteral("Unknown error");
    }
    if (!self || ticket != self->m_latest) {
        co_return; // a newer question took over
    }
    if (!result) {
        self->publish(AiRouteState{trimmed, false, std::nullopt, failure});
        co_return;
    }
    self->publish(AiRouteState{trimmed, false, result, std::nullopt});
    if (!result->matches.isEmpty() && self->m_container) {
        // Started, not awaited: the answer is on screen already and a failed recording does
        // not change it.
        self->m_container->get(aiHistoryProvider).record(trimmed, *result);
    }
}
