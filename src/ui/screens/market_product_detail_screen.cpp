/*
 * Builds the page of one market product from the view that market_product_view::detail() makes of
 * the catalogue, the id and the language. The constructor starts the first build and repeats it on
 * each catalogue change, so the page can move between waiting, not found and product without being
 * reopened. fill() first stores whether the product was found and its outside address, then builds
 * one of those three layouts. goBack() and openSource() read these two stored values later, so
 * they act on the state of the last build.
 */
#include "ui/screens/market_product_detail_screen.h"

#include "core/services/market_product_view.h"
#include "system/providers/content_catalog_provider.h"
#include "ui/kit/card.h"
#include "ui/kit/divider.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/selectable_text.h"
#include "ui/kit/text_label.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/site_footer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The market accent of the header tile.
const QColor marketAccent = AppTheme::accent(Accent::marketSection);

// A rounded, lightly tinted box with a 20-pixel icon and the text beside it.
QWidget* noticeCard(const QString& objectName, const QString& icon, const QString& text,
                    const QColor& tint, const AppTheme& theme) {
    // The tint is captured by value, so the look function holds no reference to the caller's
    // colour; the theme comes in as its argument.
    auto* card = new Card([tint](const AppTheme& t) { return CardLook::tinted(tint, t); });
    card->setObjectName(objectName);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // The icon stays at the top, beside the first line, when the text wraps to several lines.
    row->addWidget(material_icon::makeLabel(icon, 20, theme.readableOn(tint, theme.surface)), 0,
                   Qt::AlignTop);
    TextLabel* label = makeTextLabel(text, theme.bodyMedium, TextLabel::Tone::text);
    // The label's name derives from the card's: "marketProductDisclaimer" gives
    // "marketProductDisclaimerText".
    label->setObjectName(objectName + QStringLiteral("Text"));
    row->addWidget(label, 1);
    card->column()->addLayout(row);
    return card;
}

} // namespace

MarketProductDetailScreen::MarketProductDetailScreen(StateContainer& container, Router& router,
                                                     QString id, QWidget* parent)
    : ScreenScaffold(container, router, parent), m_id(std::move(id)) {
    setObjectName(QStringLiteral("marketProductDetailScreen"));
    // With this screen as the context object, Qt drops the connection when the screen is
    // destroyed, so the lambda never runs on a dead page.
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            [this] { refill(); });
    // The back arrow shows whether or not there is a page to pop: it falls back to a route.
    connect(&router, &Router::locationChanged, this, [this] {
        // The cast gives null when there is no app bar or the bar is of another type; the change
        // of location is then ignored.
        if (auto* bar = qobject_cast<CorAppBar*>(appBar())) {
            bar->setBackVisible(true);
        }
    });
    // The connections above act only on later signals, so the first content has to be built here.
    refill();
}

// While the catalogue is still loading, m_found is false too, so the arrow then leads to the list
// even if a page could be popped. A product opened with nothing beneath it also ends at the list.
void MarketProductDetailScreen::goBack() {
    // The not-found page always goes to the list; a product page pops when it can.
    if (m_found && router().canPop()) {
        router().pop();
    } else {
        router().go(routes::marketProducts());
    }
}

// The address is tested here as well as through the button's enabled state, so a call without one
// does nothing.
void MarketProductDetailScreen::openSource() {
    if (m_sourceUrl) {
        UriHelper::launchWithFallback(this, container(), *m_sourceUrl, lang(),
                                      UriHelper::LaunchMode::externalApplication);
    }
}

