/*
 * Builds the title, cards, tags and tappable rows of a drug page from texts and view data prepared
 * elsewhere. Cards share a frame from paintDrugCard and a heading from headerRow. Labels get their
 * colours in the constructors, whereas the card frames look theirs up through AppTheme::of at each
 * paint. Single-line texts keep their stored text and work out the shortened form from the current
 * width when drawn, so a resize needs no extra bookkeeping. Taps on market rows and the see-all
 * button end in one callback that receives the place to open.
 */
#include "ui/widgets/drug_page_parts.h"

#include "core/text/display_text.h"
#include "ui/kit/action_button.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_label.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/linked_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace drug_page_parts {

namespace {

constexpr double cardRadius = 12;
constexpr int cardPadding = 16;
constexpr int iconSquare = 34;
constexpr int iconGlyph = 19;

// Used for painting and also by MarketProductsCard when it picks a readable text colour. Both need
// the same fill, or the colour would be matched to a background the text does not stand on.
QColor cardFill(const AppTheme& theme) {
    // The dark theme's cards stand slightly raised over the page.
    return theme.isDark ? theme.surfaceContainerHighest : theme.surface;
}

QColor cardBorder(const AppTheme& theme) {
    return AppTheme::withOpacity(theme.divider, theme.isDark ? 0.6 : 0.8);
}

TextLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
                      QWidget* parent) {
    // The size is converted explicitly because brace initialisation refuses to narrow an int
    // variable to a double.
    return makeTextLabel(text, TextStyle{double(pixelSize), weight, color},
                         TextLabel::Wrap::wrapWords, parent);
}

// The icon square and the title of a card.
QWidget* headerRow(const QString& icon, const QString& title, const QColor& accent,
                   const QColor& square, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* glyph = material_icon::makeLabel(icon, iconGlyph, accent, row);
    glyph->setFixedSize(iconSquare, iconSquare);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setAutoFillBackground(false);
    // HexArgb writes the colour as #AARRGGBB, which style sheets read with its alpha. The plain
    // name() drops the alpha, and a faint square such as the 0.14 tint of the market card would
    // come out solid.
    glyph->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 9px;").arg(square.name(QColor::HexArgb)));
    layout->addWidget(glyph, 0, Qt::AlignVCenter);
    auto* label = plainLabel(title, 15, QFont::Bold, accent, row);
    label->setObjectName(QStringLiteral("cardTitle"));
    // The stretch gives the title all the width beside the square, so a long one wraps there
    // instead of widening the card.
    layout->addWidget(label, 1, Qt::AlignVCenter);
    return row;
}

} // namespace

