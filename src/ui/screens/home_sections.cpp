/*
 * Builds and paints the pieces of the start page: headed sections, link cards, calculator tiles,
 * the favourites grid and the sheet that opens for a clinical condition. Most widgets here draw
 * themselves and place their few child widgets by hand, so measuring and painting have to use the
 * same fonts and margins. Favourites live in a shared provider: a tile's star only asks it to
 * toggle, and its change signal then refreshes the stars and rebuilds the favourites grid when the
 * list differs. In the condition sheet, check boxes feed an ordered list of ticked ids, which sets
 * the state of the evaluate button and is handed to the router. The sheet closes its panel before
 * it navigates, so whatever the navigation needs is copied beforehand.
 */
#include "ui/screens/home_sections.h"

#include "core/data/all_calculators.h"
#include "core/data/l10n/i18n.h"
#include "core/models/content_catalog.h"
#include "core/services/flowchart_list_view.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/favorites_provider.h"
#include "system/providers/ios_calculator_gate_provider.h"
#include "system/providers/market_products_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/kit/action_button.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/divider.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/tap_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_lines.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/calc_card.h"
#include "ui/widgets/cor_bottom_nav.h"

#include <QCheckBox>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Centres the lines as one block in the box, using the metrics of the font already set on the
// painter, so callers must set the font first. In a box 56 high, two lines of 16 take 32 and start
// 12 below its top. It neither wraps nor shortens text; callers pass lines already cut to the
// width.
void drawLines(QPainter& painter, const QRect& box, const QStringList& lines, Qt::Alignment align) {
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.height();
    const int total = lineHeight * int(lines.size());
    int y = box.top() + (box.height() - total) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(box.left(), y, box.width(), lineHeight),
                         int(align | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

QString plainCalcText(const QString& text) {
    return i18n::plainText(text);
}

// A small section label of the condition sheet, in the primary colour.
QWidget* sectionLabel(const QString& text) {
    // The box has no parent here; the layout the caller adds it to gives it one, and with it an
    // owner.
    auto* box = new QWidget;
    // The fixed vertical policy keeps the label at its own height, so spare height in the sheet
    // goes to the calculator list.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 12, 16, 4);
    auto* label =
        makeTextLabel(text, TextStyle{.pixelSize = 11, .weight = QFont::Bold, .letterSpacing = 0.5},
                      TextLabel::Tone::primary, TextLabel::Wrap::elide, box);
    label->setObjectName(QStringLiteral("sheetSectionLabel"));
    column->addWidget(label);
    return box;
}

QWidget* divider(QWidget* parent) {
    auto* line = new Divider(parent);
    line->setObjectName(QStringLiteral("sheetDivider"));
    return line;
}

// A dense row that opens a related flowchart; Tab reaches it, Enter and Space open it.
class FlowchartRow : public TapButton {
public:
    FlowchartRow(QString title, QColor accent, QWidget* parent)
        : TapButton(parent), m_title(std::move(title)), m_accent(std::move(accent)) {
        setObjectName(QStringLiteral("flowchartRow"));
        kit::setButtonText(this, m_title);
        setAccessibleName(m_title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {200, 40}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isHovered()) {
            painter.fillRect(rect(), AppTheme::withOpacity(theme.onSurface, 0.05));
        }
        kit::paintGlyph(painter, QRectF(16, (height() - 18) / 2.0, 18, 18),
                        QStringLiteral("account_tree_outlined"), 18, m_accent);
        QFont font = this->font();
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(theme.titleText);
        // The text starts at 50, after the margin, the glyph and a gap, and stops 40 before the
        // right edge. In a row 300 wide it runs from 50 to 260, which leaves 6 before the arrow
        // that starts at 266.
        const QRect textBox(16 + 18 + 16, 0, width() - 50 - 40, height());
        painter.drawText(
            textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(m_title, Qt::ElideRight, textBox.width()));
        kit::paintGlyph(painter, QRectF(width() - 16 - 18, (height() - 18) / 2.0, 18, 18),
                        QStringLiteral("chevron_right"), 18,
                        AppTheme::withOpacity(theme.onSurface, 0.5));
        // Painted last so that the hover fill cannot cover the focus mark.
        paintFocus(painter, QRectF(rect()).adjusted(4, 1, -4, -1), 8);
    }

private:
    QString m_title;
    QColor m_accent;
};

// A dense calculator row of the condition sheet: icon tile, short name, one line of
// description and the check box. A click on the row toggles the box.
class CalculatorRow : public QWidget {
public:
    // Everything the row shows is taken from the calculator here; the row keeps no reference to
    // it.
    CalculatorRow(const Calculator& calculator, const QString& lang, QWidget* parent)
        : QWidget(parent), m_icon(calculator.icon),
          m_accent(QColor::fromRgba(calculator.iconColor)),
          m_title(plainCalcText(i18n::calcShort(calculator.id, lang))),
          m_subtitle(plainCalcText(i18n::calcDesc(calculator.id, lang))) {
        setObjectName(QStringLiteral("conditionCalcRow_") + calculator.id);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(52);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_box = new QCheckBox(this);
        m_box->setObjectName(QStringLiteral("conditionCalcCheck_") + calculator.id);
        // The row paints the title itself and the box carries no text, so assistive tools get the
        // name from here.
        m_box->setAccessibleName(m_title);
        m_box->setCursor(Qt::PointingHandCursor);
    }
    QCheckBox* box() const { return m_box; }
    QString title() const { return m_title; }

protected:
    // Places the box by hand, 16 from the right edge and centred in height. paintEvent reserves
    // the same room from the same size hint, so the two have to change together.
    void resizeEvent(QResizeEvent*) override {
        const QSize hint = m_box->sizeHint();
        m_box->setGeometry(width() - 16 - hint.width(), (height() - hint.height()) / 2,
                           hint.width(), hint.height());
    }
    // Toggles on release, and only inside the row, so dragging off before letting go cancels the
    // click. The box handles clicks on itself, so they do not toggle twice. The toggle emits the
    // signal through which the sheet records the tick.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            m_box->toggle();
        }
    }
    // A plain widget ignores a press and passes it to its parent. Accepting it makes this row the
    // receiver of the matching release, on which the toggle depends.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(16, (height() - 32) / 2.0, 32, 32);
        QPainterPath path;
        path.addRoundedRect(tile, 6, 6);
        painter.fillPath(path, AppTheme::withOpacity(m_accent, 0.12));
        kit::paintGlyph(painter, tile, m_icon, 17, m_accent);

        const int left = 16 + 32 + 16;
        // The text ends 12 before the check box. With a row 400 wide and a box 20 wide, it runs
        // from 64 to 352, so 288 remain for the title and the description.
        const int right = width() - 16 - m_box->sizeHint().width() - 12;
        // A row too narrow for any text gets width 0 instead of a negative one.
        const int textWidth = std::max(0, right - left);
        QFont titleFont = font();
        titleFont.setPixelSize(13);
        titleFont.setWeight(QFont::Medium);
        QFont subFont = font();
        subFont.setPixelSize(AppTheme::smallBodySize);
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics subMetrics(subFont);
        const int total = titleMetrics.height() + subMetrics.height();
        // Title and description are centred together as one block, so the pair stays in the middle
        // whatever the font heights are.
        const int top = (height() - total) / 2;
        painter.setFont(titleFont);
        painter.setPen(theme.titleText);
        painter.drawText(QRect(left, top, textWidth, titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         titleMetrics.elidedText(m_title, Qt::ElideRight, textWidth));
        painter.setFont(subFont);
        painter.setPen(theme.smallBodyText);
        painter.drawText(QRect(left, top + titleMetrics.height(), textWidth, subMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         subMetrics.elidedText(m_subtitle, Qt::ElideRight, textWidth));
    }

private:
    QString m_icon;
    QColor m_accent;
    QString m_title;
    QString m_subtitle;
    QCheckBox* m_box = nullptr;
};

// The bar at the bottom of the sheet: a top border over the evaluate button. It paints no fill
// of its own so that the panel's rounded corners stay clean.
class EvaluateBar : public QWidget {
public:
    explicit EvaluateBar(QWidget* parent) : QWidget(parent) {}

protected:
    // Only the top pixel row is painted; the rest shows the panel behind it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width(), 1), AppTheme::of(this).divider);
    }
};

} // namespace