void MarketProductDetailScreen::fill() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    // The value may be empty; detail() is then called with a null catalogue and still supplies the
    // title used below.
    const auto catalog = container().get(contentCatalogProvider).value();
    const ContentCatalog* current = catalog ? catalog->get() : nullptr;
    const market_product_view::Detail page = market_product_view::detail(current, m_id, language);
    // Both members are set before any early return. A rebuild that no longer finds the product
    // thus clears the old address as well, and goBack() changes its behaviour with it.
    m_found = page.found();
    m_sourceUrl = page.found() ? page.product->sourceUrl() : std::nullopt;

    auto* title = makeTextLabel(page.title, theme.appBarTitle, TextLabel::Tone::title);
    title->setMaxLines(2);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("marketProductTitle"));
    if (!m_found && container().get(contentCatalogProvider).isLoadingOptionalContent()) {
        // A start is still adding the installed catalogue: the product may yet come.
        CorAppBar* bar = makeAppBar(title, {}, false);
        bar->setBackVisible(true);
        setAppBar(bar);
        auto* wait = new QWidget();
        wait->setObjectName(QStringLiteral("marketProductLoading"));
        // Equal stretches above and below keep the progress circle in the vertical middle of the
        // body.
        auto* column = new QVBoxLayout(wait);
        column->addStretch(1);
        column->addWidget(new CircularProgress(36, wait), 0, Qt::AlignCenter);
        column->addStretch(1);
        setBody(wait);
        return;
    }
    // Reached only when no optional content is being loaded, so the absence is reported instead of
    // a wait.
    if (!m_found) {
        CorAppBar* bar = makeAppBar(title, {}, false);
        bar->setBackVisible(true);
        setAppBar(bar);
        QVBoxLayout* column = pageColumn(columnWidth, QMargins(16, 48, 16, 48));
        TextLabel* text =
            makeTextLabel(page.notFoundText, theme.bodyMedium, TextLabel::Tone::muted);
        text->setObjectName(QStringLiteral("marketProductNotFound"));
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addStretch(1);
        column->addWidget(text);
        column->addStretch(1);
        return;
    }
    CorAppBar* bar = makeAppBar(title);
    bar->setBackVisible(true);
    setAppBar(bar);

    // The dereference relies on the two returns above: from here on m_found is true. The reference
    // serves this build only; the click handlers keep copies or read members.
    const MarketProduct& product = *page.product;
    QVBoxLayout* column = pageColumn(columnWidth, QMargins(16, 20, 16, 24));
    column->setSpacing(14);

    // 1. Header.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("marketProductHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(14);
    IconTileLook tileLook;
    // A 24-pixel icon in a 44-pixel tile leaves 20 pixels, 10 on each side when centred.
    tileLook.side = 44;
    tileLook.iconSize = 24;
    headerRow->addWidget(new IconTile(QStringLiteral("local_pharmacy"), marketAccent, tileLook), 0,
                         Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    // The brand name and the field values are selectable text: a pharmacist copies a barcode.
    SelectableText* brand =
        makeSelectableText(page.brandName, theme.titleLarge.in(theme.titleText));
    brand->setObjectName(QStringLiteral("marketProductBrand"));
    names->addWidget(brand);
    // Without an active ingredient no label is created, so no blank line stays under the brand
    // name.
    if (!page.activeIngredient.isEmpty()) {
        TextLabel* ingredient =
            makeTextLabel(page.activeIngredient, theme.bodyMedium, TextLabel::Tone::muted);
        ingredient->setObjectName(QStringLiteral("marketProductIngredient"));
        // In line with the brand name, whose text stands inside the room of its focus ring.
        auto* inset = new QHBoxLayout;
        inset->setContentsMargins(SelectableText::ringRoom, 0, SelectableText::ringRoom, 0);
        inset->addWidget(ingredient);
        names->addLayout(inset);
    }
    headerRow->addLayout(names, 1);
    column->addWidget(header);

    // 2. Field card.
    auto* fields = new Card(&CardLook::surface);
    fields->setObjectName(QStringLiteral("marketProductFields"));
    fields->column()->setContentsMargins(14, 4, 14, 4);
    // Rows bring their own vertical margins, so the card's column adds no gap around the dividers.
    fields->column()->setSpacing(0);
    for (qsizetype i = 0; i < page.fields.size(); ++i) {
        const market_product_view::Field& field = page.fields.at(i);
        // Dividers stand between rows only: three fields get two, and a single field gets none.
        if (i > 0) {
            fields->column()->addWidget(new Divider);
        }
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("marketProductField_%1").arg(i));
        auto* line = new QHBoxLayout(row);
        // The value's text stands inside the room of its focus ring: the row gives that room
        // back, and the label moves down to the value's first line.
        const int ring = SelectableText::ringRoom;
        // With a ringRoom of 4, for example, the row margin is 6 and the value adds 4, so its text
        // starts 10 pixels down; the label box adds the same 4. Sideways, a spacing of 8 plus 4
        // leaves 12 between label and value text. The sums need a ringRoom of at most 10, or the
        // margins turn negative.
        line->setContentsMargins(0, 10 - ring, 0, 10 - ring);
        line->setSpacing(12 - ring);
        TextLabel* label = makeTextLabel(field.label, theme.bodySmall, TextLabel::Tone::muted);
        // The same fixed width in each row makes the values line up in one column.
        label->setFixedWidth(labelColumnWidth);
        auto* labelBox = new QVBoxLayout;
        labelBox->setContentsMargins(0, ring, 0, 0);
        labelBox->addWidget(label);
        // When the value wraps, this stretch takes the extra height and holds the label at the
        // first line.
        labelBox->addStretch(1);
        line->addLayout(labelBox);
        SelectableText* value =
            makeSelectableText(field.value, theme.bodyMedium.in(theme.titleText));
        value->setObjectName(QStringLiteral("marketProductFieldValue"));
        if (field.tabularFigures) {
            // The font is changed on a copy and set back. The spacing is in pixels, not a
            // percentage: a value of 13 characters grows by about 7.8 pixels.
            QFont font = value->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
            value->setFont(font);
        }
        line->addWidget(value, 1);
        fields->column()->addWidget(row);
    }
    column->addWidget(fields);

    // 3. Monograph card, or the notice that there is none.
    if (page.hasMonograph) {
        auto* card = new ClickableCard(&CardLook::surface);
        card->setObjectName(QStringLiteral("marketProductMonograph"));
        // The visible words sit in a child label, so the button itself is given the name that
        // assistive tools read.
        card->setAccessibleName(page.monographLabel);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        // One ink for icon and label, adjusted against the card's colour because both are drawn on
        // the card.
        const QColor primary = theme.readableOn(theme.primary, theme.cardColor);
        row->addWidget(material_icon::makeLabel(QStringLiteral("menu_book"), 20, primary));
        TextLabel* label = makeTextLabel(page.monographLabel, theme.bodyMedium.in(primary),
                                         TextLabel::Wrap::wrapWords);
        row->addWidget(label, 1);
        row->addWidget(material_icon::makeLabel(QStringLiteral("chevron_right"), 20,
                                                AppTheme::withOpacity(theme.onSurface, 0.45)));
        card->column()->addLayout(row);
        const QString route = page.monographRoute;
        // The id is copied into the handler, so a later click needs neither the page view nor the
        // product, which this function only borrows.
        const QString drugId = *product.linkedDrugId();
        connect(card, &QAbstractButton::clicked, this,
                [this, drugId] { router().push(routes::drug(drugId)); });
        column->addWidget(card);
    } else {
        column->addWidget(noticeCard(QStringLiteral("marketProductNoMonograph"),
                                     QStringLiteral("info_outline"), page.noMonographNotice,
                                     theme.primary, theme));
    }

    // 4. Disclaimer.
    column->addWidget(noticeCard(QStringLiteral("marketProductDisclaimer"),
                                 QStringLiteral("inventory_2"), page.disclaimer,
                                 AppTheme::accent(Accent::neutral), theme));

    // 5. The outside page: a text button at the start of the column whose label wraps, so a
    // long translated label never widens the page.
    // Without an address (a slug that is no slug) the button is there but greyed and inert.
    const QColor sourceInk = m_sourceUrl ? theme.readableOn(theme.primary, theme.pageBackground)
                                         : theme.mutedOn(theme.pageBackground);
    // Nothing is painted behind the label, which is why its ink above is chosen against the page
    // background and not the card colour.
    CardLook sourceLook;
    sourceLook.fill = Qt::transparent;
    sourceLook.border = Qt::transparent;
    sourceLook.borderWidth = 0;
    sourceLook.radius = 8;
    auto* source = new ClickableCard(sourceLook);
    source->setObjectName(QStringLiteral("marketProductSource"));
    kit::setButtonText(source, page.sourceLabel);
    source->setAccessibleName(page.sourceLabel);
    source->setCursor(Qt::PointingHandCursor);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->setContentsMargins(6, 6, 8, 6);
    sourceRow->setSpacing(6);
    sourceRow->addWidget(material_icon::makeLabel(QStringLiteral("open_in_new"), 18, sourceInk), 0,
                         Qt::AlignTop);
    TextLabel* sourceText = makeTextLabel(page.sourceLabel, theme.bodyMedium.in(sourceInk));
    sourceText->setObjectName(QStringLiteral("marketProductSourceText"));
    sourceRow->addWidget(sourceText, 1);
    // The card's own padding is removed, leaving the row's margins as the only space around the
    // icon and text.
    source->column()->setContentsMargins(0, 0, 0, 0);
    source->column()->addLayout(sourceRow);
    source->setEnabled(m_sourceUrl.has_value());
    // The slot reads m_sourceUrl at the time of the click, so no address is captured here.
    connect(source, &QAbstractButton::clicked, this, &MarketProductDetailScreen::openSource);
    // Left alignment keeps the button at its own width; without it the clickable area would
    // stretch across the column.
    column->addWidget(source, 0, Qt::AlignLeft);

    // 6. Footer.
    column->addSpacing(8);
    column->addWidget(makeFooter());
    // Takes up spare height on a tall window, so the sections stay together at the top instead of
    // being spread out.
    column->addStretch(1);
}