// The pen is centred on the path, so the box is drawn in by half a pixel: a box from 0 to 100 gets
// a path from 0.5 to 99.5 and a line that stays inside. The painter's state is not restored, so
// antialiasing and the border pen remain set for whatever the caller draws next. drawPath also
// fills with the current brush, and so relies on the painter having none.
void paintDrugCard(QPainter& painter, const QRectF& box, const QColor& fill, const QColor& border) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(inner, cardRadius, cardRadius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

// ElidedText

ElidedText::ElidedText(const QString& text, QFont font, QColor color, QWidget* parent)
    : QWidget(parent), m_text(display_text::cut(text, display_text::lineLength)),
      m_color(std::move(color)) {
    setFont(font);
    // Takes whatever width the layout offers but never more height than its one line.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Measured from the font passed in and then fixed; a later setFont alone would not change the
    // height.
    setFixedHeight(QFontMetrics(font).height());
    // Both hold the stored text rather than the elided one, so the part hidden behind the "…" can
    // still be read.
    setAccessibleName(m_text);
    kit::setToolTip(this, m_text);
}

// Worked out anew from the present width on each call, and used by paintEvent, so it always
// matches what is drawn. A text 180 px wide in a widget of 120 px loses its end to "…"; one that
// fits comes back unchanged.
QString ElidedText::shownText() const {
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

void ElidedText::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize ElidedText::sizeHint() const {
    // Asks for the room of the whole text, so that nothing is elided while there is space.
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize ElidedText::minimumSizeHint() const {
    // A width of zero lets a layout squeeze the text as far as it must; without it a long text
    // would force its parent to stay wide.
    return {0, fontMetrics().height()};
}

void ElidedText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// TwoLineTitle

TwoLineTitle::TwoLineTitle(const AppTheme& theme, const QString& first, const QString& second,
                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("drugTitle"));
    // Grows to fill the width on offer, which the two elided lines inside then share in full.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumWidth(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    QFont bold = font();
    bold.setPixelSize(16);
    bold.setWeight(QFont::Bold);
    m_first = new ElidedText(first, bold, theme.appBarForeground, this);
    m_first->setObjectName(QStringLiteral("drugTitleFirst"));
    QFont small = font();
    small.setPixelSize(12);
    small.setWeight(QFont::Medium);
    m_second = new ElidedText(second, small, theme.primary, this);
    m_second->setObjectName(QStringLiteral("drugTitleSecond"));
    // Equal stretches above and below keep the two lines together in the middle when the title is
    // given more height than they need.
    column->addStretch(1);
    column->addWidget(m_first);
    column->addWidget(m_second);
    column->addStretch(1);
}

// SectionCard

SectionCard::SectionCard(const AppTheme& theme, const QString& icon, const QString& title,
                         QWidget* body, drug_monograph_view::SectionColors colors, Look look,
                         QWidget* parent)
    : QWidget(parent), m_title(title), m_look(look), m_body(body) {
    const bool dark = theme.isDark;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cardPadding, 14, cardPadding, cardPadding);
    column->setSpacing(10);
    // fromRgba keeps the alpha of the packed colour; building a QColor straight from the number
    // would make it opaque.
    column->addWidget(headerRow(icon, title, QColor::fromRgba(colors.accent(dark)),
                                QColor::fromRgba(colors.square(dark)), this));
    // The card takes over the body and deletes it with itself. The body must not be null, and it
    // may arrive without a parent, as the one from plainBody does.
    m_body->setParent(this);
    m_body->setObjectName(QStringLiteral("sectionText"));
    column->addWidget(m_body);
}

QWidget* SectionCard::plainBody(const AppTheme&, const QString& text, const QColor& accent) {
    // Returned without a parent: it belongs to the caller until it is passed to a SectionCard,
    // whose constructor adopts it.
    return plainLabel(text, 14, QFont::DemiBold, accent, nullptr);
}

// Knows the two kinds of body that carry text; for any other widget the result is empty.
QString SectionCard::shownText() const {
    if (auto* linked = qobject_cast<LinkedText*>(m_body)) {
        return linked->shownPlainText();
    }
    if (auto* label = qobject_cast<TextLabel*>(m_body)) {
        return label->text();
    }
    return {};
}

void SectionCard::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    // A spot note has a fill and a border of its own from the theme. The look changes only the
    // frame here; heading and body are built the same way for both.
    if (m_look == Look::spotNote) {
        paintDrugCard(painter, rect(), theme.named(ThemeColor::spotNoteFill),
                      theme.named(ThemeColor::spotNoteBorder));
        return;
    }
    paintDrugCard(painter, rect(), cardFill(theme), cardBorder(theme));
}

// BrandTag

BrandTag::BrandTag(const QString& text, QColor accent, QWidget* parent)
    : QWidget(parent), m_text(display_text::cut(text, display_text::lineLength)),
      m_accent(std::move(accent)) {
    // Set on the widget itself, so that fontMetrics() in the size hints and in shownText measures
    // the very font that paintEvent draws with.
    QFont tagFont = font();
    tagFont.setPixelSize(13);
    tagFont.setWeight(QFont::DemiBold);
    setFont(tagFont);
    setAccessibleName(m_text);
    // Maximum lets the tag shrink below its hint but not grow past it: it hugs a short name, and a
    // long one is elided when the row is too narrow.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString BrandTag::shownText() const {
    // Leaves out the padding on both sides. In a tag narrower than its padding the difference
    // would be negative, so it is held at zero.
    return fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(0, width() - 2 * padX));
}

QSize BrandTag::sizeHint() const {
    // One pixel more than text and padding need, so that rounding does not elide a name that fits:
    // a name of 50 px gets 51 px to stand in.
    return {fontMetrics().horizontalAdvance(m_text) + 2 * padX + 1,
            fontMetrics().height() + 2 * padY};
}

QSize BrandTag::minimumSizeHint() const {
    // A name wider than the card is cut with "…" rather than widening the page.
    return {2 * padX + fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")),
            fontMetrics().height() + 2 * padY};
}

void BrandTag::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, AppTheme::withOpacity(m_accent, 0.10));
    painter.setPen(QPen(AppTheme::withOpacity(m_accent, 0.35), 1));
    painter.drawPath(path);
    painter.setPen(m_accent);
    painter.drawText(QRect(padX, 0, width() - 2 * padX, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// BrandNamesCard

BrandNamesCard::BrandNamesCard(const AppTheme& theme, const QString& title,
                               const QStringList& names, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("drugBrandNames"));
    const QColor accent = theme.named(ThemeColor::brandNames);
    const QColor square = theme.named(ThemeColor::brandNamesSquare);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cardPadding, 14, cardPadding, cardPadding);
    column->setSpacing(10);
    column->addWidget(headerRow(QStringLiteral("local_pharmacy"), title, accent, square, this));
    auto* tags = new QWidget(this);
    // The tags flow into as many rows as the width requires, 8 px apart, so a long list of names
    // makes the card taller rather than wider.
    auto* flow = new FlowLayout(tags, 8);
    for (const QString& name : names) {
        auto* tag = new BrandTag(name, accent, tags);
        // tagTexts finds the tags by this name; the two must be changed together.
        tag->setObjectName(QStringLiteral("brandTag"));
        flow->addWidget(tag);
    }
    column->addWidget(tags);
}