// ---- SectionHeader ----

struct SectionHeader::Geometry {
    QRect tile;
    QRect title;
    QRect trailing;
    // The title already broken and shortened to at most two lines, ready to be drawn as it is.
    QStringList lines;
    // True when the trailing element stands in a row of its own below the title instead of beside
    // it.
    bool ownLine = false;
    // The whole height of the header, top and bottom margins included.
    int height = 0;
};

namespace {
constexpr int headerSide = 16;
constexpr int headerTop = 20;
constexpr int headerBottom = 12;
constexpr int headerTile = 28;
constexpr int headerTileGap = 10;
// Used in both directions: between title and trailing element when side by side, and between the
// two rows when the element stands below.
constexpr int headerTrailingGap = 8;
} // namespace

SectionHeader::SectionHeader(QString title, QString icon, QColor iconColor, QColor tileColor,
                             QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_icon(std::move(icon)),
      m_iconColor(std::move(iconColor)), m_tileColor(std::move(tileColor)), m_trailing(trailing) {
    setObjectName(QStringLiteral("sectionHeader"));
    setAccessibleName(m_title);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The title may wrap and the trailing element may move below it, so the height depends on the
    // width. Without this flag layouts would not ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (m_trailing) {
        // The header becomes the owner of the element. Changing the parent hides a widget, so it
        // has to be shown again explicitly.
        m_trailing->setParent(this);
        m_trailing->show();
    }
}

// The title colour is read from the theme on each paint, so a repaint is enough to pick up a new
// palette. The icon and tile colours stay those given at construction.
void SectionHeader::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

// Shared by measuring and painting; a different font in either place would make the drawn lines
// disagree with the computed breaks.
QFont SectionHeader::titleFont() const {
    QFont f = font();
    f.setPixelSize(17);
    f.setWeight(QFont::Bold);
    return f;
}

