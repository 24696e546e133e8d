#include "ui/screens/references_screen.h"

#include "core/data/l10n/i18n.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/kit/card_list_view.h"
#include "ui/kit/page_max_width.h"
#include "ui/platform/uri_helper.h"
#include "ui/screens/reference_list_model.h"

#include <QUrl>
#include <QVBoxLayout>

ReferencesScreen::ReferencesScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("referencesScreen"));
    watch(watchGate);
    m_model = new ReferenceListModel(this);
    m_list = new CardListView;
    m_list->setObjectName(QStringLiteral("referencesList"));
    m_list->setModel(m_model);
    connect(m_list, &CardListView::rowActivated, this,
            [this](const QModelIndex& index) { open(index.row()); });

    auto& catalog = container.get(contentCatalogProvider);
    m_model->setCatalog(catalog.state().value.value_or(nullptr));
    connect(&catalog, &StateHolderBase::changed, this, [this, &catalog] {
        if (catalog.state().value) {
            m_model->setCatalog(*catalog.state().value);
        }
    });

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("referencesBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(0);
    column->addWidget(new PageMaxWidth(m_list, nullptr, PageMaxWidth::maxWidth));
    setBody(body);
    refill();
}

void ReferencesScreen::fill() {
    setAppBar(makeAppBar(i18n::t(QStringLiteral("ui.references"), lang()), {}, false));
    m_model->setLang(lang());
    m_model->setGateActive(gateActive());
}

void ReferencesScreen::open(int row) {
    const ReferenceEntry* entry = m_model->entryAt(row);
    if (!entry || !entry->hasExternalUrl()) {
        return;
    }
    const QUrl url(entry->referenceUrl->trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return;
    }
    UriHelper::launchWithFallback(this, container(), url, lang(),
                                  UriHelper::LaunchMode::externalApplication);
}
