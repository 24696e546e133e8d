#include "ui/screens/drug_detail_screen.h"

#include "core/models/content_catalog.h"
#include "core/services/drug_monograph_view.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/language_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/router.h"
#include "ui/theme/app_theme.h"
#include "ui/uri_helper.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/cor_app_bar_actions.h"
#include "ui/widgets/drug_page_parts.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/linked_text.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/page_max_width.h"
#include "ui/widgets/site_footer.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace drug_monograph_view;
using namespace drug_page_parts;

namespace {

constexpr int pagePadding = 16;
constexpr int cardGap = 10;

QString iconOf(SectionKind kind) {
    switch (kind) {
    case SectionKind::pregnancy:
        return QStringLiteral("pregnant_woman");
    case SectionKind::indications:
        return QStringLiteral("assignment");
    case SectionKind::spotNote:
        return QStringLiteral("lightbulb");
    case SectionKind::dosing:
        return QStringLiteral("medication");
    case SectionKind::monitoring:
        return QStringLiteral("science");
    case SectionKind::contraindications:
        return QStringLiteral("block");
    case SectionKind::sideEffects:
        return QStringLiteral("warning_amber");
    case SectionKind::interactions:
        return QStringLiteral("compare_arrows");
    case SectionKind::mechanism:
        return QStringLiteral("settings");
    }
    return QStringLiteral("info");
}

QString sectionName(SectionKind kind) {
    switch (kind) {
    case SectionKind::pregnancy:
        return QStringLiteral("pregnancy");
    case SectionKind::indications:
        return QStringLiteral("indications");
    case SectionKind::spotNote:
        return QStringLiteral("spotNote");
    case SectionKind::dosing:
        return QStringLiteral("dosing");
    case SectionKind::monitoring:
        return QStringLiteral("monitoring");
    case SectionKind::contraindications:
        return QStringLiteral("contraindications");
    case SectionKind::sideEffects:
        return QStringLiteral("sideEffects");
    case SectionKind::interactions:
        return QStringLiteral("interactions");
    case SectionKind::mechanism:
        return QStringLiteral("mechanism");
    }
    return {};
}

// The back arrow: back when the router can go back, else to the drug list.
QToolButton* makeBackButton(const AppTheme& theme, Router* router, QWidget* parent) {
    auto* back = new QToolButton(parent);
    back->setObjectName(QStringLiteral("drugDetailBack"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setCursor(Qt::PointingHandCursor);
    back->setAutoRaise(true);
    back->setFixedSize(48, 48);
    back->setIconSize(QSize(24, 24));
    back->setIcon(material_icon::icon(QStringLiteral("arrow_back"), 24, theme.appBarForeground));
    QPointer<Router> target(router);
    QObject::connect(back, &QToolButton::clicked, back, [target] {
        if (!target) {
            return;
        }
        if (target->canPop()) {
            target->pop();
        } else {
            target->go(QStringLiteral("/drugs"));
        }
    });
    return back;
}

} // namespace

DrugDetailScreen::DrugDetailScreen(StateContainer& container, Router& router, QString id,
                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_router(&router), m_id(std::move(id)) {
    setObjectName(QStringLiteral("drugDetailScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (StateHolderBase* holder : std::initializer_list<StateHolderBase*>{
             &container.get(languageProvider), &container.get(themeProvider),
             &container.get(contentCatalogProvider),
             &container.get(marketProductsEnabledProvider)}) {
        connect(holder, &StateHolderBase::changed, this, &DrugDetailScreen::rebuild);
    }
    rebuild();
}

void DrugDetailScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::of(m_container).pageBackground);
}

void DrugDetailScreen::rebuild() {
    const QString lang = m_container.get(languageProvider).current();
    const bool dark = m_container.get(themeProvider).current() == ThemeMode::dark;
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;

    // The old views may be running the handler that caused this rebuild: they go later.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    for (QPointer<QWidget>* old : {&m_appBar, &m_body}) {
        if (*old) {
            layout->removeWidget(*old);
            (*old)->hide();
            (*old)->deleteLater();
        }
    }
    m_scroll = nullptr;