// The single source of the header's arrangement for a given width. The height queries, the resize
// and the paint all call it, so they agree without a stored copy that could go stale. It first
// decides whether the trailing element fits beside the title, then breaks the title, then places
// the rectangles from top to bottom.
SectionHeader::Geometry SectionHeader::geometryFor(int width) const {
    Geometry g;
    const int content = std::max(0, width - 2 * headerSide);
    const QFontMetrics metrics(titleFont());
    QSize trailing;
    if (m_trailing) {
        // In each direction the element asks for the larger of its preferred and its minimum size.
        trailing = m_trailing->sizeHint().expandedTo(m_trailing->minimumSizeHint());
    }
    // The tile and its gap take 28 + 10 = 38 from the title's part of the row.
    const auto titleWidthIn = [](int part) {
        return std::max(0, part - headerTile - headerTileGap);
    };
    int titlePart = content;
    int trailingPart = 0;
    // Below this width the element goes to its own row without trying the title beside it.
    g.ownLine = m_trailing && width < ownLineBelowWidth;
    if (m_trailing && !g.ownLine) {
        // Beside the title the element gets at most half of what is left after the gap. At width
        // 600 the content is 568; an element asking for 120 gets it, as half of 560 is 280. The
        // title part is then 440, of which 402 is for text.
        trailingPart = std::min(trailing.width(), (content - headerTrailingGap) / 2);
        titlePart = content - headerTrailingGap - trailingPart;
        // A title that two lines beside the element would cut gets the whole row.
        const QStringList beside =
            text_lines::elided(m_title, titleFont(), titleWidthIn(titlePart), 2);
        // A closing ellipsis is taken as the sign that the title did not fit in two lines, and so
        // is an empty result. A title that itself ends in this character is therefore treated as
        // cut too.
        g.ownLine = beside.isEmpty() || beside.last().endsWith(QChar(0x2026));
    }
    // On separate rows each may use the full content width; the title is broken again below for
    // this wider space.
    if (g.ownLine) {
        titlePart = content;
        trailingPart = content;
    }
    const int titleWidth = titleWidthIn(titlePart);
    g.lines = text_lines::elided(m_title, titleFont(), titleWidth, 2);
    // A title without lines still counts as one line high.
    const int titleHeight = metrics.height() * std::max<int>(1, int(g.lines.size()));
    // On its own row the element keeps the width it asked for unless the content is narrower, and
    // is then set against the right edge.
    const int trailingWidth = std::min(trailing.width(), trailingPart);
    // A trailing element that wraps its text grows taller when it gets less than it asks for.
    const int trailingHeight =
        m_trailing && m_trailing->hasHeightForWidth()
            ? std::max(trailing.height(), m_trailing->heightForWidth(trailingWidth))
            : trailing.height();

    // The row is as high as its tallest part, and the others are centred in it. With two title
    // lines of 20 the row is 40 high, so the tile of 28 starts 6 below the row's top.
    int rowHeight = std::max(headerTile, titleHeight);
    if (m_trailing && !g.ownLine) {
        rowHeight = std::max(rowHeight, trailingHeight);
    }
    g.tile = QRect(headerSide, headerTop + (rowHeight - headerTile) / 2, headerTile, headerTile);
    g.title = QRect(headerSide + headerTile + headerTileGap,
                    headerTop + (rowHeight - titleHeight) / 2, titleWidth, titleHeight);
    int bottom = headerTop + rowHeight;
    if (m_trailing) {
        const int right = headerSide + content;
        if (g.ownLine) {
            g.trailing = QRect(right - trailingWidth, bottom + headerTrailingGap, trailingWidth,
                               trailingHeight);
            // QRect::bottom() is the last row inside the rectangle, so one is added to get the
            // edge below it.
            bottom = g.trailing.bottom() + 1;
        } else {
            g.trailing = QRect(right - trailingWidth, headerTop + (rowHeight - trailingHeight) / 2,
                               trailingWidth, trailingHeight);
        }
    }
    // A title 20 high with nothing beside it leaves the row at the tile's 28, which makes the
    // header 20 + 28 + 12 = 60 high.
    g.height = bottom + headerBottom;
    return g;
}

bool SectionHeader::trailingOnOwnLine() const {
    return geometryFor(width()).ownLine;
}

QStringList SectionHeader::titleLines() const {
    return geometryFor(width()).lines;
}

int SectionHeader::heightForWidth(int width) const {
    return geometryFor(width).height;
}

// The width of 600 is only a nominal value to compute a matching height from; in a layout,
// heightForWidth gives the height for the real width.
QSize SectionHeader::sizeHint() const {
    const int width = 600;
    return {width, heightForWidth(width)};
}

// The minimum height is that of the current width, because the height at the smallest width would
// be far too large for a wide header. The lower bound of 33 leaves at least one pixel of content
// before the header has been laid out.
QSize SectionHeader::minimumSizeHint() const {
    return {2 * headerSide + headerTile, heightForWidth(std::max(width(), 2 * headerSide + 1))};
}

// The trailing element is the only child to place; tile, icon and title are painted from the same
// geometry.
void SectionHeader::resizeEvent(QResizeEvent*) {
    if (m_trailing) {
        m_trailing->setGeometry(geometryFor(width()).trailing);
    }
}

void SectionHeader::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    const Geometry g = geometryFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(g.tile), 6, 6);
    painter.fillPath(tile, m_tileColor);
    kit::paintGlyph(painter, QRectF(g.tile), m_icon, 16, m_iconColor);
    painter.setFont(titleFont());
    painter.setPen(theme.titleText);
    drawLines(painter, g.title, g.lines, Qt::AlignLeft);
}

// ---- SectionNavButton ----

namespace {
// Room around the card for its shadow and its lift.
constexpr int navRoomSide = 2;
constexpr int navRoomTop = 3;
constexpr int navRoomBottom = 5;
// Stays below the room of 3 above the card, so that the raised card and its border are not cut off
// at the widget's edge.
constexpr double navLiftPixels = 1.5;
constexpr double navPressedScale = 0.97;
} // namespace

// Passes on no subtitle, which lets paintEvent give the label up to two lines.
SectionNavButton::SectionNavButton(QString label, QString icon, QColor accent, QWidget* parent)
    : SectionNavButton(std::move(label), QString(), std::move(icon), std::move(accent), parent) {}