QStringList BrandNamesCard::tagTexts() const {
    QStringList out;
    // The tags are children of the inner flow widget, not of the card, so this relies on
    // findChildren searching the whole tree below.
    for (const BrandTag* tag : findChildren<BrandTag*>(QStringLiteral("brandTag"))) {
        out.append(tag->text());
    }
    return out;
}

void BrandNamesCard::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    paintDrugCard(painter, rect(), cardFill(theme), cardBorder(theme));
}

// MarketProductRow

MarketProductRow::MarketProductRow(drug_monograph_view::MarketRow row, QColor accent,
                                   QWidget* parent)
    : TapButton(parent), m_row(std::move(row)), m_accent(std::move(accent)) {
    setObjectName(QStringLiteral("marketProductRow"));
    // row has been moved into m_row by now, so the name is read from the member.
    kit::setButtonText(this, m_row.brandName);
    setAccessibleName(m_row.brandName);
    // Ignored makes the layout disregard the 200 px of sizeHint: the row takes the card's width
    // whatever its name is, and paintEvent elides the name to fit.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(40);
}

QSize MarketProductRow::sizeHint() const {
    return {200, 40};
}

void MarketProductRow::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    // The fill is the only thing that changes under the pointer; it doubles from 0.06 to 0.12.
    painter.fillPath(path, AppTheme::withOpacity(m_accent, isHovered() ? 0.12 : 0.06));
    QFont chevronFont(material_icon::fontFamily());
    chevronFont.setPixelSize(20);
    const int chevronWidth = 24;
    // The row is laid out from the right: first the chevron, then the code, and the name gets what
    // is left. In a row 300 px wide the chevron's box starts at 300-24-6 = 270.
    const QRect chevronBox(width() - chevronWidth - 6, 0, chevronWidth, height());
    painter.setFont(chevronFont);
    painter.setPen(AppTheme::withOpacity(theme.titleText, 0.45));
    painter.drawText(chevronBox, Qt::AlignCenter,
                     material_icon::glyphName(QStringLiteral("chevron_right")));

    QFont atcFont = font();
    atcFont.setPixelSize(12);
    atcFont.setWeight(QFont::DemiBold);
    // The 12 px extra lie between the code and the chevron, since the code is drawn from the left
    // of its box. A row without a code reserves nothing, and the name moves up to the chevron.
    const int atcWidth =
        m_row.atcCode.isEmpty() ? 0 : QFontMetrics(atcFont).horizontalAdvance(m_row.atcCode) + 12;
    if (atcWidth > 0) {
        painter.setFont(atcFont);
        painter.setPen(m_accent);
        painter.drawText(QRect(chevronBox.left() - atcWidth, 0, atcWidth, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_row.atcCode);
    }
    QFont nameFont = font();
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::Medium);
    painter.setFont(nameFont);
    painter.setPen(theme.titleText);
    // 12 px of margin before the name and 8 px of gap after it. With the chevron at 270 and a code
    // box of 62, the name gets 270-62-12-8 = 188 px and ends at 200, while the code starts at 208.
    // Without a code it gets 250 px. In a very narrow row the width is held at zero, so only the
    // name gives way and the code is never elided.
    const QRect nameBox(12, 0, std::max(0, chevronBox.left() - atcWidth - 12 - 8), height());
    painter.drawText(
        nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(m_row.brandName, Qt::ElideRight, nameBox.width()));
    // Drawn last, so that the focus mark lies over the fill and the texts.
    paintFocus(painter, box, 8);
}

// MarketProductsCard

