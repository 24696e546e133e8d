#pragma once

// The whole application's router and view over a fresh container, with the bundled catalog as
// the current one (no network), in English: for tests that walk real screens.

#include "core/models/content_catalog.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/favorites_provider.h"
#include "ui/app_router.h"
#include "ui/dialog_lookup.h"
#include "ui/router.h"

#include "kit_fixture.h"
#include "support/router_view.h"

#include <QApplication>
#include <QDialog>
#include <QStackedWidget>

#include <memory>

// The bundled catalog as the current one, without the network.
class BundledCatalogNotifier : public ContentCatalogNotifier {
protected:
    QCoro::Task<ContentCatalogPtr> build() override {
        co_return std::make_shared<const ContentCatalog>(ContentCatalog::bundled());
    }
};

class AppViewFixture : public KitFixture, public RouterAndView {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        m_container.overrideProvider(contentCatalogProvider, [](StateContainer&) {
            return std::make_unique<BundledCatalogNotifier>();
        });
        setLang(QStringLiteral("en"));
        settle(m_container.get(favoritesProvider));
        makeRouterAndView(m_container);
    }
    void TearDown() override {
        deleteDialogs();
        freeRouterAndView();
        KitFixture::TearDown();
    }

    static void settleEvents() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};