SectionNavButton::SectionNavButton(QString label, QString subtitle, QString icon, QColor accent,
                                   QWidget* parent)
    : TapButton(parent), m_label(std::move(label)), m_subtitle(std::move(subtitle)),
      m_icon(std::move(icon)), m_accent(std::move(accent)) {
    setObjectName(QStringLiteral("sectionNavButton"));
    kit::setButtonText(this, m_label);
    kit::setToolTip(this, m_label);
    setAccessibleName(m_label);
    setAccessibleDescription(m_subtitle);
    setCursor(Qt::PointingHandCursor);
    // The width hint is ignored, so buttons in a row share the width by their stretch and not by
    // the length of their labels.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The widget is 8 higher than its card, 3 above and 5 below, since painting outside the widget
    // would be clipped.
    setFixedHeight(cardHeight + navRoomTop + navRoomBottom);
    // Each animation writes into the member it is given and asks for a repaint. Holding a plain
    // pointer to that member works because the animation is a child of this button and the
    // connection ends with it.
    const auto makeAnimation = [this](double* target) {
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(motionMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this, target](const QVariant& v) {
                    *target = v.toDouble();
                    update();
                });
        return animation;
    };
    m_liftAnimation = makeAnimation(&m_lift);
    m_shrinkAnimation = makeAnimation(&m_shrink);
}

QSize SectionNavButton::sizeHint() const {
    return {160, cardHeight + navRoomTop + navRoomBottom};
}

QSize SectionNavButton::minimumSizeHint() const {
    return {60, cardHeight + navRoomTop + navRoomBottom};
}

// All pointer events come through here. The card lifts while hovered but not pressed and shrinks
// while pressed, so pressing a hovered card runs lift from 1 to 0 and shrink from 0 to 1 at once;
// the release runs both back. An animation restarts only when its own state changes, so repeated
// events do not disturb one that is running.
void SectionNavButton::setFlags(bool hovered, bool pressed) {
    const bool liftBefore = m_hovered && !m_pressed;
    const bool pressBefore = m_pressed;
    m_hovered = hovered;
    m_pressed = pressed;
    const bool lift = m_hovered && !m_pressed;
    if (lift != liftBefore) {
        m_liftAnimation->stop();
        // Starting from the value reached so far avoids a jump when the direction turns: a pointer
        // leaving at a lift of 0.4 runs from 0.4 down to 0.
        m_liftAnimation->setStartValue(m_lift);
        m_liftAnimation->setEndValue(lift ? 1.0 : 0.0);
        m_liftAnimation->start();
    }
    if (m_pressed != pressBefore) {
        m_shrinkAnimation->stop();
        m_shrinkAnimation->setStartValue(m_shrink);
        m_shrinkAnimation->setEndValue(m_pressed ? 1.0 : 0.0);
        m_shrinkAnimation->start();
    }
    update();
}

void SectionNavButton::enterEvent(QEnterEvent* event) {
    setFlags(true, m_pressed);
    TapButton::enterEvent(event);
}

void SectionNavButton::leaveEvent(QEvent* event) {
    // Both flags drop together, so the card does not stay lifted or shrunk once the pointer has
    // gone.
    setFlags(false, false);
    TapButton::leaveEvent(event);
}

void SectionNavButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFlags(m_hovered, true);
    }
    TapButton::mousePressEvent(event);
}

// The flags are reset before the base class handles the release, because that call emits the click
// and its handler can navigate away from the page.
void SectionNavButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFlags(m_hovered, false);
    }
    TapButton::mouseReleaseEvent(event);
}