MarketProductsCard::MarketProductsCard(const AppTheme& theme,
                                       const drug_monograph_view::MarketSectionView& view,
                                       std::function<void(const QString&)> onOpen, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("drugMarketProducts"));
    const QColor accent = theme.named(ThemeColor::drugMarketProducts);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cardPadding, 14, cardPadding, 10);
    column->setSpacing(8);
    column->addWidget(headerRow(QStringLiteral("storefront"), view.title, accent,
                                AppTheme::withOpacity(accent, 0.14), this));
    for (const drug_monograph_view::MarketRow& row : view.rows) {
        auto* button = new MarketProductRow(row, accent, this);
        // Copied, because the click comes long after the constructor and the view it was given may
        // be gone by then. onOpen is copied into each handler for the same reason. It is called
        // without a test, so it must not be empty.
        const QString route = row.route;
        connect(button, &QAbstractButton::clicked, this, [onOpen, route] { onOpen(route); });
        column->addWidget(button);
    }
    // An empty text means there is nothing to add, and the line is left out instead of taking up
    // an empty row.
    if (!view.moreText.isEmpty()) {
        // The faded title colour, darkened (lightened) until it reads on the card.
        const QColor faded =
            AppTheme::over(AppTheme::withOpacity(theme.titleText, 0.6), cardFill(theme));
        m_more = plainLabel(view.moreText, 13, QFont::Normal,
                            theme.readableOn(faded, cardFill(theme)), this);
        m_more->setObjectName(QStringLiteral("marketProductsMore"));
        column->addWidget(m_more);
    }
    auto* seeAll = new ActionButton(ActionButton::Look::text, QStringLiteral("arrow_forward"),
                                    view.seeAllText, false, this);
    seeAll->setObjectName(QStringLiteral("marketProductsSeeAll"));
    seeAll->setTone(accent);
    // The button uses the same callback as the rows and differs only in the location it passes.
    const QString location = view.seeAllLocation;
    connect(seeAll, &QAbstractButton::clicked, this, [onOpen, location] { onOpen(location); });
    m_seeAll = seeAll;
    // Aligned left so that the button keeps its own width; without the alignment the column would
    // stretch it, and its tappable area, across the card.
    column->addWidget(seeAll, 0, Qt::AlignLeft);
}

QList<MarketProductRow*> MarketProductsCard::rows() const {
    // Collected from the child widgets on each call, so there is no separate list to keep in step
    // with the card.
    return findChildren<MarketProductRow*>();
}

void MarketProductsCard::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    paintDrugCard(painter, rect(), cardFill(theme), cardBorder(theme));
}

// SourceCard

SourceCard::SourceCard(const AppTheme& theme, const drug_monograph_view::SourceView& view,
                       QWidget* parent)
    : TapButton(parent) {
    // The whole card is a single button. The texts and icons inside are for show, and the
    // accessible name below speaks for all of them.
    setObjectName(QStringLiteral("drugSource"));
    kit::setButtonText(this, view.title);
    setAccessibleName(view.title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    const QColor accent = theme.named(ThemeColor::drugSource);
    const QColor square = theme.named(ThemeColor::drugSourceSquare);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cardPadding, 14, cardPadding, cardPadding);
    column->setSpacing(8);
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    // The heading takes the free width and pushes the icon that follows to the right edge.
    headerLayout->addWidget(
        headerRow(QStringLiteral("attach_file"), view.title, accent, square, header), 1);
    headerLayout->addWidget(material_icon::makeLabel(QStringLiteral("open_in_new"), 18,
                                                     AppTheme::withOpacity(accent, 0.8), header),
                            0, Qt::AlignVCenter);
    column->addWidget(header);
    // A reference is read whole: a long address or identifier in it breaks where the line ends.
    m_reference = plainLabel(view.reference, 13, QFont::Normal, theme.titleText, this);
    m_reference->setWrap(TextLabel::Wrap::wrapAnywhere);
    m_reference->setObjectName(QStringLiteral("sourceReference"));
    column->addWidget(m_reference);
    auto* linkRow = new QWidget(this);
    auto* linkLayout = new QHBoxLayout(linkRow);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->setSpacing(6);
    linkLayout->addWidget(
        material_icon::makeLabel(QStringLiteral("link"), 16, theme.primary, linkRow), 0,
        Qt::AlignVCenter);
    QFont urlFont = font();
    urlFont.setPixelSize(12);
    urlFont.setUnderline(true);
    // Unlike the reference above, the address stays on one line and is elided; the stretch below
    // gives it the rest of the row.
    m_url = new ElidedText(view.urlText, urlFont, theme.primary, linkRow);
    m_url->setObjectName(QStringLiteral("sourceUrl"));
    linkLayout->addWidget(m_url, 1, Qt::AlignVCenter);
    column->addWidget(linkRow);
    // A press on a label or an icon would otherwise go to that child and not to the button. The
    // loop reaches nested children as well, but only those that exist by now, so it has to stay
    // after the last widget is added.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

QString SourceCard::referenceText() const {
    return m_reference->text();
}

QString SourceCard::urlText() const {
    return m_url->text();
}

void SourceCard::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    paintDrugCard(painter, rect(), cardFill(theme), cardBorder(theme));
    painter.setRenderHint(QPainter::Antialiasing);
    // Uses the corner radius of the card, so that the focus mark follows its outline; it is
    // painted after the card, whose fill would cover it.
    paintFocus(painter, QRectF(rect()), cardRadius);
}

} // namespace drug_page_parts