    const ContentCatalogPtr catalog =
        m_container.get(contentCatalogProvider).state().valueOr(nullptr);
    const Drug* drug = catalog ? findDrug(catalog->drugs(), m_id) : nullptr;
    m_missing = drug == nullptr;
    if (m_missing) {
        auto* page = new QWidget(this);
        page->setObjectName(QStringLiteral("drugDetailProgress"));
        auto* column = new QVBoxLayout(page);
        column->addStretch(1);
        column->addWidget(new CircularProgress(36, page), 0, Qt::AlignCenter);
        column->addStretch(1);
        m_body = page;
        layout->addWidget(page, 1);
        goHomeAfterThisFrame();
        return;
    }

    const AppTheme& theme = AppTheme::forMode(dark);
    CorAppBarOptions options;
    options.leading = makeBackButton(theme, m_router, nullptr);
    options.actions = buildCommonAppBarActions(m_container, *m_router, lang);
    options.elevation = 2;
    auto* appBar = new CorAppBar(
        m_container, m_router,
        new TwoLineTitle(m_container, titleLine(*drug, lang), subtitleLine(*drug, lang)), options,
        this);
    m_appBar = appBar;
    layout->addWidget(appBar);

    QWidget* body = buildBody(lang, dark);
    m_body = body;
    layout->addWidget(body, 1);
    if (m_scroll && scrolled > 0) {
        QPointer<QScrollArea> scroll = m_scroll;
        QTimer::singleShot(0, this, [scroll, scrolled] {
            if (scroll) {
                scroll->verticalScrollBar()->setValue(scrolled);
            }
        });
    }
}

QWidget* DrugDetailScreen::buildBody(const QString& lang, bool dark) {
    const ContentCatalogPtr catalog =
        m_container.get(contentCatalogProvider).state().valueOr(nullptr);
    const Drug& drug = *findDrug(catalog->drugs(), m_id);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("drugDetailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#drugDetailScroll { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    m_scroll = scroll;

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("drugDetailContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    column->setSpacing(cardGap);

    for (const Section& section : sections(drug, lang)) {
        QWidget* card = nullptr;
        if (section.kind == SectionKind::spotNote) {
            card = new SectionCard(m_container, m_router, iconOf(section.kind), section.title,
                                   section.text, true, section.colors, SectionCard::Look::spotNote,
                                   content);
        } else {
            card = new SectionCard(m_container, m_router, iconOf(section.kind), section.title,
                                   section.text, section.linked, section.colors,
                                   SectionCard::Look::plain, content);
        }
        card->setObjectName(QStringLiteral("drugSection_") + sectionName(section.kind));
        column->addWidget(card);
    }

    if (!drug.brandNames().isEmpty()) {
        column->addWidget(
            new BrandNamesCard(m_container, brandNamesTitle(lang), drug.brandNames(), content));
    }

    const bool marketOn = m_container.get(marketProductsEnabledProvider).isEnabled();
    const std::optional<MarketSectionView> market =
        marketSection(drug, marketOn, productsOfDrug(catalog->marketProducts(), drug.id()), lang);
    if (market) {
        column->addWidget(new MarketProductsCard(m_container, m_router, *market, content));
    }

    const SourceView source = sourceView(drug, lang);
    auto* sourceCard = new SourceCard(m_container, source, content);
    QPointer<DrugDetailScreen> self(this);
    const QString url = source.urlText;
    connect(sourceCard, &SourceCard::clicked, this, [self, url, lang] {
        if (self) {
            self->openSource(url, lang);
        }
    });
    column->addWidget(sourceCard);

    column->addSpacing(18);
    column->addWidget(new SiteFooter(m_container, lang, content));
    column->addStretch(1);
    (void)dark;

    scroll->setWidget(new PageMaxWidth(content));
    scroll->widget()->setAutoFillBackground(false);
    return scroll;
}

void DrugDetailScreen::openSource(const QString& url, const QString& lang) {
    const std::optional<QUrl> address = openableReferenceUrl(url);
    if (!address) {
        return;
    }
    UriHelper::launchWithFallback(this, m_container, *address, lang,
                                  UriHelper::LaunchMode::externalApplication);
}

void DrugDetailScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_missing) {
        goHomeAfterThisFrame();
    }
}

void DrugDetailScreen::goHomeAfterThisFrame() {
    if (m_homeScheduled) {
        return;
    }
    m_homeScheduled = true;
    QPointer<DrugDetailScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) {
            return;
        }
        self->m_homeScheduled = false;
        if (self->m_missing && self->isVisible() && self->m_router) {
            self->m_router->go(QStringLiteral("/"));
        }
    });
}