void SectionNavButton::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    const bool dark = theme.isDark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QRectF card = QRectF(rect()).adjusted(navRoomSide, navRoomTop, -navRoomSide, -navRoomBottom);
    // The card moves up inside the widget while the widget itself stays put, so neither the layout
    // nor the area that takes the pointer changes.
    card.translate(0, -navLiftPixels * m_lift);
    // Runs from 1.0 at rest to 0.97 when fully pressed; halfway it is 0.985.
    const double scale = 1.0 - (1.0 - navPressedScale) * m_shrink;
    if (scale != 1.0) {
        // Scaling works around the origin, so the centre is moved there and back; otherwise the
        // card would slide towards the top left corner while shrinking.
        const QPointF centre = card.center();
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
    }
    const double radius = 14;
    const double hover = m_lift;

    QColor shadow = m_accent;
    // In the light theme the shadow's opacity goes from 0.10 at rest to 0.20 when fully lifted, in
    // the dark one from 0.16 to 0.26.
    shadow.setAlphaF(float((dark ? 0.16 : 0.10) + 0.10 * hover));
    kit::paintSoftShadow(painter, card, radius, shadow, 1.5 + 2.0 * hover, 4 + 4 * hover);

    QLinearGradient fill(card.topLeft(), card.bottomRight());
    const double rest = dark ? 0.12 : 0.05;
    const double strong = dark ? 0.22 : 0.12;
    fill.setColorAt(0, theme.surface);
    // The accent's share at the lower right corner grows with the lift: in the light theme from
    // 0.05 to 0.12, so halfway it is 0.085.
    fill.setColorAt(1, AppTheme::mix(theme.surface, m_accent, rest + (strong - rest) * hover));
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(AppTheme::withOpacity(m_accent, 0.42 + 0.28 * hover), 1.5));
    painter.drawPath(path);

    const QColor iconColor = dark ? AppTheme::tint(m_accent, 0.45) : m_accent;
    const QRectF tile(card.left() + 12, card.center().y() - 15, 30, 30);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 10, 10);
    painter.fillPath(tilePath, AppTheme::withOpacity(m_accent, dark ? 0.22 : 0.13));
    kit::paintGlyph(painter, tile, m_icon, 17, iconColor);

    QFont labelFont = font();
    labelFont.setPixelSize(13);
    labelFont.setWeight(QFont::ExtraBold);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
    painter.setFont(labelFont);
    painter.setPen(theme.titleText);
    // In a button 160 wide the card spans 2 to 158 and the tile 14 to 44. The text then runs from
    // 52 to 148, 96 wide, and a narrower button ends at 0 instead of a negative width.
    const int left = int(tile.right()) + 8;
    const QRect textBox(left, int(card.top()), std::max(0, int(card.right()) - 10 - left),
                        int(card.height()));
    if (m_subtitle.isEmpty()) {
        drawLines(painter, textBox, text_lines::elided(m_label, labelFont, textBox.width(), 2),
                  Qt::AlignLeft);
    } else {
        QFont subtitleFont = font();
        subtitleFont.setPixelSize(12);
        const QStringList title = text_lines::elided(m_label, labelFont, textBox.width(), 1);
        const QStringList second = text_lines::elided(m_subtitle, subtitleFont, textBox.width(), 1);
        const int titleHeight = QFontMetrics(labelFont).height();
        const int secondHeight = QFontMetrics(subtitleFont).height();
        // Title, a gap of 2 and subtitle are centred as one block in the card's height.
        const int top = textBox.top() + (textBox.height() - titleHeight - 2 - secondHeight) / 2;
        drawLines(painter, QRect(textBox.left(), top, textBox.width(), titleHeight), title,
                  Qt::AlignLeft);
        // Has to come before the next drawLines call, which takes its line height from the
        // painter's font.
        painter.setFont(subtitleFont);
        painter.setPen(theme.readableOn(
            AppTheme::over(AppTheme::withOpacity(theme.onSurface, 0.65), theme.surface),
            theme.surface));
        drawLines(painter,
                  QRect(textBox.left(), top + titleHeight + 2, textBox.width(), secondHeight),
                  second, Qt::AlignLeft);
    }
    // Drawn with the same card rectangle and the same scaling, so the focus mark follows the card
    // as it lifts and shrinks.
    paintFocus(painter, card, radius);
}

// ---- SectionNavRow ----

SectionNavRow::SectionNavRow(const QList<NavDestination>& destinations, const QString& lang,
                             Navigator* navigator, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sectionNavRow"));
    QList<NavDestination> shown;
    for (const NavDestination& destination : destinations) {
        // The row belongs to the home page itself, so a link to it is left out.
        if (destination.path != routes::home()) {
            shown.append(destination);
        }
    }
    // With nothing left to show, the row hides itself and gets no layout; its lists of buttons and
    // paths stay empty.
    if (shown.isEmpty()) {
        setVisible(false);
        return;
    }
    auto* layout = new QHBoxLayout(this);
    // The buttons keep a few pixels around their cards for the shadow; the margins and the
    // spacing make up for them so that the cards stand 16 from the edges and 8 apart.
    layout->setContentsMargins(16 - navRoomSide, 16 - navRoomTop, 16 - navRoomSide,
                               std::max(0, 4 - navRoomBottom));
    // The spacing comes to 4, and with 2 of room on either side the cards stand 2 + 4 + 2 = 8
    // apart. The bottom margin above would be 4 - 5 = -1, hence its limit at 0.
    layout->setSpacing(8 - 2 * navRoomSide);
    for (const NavDestination& destination : shown) {
        QString label = i18n::t(destination.labelKey, lang);
        // Getting the key itself back means there is no text for it; the destination's own label
        // then stands in.
        if (label == destination.labelKey) {
            label = destination.trLabel;
        }
        auto* button = new SectionNavButton(label, destination.icon, destination.accent, this);
        const QString path = destination.path;
        // The path is copied into the handler, but the navigator is held as a plain pointer and so
        // has to outlive the row. With a null navigator the click does nothing.
        connect(button, &QAbstractButton::clicked, button, [navigator, path] {
            if (navigator) {
                navigator->navigate(Navigation::goTo(path));
            }
        });
        layout->addWidget(button, 1);
        // Buttons and paths are appended together, so the same index in both lists means the same
        // destination.
        m_buttons.append(button);
        m_paths.append(path);
    }
}

// ---- AssistantEntryRow ----

AssistantEntryRow::AssistantEntryRow(const QString& lang, bool belowLinks, Navigator* navigator,
                                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("assistantEntryRow"));
    auto* layout = new QHBoxLayout(this);
    // As in the link row: the card stands 16 from the edges; under the links 8 below them.
    layout->setContentsMargins(16 - navRoomSide, (belowLinks ? 8 : 16) - navRoomTop,
                               16 - navRoomSide, std::max(0, 4 - navRoomBottom));
    // The subtitle selects the two-line form of the card, with one shortened line for each text.
    m_button = new SectionNavButton(i18n::t(QStringLiteral("ai.home.cardTitle"), lang),
                                    i18n::t(QStringLiteral("ai.home.cardSubtitle"), lang),
                                    QStringLiteral("auto_awesome"),
                                    AppTheme::accent(Accent::assistantEntry), this);
    // Replaces the general name that the button's constructor has set.
    m_button->setObjectName(QStringLiteral("assistantEntry"));
    connect(m_button, &QAbstractButton::clicked, m_button, [navigator] {
        if (navigator) {
            navigator->navigate(Navigation::pushTo(routes::ai()));
        }
    });
    layout->addWidget(m_button, 1);
}

