/*
 * Builds the page of one drug from the content catalog, and leaves for the home screen when the
 * catalog has no such drug. The constructor and a catalog change both refill the page: fill()
 * looks the drug up by m_id, then either lays out its cards or shows a progress indicator and sets
 * m_missing. showEvent() and the zero-delay timer of goHomeAfterThisFrame() read that flag to
 * decide whether to leave. m_homeScheduled keeps at most one such timer waiting.
 */
#include "ui/screens/drug_detail_screen.h"

#include "core/models/content_catalog.h"
#include "core/services/drug_monograph_view.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/drug_page_parts.h"
#include "ui/widgets/linked_text.h"
#include "ui/widgets/site_footer.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace drug_monograph_view;
using namespace drug_page_parts;

namespace {

constexpr int pagePadding = 16;
constexpr int cardGap = 10;

// The return after the switch serves a value outside the listed kinds; there is no default case,
// so a compiler can warn when a new kind is not handled here.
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

// Gives the stable, untranslated part of a card's object name: dosing becomes "drugSection_dosing"
// in fill(), whatever the language of the card's title.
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

} // namespace

DrugDetailScreen::DrugDetailScreen(StateContainer& container, Router& router, QString id,
                                   QWidget* parent)
    : ScreenScaffold(container, router, parent), m_id(std::move(id)) {
    setObjectName(QStringLiteral("drugDetailScreen"));
    watch(watchMarket);
    // A drug that was missing may arrive with a later catalog, and a shown one may change or go,
    // so the whole page is made again.
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            [this] { refill(); });
    refill();
}

void DrugDetailScreen::goBack() {
    if (router().canPop()) {
        router().pop();
    } else {
        router().go(routes::drugs());
    }
}

void DrugDetailScreen::fill() {
    const QString lang = this->lang();
    const AppTheme& theme = this->theme();
    // No catalog yet and a catalog without this drug take the same path: drug is null. The pointer
    // is used within this call only; the click handlers below capture copies or guarded pointers,
    // not the drug.
    const ContentCatalogPtr catalog =
        container().get(contentCatalogProvider).state().valueOr(nullptr);
    const Drug* drug = catalog ? findDrug(catalog->drugs(), m_id) : nullptr;
    m_missing = drug == nullptr;
    if (m_missing) {
        // An empty bar replaces the one an earlier fill may have set, so no title of a vanished
        // drug stays.
        setAppBar(new QWidget());
        auto* page = new QWidget();
        page->setObjectName(QStringLiteral("drugDetailProgress"));
        auto* column = new QVBoxLayout(page);
        column->addStretch(1);
        column->addWidget(new CircularProgress(36, page), 0, Qt::AlignCenter);
        column->addStretch(1);
        setBody(page);
        // Needed here as well as in showEvent(): a catalog change can make the drug missing while
        // the screen is already visible, and then no show event follows.
        goHomeAfterThisFrame();
        return;
    }

    CorAppBarOptions options;
    options.elevation = 2;
    CorAppBar* bar = makeAppBar(
        new TwoLineTitle(theme, titleLine(*drug, lang), subtitleLine(*drug, lang)), options);
    setAppBar(bar);

    QVBoxLayout* column =
        pageColumn(1200, QMargins(pagePadding, pagePadding, pagePadding, pagePadding));
    column->setSpacing(cardGap);
    TextStyle bodyStyle;
    bodyStyle.pixelSize = 14;
    bodyStyle.color = theme.titleText;
    for (const Section& section : sections(*drug, lang)) {
        // The two makers return different pointer types, so one branch is cast to give the
        // conditional a common type.
        QWidget* body =
            section.linked
                ? static_cast<QWidget*>(makeLinkedText(section.text, bodyStyle))
                : SectionCard::plainBody(theme, section.text,
                                         QColor::fromRgba(section.colors.accent(theme.isDark)));
        auto* card =
            new SectionCard(theme, iconOf(section.kind), section.title, body, section.colors,
                            section.kind == SectionKind::spotNote ? SectionCard::Look::spotNote
                                                                  : SectionCard::Look::plain);
        card->setObjectName(QStringLiteral("drugSection_") + sectionName(section.kind));
        column->addWidget(card);
    }

    if (!drug->brandNames().isEmpty()) {
        column->addWidget(new BrandNamesCard(theme, brandNamesTitle(lang), drug->brandNames()));
    }

    const std::optional<MarketSectionView> market =
        marketSection(*drug, marketProductsEnabled(),
                      productsOfDrug(catalog->marketProducts(), drug->id()), lang);
    if (market) {
        // The card's callback may run after the router is gone; the guarded pointer then reads
        // null and the tap does nothing.
        QPointer<Router> target(&router());
        column->addWidget(new MarketProductsCard(theme, *market, [target](const QString& where) {
            if (target) {
                target->push(where);
            }
        }));
    }

    const SourceView source = sourceView(*drug, lang);
    auto* sourceCard = new SourceCard(theme, source);
    QPointer<DrugDetailScreen> self(this);
    // Copied out because source is local to this call while the click comes later.
    const QString url = source.urlText;
    connect(sourceCard, &SourceCard::clicked, this, [self, url] {
        if (self) {
            self->openSource(url);
        }
    });
    column->addWidget(sourceCard);
    column->addSpacing(18);
    column->addWidget(makeFooter());
    column->addStretch(1);
}

void DrugDetailScreen::openSource(const QString& url) {
    // A text that yields no openable address makes the click do nothing.
    const std::optional<QUrl> address = openableReferenceUrl(url);
    if (!address) {
        return;
    }
    UriHelper::launchWithFallback(this, container(), *address, lang(),
                                  UriHelper::LaunchMode::externalApplication);
}

// A timer that fired while the screen was hidden left it in place, so a missing drug has to ask
// again on each show.
void DrugDetailScreen::showEvent(QShowEvent* event) {
    ScreenScaffold::showEvent(event);
    if (m_missing) {
        goHomeAfterThisFrame();
    }
}

// The zero-delay timer runs once control is back in the event loop, so the router does not replace
// the screen in the middle of fill() or showEvent(). A fill in the constructor followed at once by
// a show still starts one timer, not two.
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
        // Cleared before the checks, so that when they keep the screen, a later fill or show can
        // schedule again.
        self->m_homeScheduled = false;
        // While a start still reads the cache, the drug may yet come: the progress stays.
        if (self->m_missing && self->isVisible() &&
            !self->container().get(contentCatalogProvider).isLoadingCachedContent()) {
            self->router().go(routes::home());
        }
    });
}