// ---- calculator tiles ----

CalcCard* makeHomeCalcCard(StateContainer& container, Router& router,
                           const CalculatorPtr& calculator, const QString& lang, QWidget* parent) {
    // The handlers below capture the id by value and the container and router by address, so those
    // two have to outlive the card.
    const QString id = calculator->id;
    StateContainer* c = &container;
    // While the list loads (or reloads) no star shows filled.
    const auto isFavorite = [c, id] {
        // Read afresh on each call, so the same function serves the first state and each later
        // change.
        const auto& state = c->get(favoritesProvider).state();
        return !state.loading && state.value && state.value->contains(id);
    };
    auto* card = new CalcCard(calculator, lang, isFavorite(), parent);
    Router* r = &router;
    QObject::connect(card, &CalcCard::tapped, card, [r, id] { r->push(routes::calc(id)); });
    // The click only asks the provider to toggle; the star is set from the provider's list through
    // the change signal connected below.
    QObject::connect(card, &CalcCard::favoriteToggled, card,
                     [c, id] { c->get(favoritesProvider).toggle(id); });
    // The card is the context of this connection, so a deleted tile no longer receives changes.
    QObject::connect(&container.get(favoritesProvider), &StateHolderBase::changed, card,
                     [card, isFavorite] { card->setFavorite(isFavorite()); });
    return card;
}

// ---- FavoritesSection ----

FavoritesSection::FavoritesSection(StateContainer& container, Router& router, QString lang,
                                   int maxTileWidth, int tileHeight, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_lang(std::move(lang)),
      m_maxTileWidth(maxTileWidth), m_tileHeight(tileHeight) {
    setObjectName(QStringLiteral("favoritesSection"));
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    connect(&container.get(favoritesProvider), &StateHolderBase::changed, this,
            &FavoritesSection::rebuild);
    // The first build is called directly, as the signal only reports later changes.
    rebuild();
}

// Works out which tiles to show, stops if they are the ones already there, and otherwise replaces
// the whole content with a new header and grid. It runs on each change of the favourites provider.
void FavoritesSection::rebuild() {
    CalculatorList calculators;
    QStringList ids;
    for (const QString& id : m_container.get(favoritesProvider).current()) {
        CalculatorPtr calculator = all_calculators::findDefinedCalculatorById(id);
        // Ids without a known calculator and repeated ids are left out, the order is kept: a, x,
        // b, a with x unknown gives a, b.
        if (calculator && !ids.contains(id)) {
            calculators.append(calculator);
            ids.append(id);
        }
    }
    // The comparison includes the order, so a reordered list is rebuilt while a change signal with
    // the same ids keeps the present tiles.
    if (m_content && ids == m_shownIds) {
        return;
    }
    if (m_content) {
        // The tap that changed the list may still be running inside an old tile.
        m_content->hide();
        m_content->deleteLater();
    }
    // Stored before the check for an empty list, so that the next change is compared with what is
    // really on show.
    m_shownIds = ids;
    if (calculators.isEmpty()) {
        // Hidden as a whole, the section takes no space in the page's layout.
        setVisible(false);
        return;
    }
    const bool dark = AppTheme::of(this).isDark;
    auto* content = new QWidget(this);
    m_content = content;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    column->addWidget(new SectionHeader(
        i18n::t(QStringLiteral("ui.favorites"), m_lang), QStringLiteral("star"),
        AppTheme::accent(Accent::lightMode),
        AppTheme::withOpacity(AppTheme::accent(Accent::lightMode), dark ? 0.25 : 0.08)));
    auto* gridHost = new QWidget(content);
    gridHost->setObjectName(QStringLiteral("favoritesGrid"));
    auto* grid = new TileGridLayout(m_maxTileWidth, m_tileHeight, 8, gridHost);
    grid->setContentsMargins(16, 0, 16, 0);
    for (const CalculatorPtr& calculator : calculators) {
        grid->addWidget(makeHomeCalcCard(m_container, m_router, calculator, m_lang, gridHost));
    }
    column->addWidget(gridHost);
    m_outer->addWidget(content);
    // Needed when an earlier empty list had hidden the section.
    setVisible(true);
}

// ---- ConditionSheet ----

ConditionSheet::ConditionSheet(StateContainer& container, Router& router,
                               ClinicalCondition condition, QString lang, bool asDialog,
                               std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(&router), m_condition(std::move(condition)),
      m_lang(std::move(lang)), m_asDialog(asDialog), m_close(std::move(close)) {
    setObjectName(QStringLiteral("conditionSheet"));
    const AppTheme& theme = AppTheme::of(container);
    const QColor accent = QColor::fromRgba(m_condition.color);
    // Ids without a defined calculator are dropped here, so the rows, the boxes and the list of
    // ids cover the same calculators in the condition's order.
    for (const QString& id : m_condition.calcIds) {
        if (CalculatorPtr calculator = all_calculators::findDefinedCalculatorById(id)) {
            m_calculators.append(calculator);
        }
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (!m_asDialog) {
        // Room for the sheet's drag handle.
        column->addSpacing(12);
    }

    // Header: icon, title and, in the dialog, the close button.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("sheetHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, m_asDialog ? 8 : 16, 12);
    headerRow->setSpacing(10);
    headerRow->addWidget(material_icon::makeLabel(m_condition.icon, 22, accent, header));
    auto* title = makeTextLabel(
        i18n::plainText(i18n::t(QStringLiteral("conditions.") + m_condition.conditionId, m_lang)),
        TextStyle{theme.titleMedium.pixelSize, QFont::Bold, theme.titleText},
        TextLabel::Wrap::wrapWords, header);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("sheetTitle"));
    headerRow->addWidget(title, 1);
    if (m_asDialog) {
        const QString closeText = i18n::t(QStringLiteral("ui.sync.dialog.close"), m_lang);
        auto* closeButton =
            new RoundIconButton(QStringLiteral("close"), closeText, theme.onSurface, header);
        closeButton->setObjectName(QStringLiteral("sheetClose"));
        closeButton->setSide(36, 20);
        closeButton->setAccessibleName(closeText);
        connect(closeButton, &QAbstractButton::clicked, this, [this] {
            // The callback may be empty, and calling an empty std::function throws.
            if (m_close) {
                m_close();
            }
        });
        m_closeButton = closeButton;
        // Aligned to the top so that the button stays by the first line when a long title wraps.
        headerRow->addWidget(closeButton, 0, Qt::AlignTop);
    }
    column->addWidget(header);
    column->addWidget(divider(this));

    // Related flowcharts: those the catalog holds (a row for any other would open nothing).
    QList<std::pair<QString, QString>> flowcharts; // id, title
    for (const QString& flowchartId : m_condition.flowchartIds) {
        if (const std::optional<QString> shown = flowchartTitle(flowchartId)) {
            flowcharts.append({flowchartId, *shown});
        }
    }
    // Without a flowchart to open, the label and the closing divider are left out as well.
    if (!flowcharts.isEmpty()) {
        column->addWidget(sectionLabel(i18n::t(QStringLiteral("ui.relatedFlowcharts"), m_lang)));
        for (const auto& [flowchartId, shownTitle] : flowcharts) {
            auto* row = new FlowchartRow(shownTitle, accent, this);
            connect(row, &QAbstractButton::clicked, this, [this, flowchartId] {
                // Copied first because m_close closes the panel that holds this sheet, and no
                // member is read after that. The guarded pointer turns null if the router itself
                // goes away during the close.
                QPointer<Router> target = m_router;
                if (m_close) {
                    m_close();
                }
                if (target) {
                    target->push(routes::flowchart(flowchartId));
                }
            });
            m_flowchartRows.append(row);
            m_flowchartTitles.append(shownTitle);
            column->addWidget(row);
        }
        column->addWidget(divider(this));
    }

    column->addWidget(sectionLabel(i18n::t(QStringLiteral("ui.calculators"), m_lang)));

    // The calculators.
    auto* listBody = new QWidget();
    listBody->setObjectName(QStringLiteral("sheetCalculatorList"));
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 8, 0, 8);
    listColumn->setSpacing(0);
    for (const CalculatorPtr& calculator : m_calculators) {
        auto* row = new CalculatorRow(*calculator, m_lang, listBody);
        const QString id = calculator->id;
        // The signal comes for clicks as well as for setChecked, so setTicked sees each change
        // whatever its source.
        connect(row->box(), &QCheckBox::toggled, this,
                [this, id](bool checked) { setTicked(id, checked); });
        // Appended in the order of m_calculators; checkBox and setTicked rely on equal indexes in
        // both lists.
        m_boxes.append(row->box());
        listColumn->addWidget(row);
    }
    // Takes up the spare height when the list area is taller than its rows, so that they stay
    // together at the top.
    listColumn->addStretch(1);
    m_list = new TransparentScrollArea(this);
    m_list->setObjectName(QStringLiteral("sheetCalculatorScroll"));
    m_list->setWidget(listBody);
    // QScrollArea::setWidget switches the background fill on, so it can only be switched off after
    // that call.
    listBody->setAutoFillBackground(false);
    // The selector names this one widget, so the style does not reach the rows inside it.
    listBody->setStyleSheet(QStringLiteral("#sheetCalculatorList { background: transparent; }"));
    if (m_asDialog) {
        // The dialog's list is as high as its rows up to the maximum: three rows give 8 + 3 * 52 +
        // 8 = 172. Beyond the limit it scrolls. The bottom sheet instead gives the list all the
        // height that is left.
        const int wanted = listBody->sizeHint().height();
        m_list->setFixedHeight(std::min(wanted, dialogListMaxHeight));
        column->addWidget(m_list);
    } else {
        column->addWidget(m_list, 1);
    }

    // The evaluate bar.
    auto* bar = new EvaluateBar(this);
    bar->setObjectName(QStringLiteral("sheetEvaluateBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 16, 16, 16);
    // Created without text; refreshEvaluate supplies it at the end of the constructor.
    m_evaluate = new ActionButton(ActionButton::Look::filled, QStringLiteral("calculate"),
                                  QString(), false, bar);
    m_evaluate->setObjectName(QStringLiteral("sheetEvaluate"));
    connect(m_evaluate, &QAbstractButton::clicked, this, &ConditionSheet::evaluate);
    barLayout->addWidget(m_evaluate);
    column->addWidget(bar);
    // Shows the count 0 and leaves the button disabled until the first tick.
    refreshEvaluate();
}

std::optional<QString> ConditionSheet::flowchartTitle(const QString& flowchartId) const {
    // The title the flowchart list shows: the content's translation, else the flowchart's own
    // (Turkish) title, else its id. None for a flowchart the catalog lacks.
    const std::optional<ContentCatalogPtr> catalog =
        m_container.get(contentCatalogProvider).state().value;
    // The catalog can be absent in two ways, as an empty optional or as a null pointer. Either one
    // yields no title, so the sheet has no flowchart section.
    if (!catalog || !*catalog) {
        return std::nullopt;
    }
    for (const ClinicalFlowchart& flowchart : (*catalog)->flowcharts()) {
        if (flowchart.id() != flowchartId) {
            continue;
        }
        // A translation that reads blank gives way to the flowchart's own title.
        for (const QString& text :
             {flowchart_list_view::cardView(flowchart, m_lang).title, flowchart.title()}) {
            // Cleaned and trimmed before the test, so a text of nothing but spaces counts as blank
            // and the next candidate is tried.
            const QString title = i18n::plainText(text).trimmed();
            if (!title.isEmpty()) {
                return title;
            }
        }
        // The flowchart exists but both titles are blank, so its id keeps the row readable.
        return flowchartId;
    }
    return std::nullopt;
}

QStringList ConditionSheet::calculatorIds() const {
    QStringList ids;
    for (const CalculatorPtr& calculator : m_calculators) {
        ids.append(calculator->id);
    }
    return ids;
}

QCheckBox* ConditionSheet::checkBox(const QString& calcId) const {
    // An index into the ids is also the index of the box; an id the sheet does not show gives
    // null.
    const qsizetype index = calculatorIds().indexOf(calcId);
    return index >= 0 ? m_boxes.at(index) : nullptr;
}

QAbstractButton* ConditionSheet::flowchartRow(int index) const {
    return index >= 0 && index < int(m_flowchartRows.size()) ? m_flowchartRows.at(index) : nullptr;
}

QWidget* ConditionSheet::calculatorList() const {
    return m_list;
}

// The one place where ticks change, for the boxes as well as for callers. Called from code with a
// box still clear, it adds the id and checks the box; that signal calls this method again, which
// finds list and box in agreement and goes no deeper.
void ConditionSheet::setTicked(const QString& calcId, bool ticked) {
    const qsizetype index = calculatorIds().indexOf(calcId);
    // Ids the sheet does not show are ignored, so the ticked list can only hold calculators that
    // have a box.
    if (index < 0) {
        return;
    }
    // The list keeps the order of ticking without repeats: ticking b, then a, then clearing b and
    // ticking it again leaves a, b.
    if (ticked && !m_ticked.contains(calcId)) {
        m_ticked.append(calcId);
    } else if (!ticked) {
        m_ticked.removeAll(calcId);
    }
    QCheckBox* box = m_boxes.at(index);
    // Checked first so that a call coming from the box does not set it again.
    if (box->isChecked() != ticked) {
        box->setChecked(ticked);
    }
    refreshEvaluate();
}

void ConditionSheet::refreshEvaluate() {
    kit::setButtonText(m_evaluate, i18n::t(QStringLiteral("ui.combinedScore"), m_lang) +
                                       QStringLiteral(" (") + QString::number(m_ticked.size()) +
                                       QLatin1Char(')'));
    // Nothing can be evaluated without a tick, so the button follows the count.
    m_evaluate->setEnabled(!m_ticked.isEmpty());
}

void ConditionSheet::evaluate() {
    // Guards a direct call as well, not only the click that the disabled button already prevents.
    if (m_ticked.isEmpty()) {
        return;
    }
    // The ids, the condition and the router are copied before m_close, which closes the panel that
    // holds this sheet; the push afterwards uses only these copies.
    const QStringList ids = m_ticked;
    const QString conditionId = m_condition.conditionId;
    QPointer<Router> router = m_router;
    if (m_close) {
        m_close();
    }
    if (router) {
        // The ids travel in the order in which they were ticked, together with the condition they
        // were chosen for.
        router->push(routes::combinedAssessment(),
                     QVariantMap{{QStringLiteral("calcIds"), ids},
                                 {QStringLiteral("conditionId"), conditionId}});
    }
}

// ---- the condition sheet's panel ----

DialogFrame* openConditionSheet(StateContainer& container, Router& router,
                                ClinicalCondition condition, QString lang, bool asDialog,
                                QWidget* opener) {
    DialogFrame* frame = nullptr;
    if (asDialog) {
        frame = new DialogFrame(opener);
        frame->setWidthRange(conditionDialogWidth, conditionDialogWidth);
        frame->setObjectName(QStringLiteral("conditionSheetDialog"));
    } else {
        auto* sheet = new BottomSheet(opener, conditionSheetMaxShare);
        sheet->setResizable(conditionSheetOpenShare);
        sheet->setObjectName(QStringLiteral("conditionSheetPanel"));
        frame = sheet;
    }
    // The panel deletes itself on closing, so the returned pointer is valid only until then; a
    // caller that keeps it needs a guarded pointer.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setClosesOnOutsideClick(true);
    frame->setReturnFocus(opener);
    // Worked out before the condition and the language are moved into the sheet below, after which
    // they could no longer be read.
    const QString title =
        i18n::plainText(i18n::t(QStringLiteral("conditions.") + condition.conditionId, lang));
    frame->setWindowTitle(title);
    frame->setAccessibleName(title);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    // The sheet's close callback holds the frame through this guard, so calling it after the frame
    // has gone does nothing.
    QPointer<DialogFrame> guard(frame);
    column->addWidget(new ConditionSheet(
        container, router, std::move(condition), std::move(lang), asDialog,
        [guard] {
            if (guard) {
                guard->reject();
            }
        },
        frame));
    // Shows the panel without waiting for it to close, so the caller gets the frame back while it
    // is open.
    frame->open();
    return frame;
}
