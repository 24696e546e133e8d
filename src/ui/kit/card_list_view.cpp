/*
 * Shows a model as a scrolling column of themed cards with headers between them. For cards, the
 * delegate takes its measures from cardGeometry both when it reports a size and when it paints, so
 * the reserved height fits what is drawn. The view keeps the state of the entrance and press
 * motions, and the delegate asks it for a row's motion while painting; a timer and an animation
 * ask for the repaints. Headers and inert cards cannot be opened, and keyboard moves pass over
 * them. A view fitted to its rows leaves the scrolling to the page around it.
 */
#include "ui/kit/card_list_view.h"

#include "core/text/display_text.h"
#include "ui/kit/card.h"
#include "ui/kit/painters.h"
#include "ui/kit/text_lines.h"
#include "ui/theme/app_theme.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace {

using card_list::Kind;

constexpr double titleSize = 14;
constexpr double smallSize = 11.5;
constexpr double badgeSize = 10.5;
constexpr int linkMark = 28;
constexpr int detailLines = 3;
// Room kept above and below a card the page scrolls into view.
constexpr int rowGapMargin = 16;
// An entering row slides up by this share of its height.
constexpr double entranceSlide = 0.08;
constexpr int framePeriodMs = 16;

// Fast at first, then slowing: half the time gives 0.75 of the way.
double easeOut(double t) {
    return 1 - (1 - t) * (1 - t);
}

// Half the time gives 0.875, so a row's slide runs ahead of its fade.
double easeOutCubic(double t) {
    const double u = 1 - t;
    return 1 - u * u * u;
}

Kind kindOf(const QModelIndex& index) {
    // A row without this role reads as the kind whose value is 0.
    return Kind(index.data(card_list::kindRole).toInt());
}

const AppTheme& themeOf(const QStyleOptionViewItem& option) {
    return AppTheme::of(option.widget);
}

QFont sized(const QFont& base, double pixelSize, QFont::Weight weight) {
    QFont font = AppTheme::fontWithPixelSize(base, pixelSize);
    font.setWeight(weight);
    return font;
}

QFont headerFont(const QFont& base, Kind kind) {
    QFont font =
        kind == Kind::header ? sized(base, 11.5, QFont::Black) : sized(base, 11, QFont::ExtraBold);
    // The wider spacing belongs to the main header, which is painted in capitals. Size hint and
    // painting share this font, so a change here reaches both.
    font.setLetterSpacing(QFont::AbsoluteSpacing, kind == Kind::header ? 1.15 : 0.55);
    return font;
}

// Where the parts of a card row stand for a row width.
struct CardGeometry {
    QRectF box;
    QRectF icon;
    double textLeft = 0;
    double textWidth = 0;
    QStringList title;
    QStringList detail;
    QStringList note;
    double noteLine = 0;
    QRectF mark;
    double titleHeight = 0;
    double lineHeight = 0;
    double detailHeight = 0;
    double height = 0;
};

// Widths come first, since the wrapped lines depend on them; the lines give the heights, and the
// heights give the box. paint repeats the same gaps (4 below the title, 2 above the note, 4 above
// the detail), so a gap changed in one place must change in the other.
CardGeometry cardGeometry(const QStyleOptionViewItem& option, const QModelIndex& index) {
    CardGeometry g;
    const double width = option.rect.width();
    const double pad = CardDelegate::cardPadding;
    const bool linked = !index.data(card_list::linkRole).toString().isEmpty();
    g.textLeft = pad + CardDelegate::iconTile + 12;
    // The strip for the link icon is taken from all the text lines, not just the first. The lower
    // limit of 1 keeps the wrapping from getting a zero or negative width in a very narrow view.
    g.textWidth = std::max(1.0, width - g.textLeft - pad - (linked ? linkMark : 0));
    const QFont title = sized(option.font, titleSize, QFont::Bold);
    g.title = text_lines::wrapped(index.data(Qt::DisplayRole).toString(), title, g.textWidth, 2);
    g.titleHeight = g.title.size() * QFontMetricsF(title).height();
    // This line is counted even when the row has neither badge nor subtitle, and paint steps over
    // it in the same way.
    g.lineHeight = QFontMetricsF(sized(option.font, smallSize, QFont::Normal)).height() + 4;
    const QString note = index.data(card_list::noteRole).toString();
    double noteHeight = 0;
    // A note of nothing but spaces takes no line and no gap.
    if (!note.trimmed().isEmpty()) {
        const QFont small = sized(option.font, smallSize, QFont::Normal);
        g.note = text_lines::wrapped(note, small, g.textWidth, detailLines);
        g.noteLine = QFontMetricsF(small).height();
        noteHeight = 2 + g.note.size() * g.noteLine;
    }
    const QString detail = index.data(card_list::detailRole).toString();
    if (!detail.trimmed().isEmpty()) {
        QFont italic = sized(option.font, smallSize, QFont::Normal);
        italic.setItalic(true);
        // A detail with no space to break at, such as a long link, is split inside the word and so
        // stays within the column.
        g.detail = text_lines::wrapped(detail, italic, g.textWidth, detailLines,
                                       text_lines::LongWords::breakAnywhere);
        g.detailHeight = 4 + g.detail.size() * QFontMetricsF(italic).height();
    }
    const QString mark =
        display_text::cut(index.data(card_list::markRole).toString(), display_text::lineLength);
    double markHeight = 0;
    QSizeF markSize;
    if (!mark.isEmpty()) {
        const QFontMetricsF metrics(sized(option.font, badgeSize, QFont::ExtraBold));
        const double iconPart = index.data(card_list::markIconRole).toString().isEmpty() ? 0 : 16;
        // Example: a text of 60 with an icon makes 8 + 16 + 60 + 8 = 92. paint takes the same
        // parts off again and has 60 left for the text, so nothing elides until the column's width
        // becomes the limit.
        markSize = QSizeF(std::min(g.textWidth, 8 + iconPart + metrics.horizontalAdvance(mark) + 8),
                          std::ceil(metrics.height()) + 6);
        markHeight = 6 + markSize.height();
    }
    // The taller of the icon tile and the text column decides, so a card with little text is no
    // lower than its tile.
    const double inner =
        std::max<double>(CardDelegate::iconTile, g.titleHeight + 4 + g.lineHeight + noteHeight +
                                                     g.detailHeight + markHeight);
    g.height = std::ceil(pad + inner + pad);
    // The height comes from the content and not from option.rect, which in the view also holds the
    // gap that sizeHint adds below the card.
    g.box = QRectF(option.rect.left() + 0.5, option.rect.top() + 0.5, width - 1, g.height - 1);
    if (!mark.isEmpty()) {
        // Placed from the bottom up: when the tile is taller than the texts, the mark stands at
        // the foot of the card and not right under the last line.
        g.mark = QRectF(
            QPointF(g.box.left() + g.textLeft, g.box.bottom() - pad - markSize.height()), markSize);
    }
    g.icon = QRectF(g.box.left() + pad, g.box.top() + pad, CardDelegate::iconTile,
                    CardDelegate::iconTile);
    return g;
}

} // namespace

// Returns false when the row is still invisible and must not be drawn. Otherwise it changes the
// painter's opacity and transform and leaves them so: the caller has to save the painter before
// and restore it after. In a widget that is no CardListView nothing moves and the row is drawn as
// it is.
bool card_list::applyMotion(QPainter& painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index, const QRectF& box) {
    const auto* view = qobject_cast<const CardListView*>(option.widget);
    if (!view) {
        return true;
    }
    const RowMotion motion = view->rowMotion(index, box);
    if (motion.opacity <= 0.0) {
        return false;
    }
    // Multiplied, so an opacity the painter already had is kept.
    painter.setOpacity(painter.opacity() * motion.opacity);
    painter.translate(0, motion.offset);
    if (motion.scale != 1.0) {
        const QPointF centre = box.center();
        // Moving the origin to the centre and back shrinks the card towards its middle. At a scale
        // of 0.98 a card 300 wide draws in by 3 on each side.
        painter.translate(centre);
        painter.scale(motion.scale, motion.scale);
        painter.translate(-centre);
    }
    return true;
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const AppTheme& theme = themeOf(option);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const Kind kind = kindOf(index);
    // Headers are done here, before the motion is asked for, so they neither fade in nor shrink.
    if (kind != Kind::card) {
        const QFont font = headerFont(option.font, kind);
        painter->setFont(font);
        painter->setPen(kind == Kind::header ? theme.primary
                                             : AppTheme::withOpacity(theme.onSurface, 0.6));
        const QString shown =
            display_text::cut(index.data(Qt::DisplayRole).toString(), display_text::lineLength);
        // Made upper case before it is elided, because capitals are wider and the cut must fit
        // them.
        const QString text = kind == Kind::header ? shown.toUpper() : shown;
        // The text sits at the bottom, 4 above the row's edge. A main header is 18 higher than its
        // line, so 14 remain above it, setting it apart from the card before.
        const QRectF box = QRectF(option.rect).adjusted(4, 0, -4, -4);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignBottom,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, int(box.width())));
        painter->restore();
        return;
    }

    const CardGeometry g = cardGeometry(option, index);
    // Comes after the measuring and before the first stroke, so the whole card moves as one. A row
    // waiting for its entrance leaves its place empty.
    if (!card_list::applyMotion(*painter, option, index, g.box)) {
        painter->restore();
        return;
    }
    paintCard(*painter, g.box, CardLook::surface(theme).withRadius(14));
    const QColor accent = index.data(card_list::accentRole).value<QColor>();
    QPainterPath tile;
    tile.addRoundedRect(g.icon, 10, 10);
    painter->fillPath(tile, AppTheme::withOpacity(accent, 0.12));
    kit::paintGlyph(*painter, g.icon, index.data(card_list::iconRole).toString(), 20,
                    theme.readableOn(accent, theme.cardColor));

    // From here y walks down by the heights that cardGeometry added up.
    double y = g.box.top() + cardPadding;
    const double x = g.box.left() + g.textLeft;
    const QFont title = sized(option.font, titleSize, QFont::Bold);
    painter->setFont(title);
    painter->setPen(theme.onSurface);
    const double titleLine = QFontMetricsF(title).height();
    for (const QString& line : g.title) {
        painter->drawText(QRectF(x, y, g.textWidth, titleLine), Qt::AlignLeft | Qt::AlignVCenter,
                          line);
        y += titleLine;
    }
    y += 4;

    // The badge pill, then the faded line beside it.
    double lineX = x;
    const QString badge =
        display_text::cut(index.data(card_list::badgeRole).toString(), display_text::lineLength);
    if (!badge.isEmpty()) {
        const QFont badgeFont = sized(option.font, badgeSize, QFont::ExtraBold);
        const QFontMetricsF metrics(badgeFont);
        const double pillWidth = std::min(g.textWidth, metrics.horizontalAdvance(badge) + 14);
        const QRectF pill(x, y, pillWidth, g.lineHeight - 2);
        QPainterPath path;
        path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter->fillPath(path, AppTheme::withOpacity(theme.primary, 0.1));
        painter->setFont(badgeFont);
        painter->setPen(theme.readableOn(theme.primary, theme.cardColor));
        painter->drawText(pill, Qt::AlignCenter,
                          metrics.elidedText(badge, Qt::ElideRight, pill.width() - 10));
        lineX += pillWidth + 8;
    }
    const QString subtitle =
        display_text::cut(index.data(card_list::subtitleRole).toString(), display_text::lineLength);
    // A badge as wide as the column leaves -8 here, and the subtitle is dropped. A sliver of 8
    // pixels or less is not worth an ellipsis either.
    const double rest = x + g.textWidth - lineX;
    if (!subtitle.isEmpty() && rest > 8) {
        const QFont small = sized(option.font, smallSize, QFont::Normal);
        painter->setFont(small);
        painter->setPen(AppTheme::withOpacity(theme.onSurface, 0.6));
        painter->drawText(QRectF(lineX, y, rest, g.lineHeight - 2),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(small).elidedText(subtitle, Qt::ElideRight, rest));
    }
    y += g.lineHeight;

    if (!g.note.isEmpty()) {
        painter->setFont(sized(option.font, smallSize, QFont::Normal));
        painter->setPen(AppTheme::withOpacity(theme.onSurface, 0.6));
        y += 2;
        for (const QString& line : g.note) {
            painter->drawText(QRectF(x, y, g.textWidth, g.noteLine),
                              Qt::AlignLeft | Qt::AlignVCenter, line);
            y += g.noteLine;
        }
    }

    const bool linked = !index.data(card_list::linkRole).toString().isEmpty();
    if (!g.detail.isEmpty()) {
        QFont italic = sized(option.font, smallSize, QFont::Normal);
        italic.setItalic(true);
        italic.setUnderline(linked);
        painter->setFont(italic);
        painter->setPen(linked ? theme.readableOn(theme.primary, theme.cardColor)
                               : AppTheme::withOpacity(theme.onSurface, 0.6));
        y += 4;
        const double detailLine = QFontMetricsF(italic).height();
        for (const QString& line : g.detail) {
            painter->drawText(QRectF(x, y, g.textWidth, detailLine),
                              Qt::AlignLeft | Qt::AlignVCenter, line);
            y += detailLine;
        }
    }
    // A row without a mark keeps the default rectangle, which counts as empty.
    if (!g.mark.isEmpty()) {
        // A faint box: an icon and the mark's text, faded.
        QPainterPath box;
        box.addRoundedRect(g.mark, 6, 6);
        painter->fillPath(box, AppTheme::withOpacity(theme.onSurface, 0.06));
        const QColor faded = AppTheme::withOpacity(theme.onSurface, 0.7);
        double textLeft = g.mark.left() + 8;
        const QString icon = index.data(card_list::markIconRole).toString();
        if (!icon.isEmpty()) {
            kit::paintGlyph(*painter, QRectF(textLeft - 2, g.mark.top(), 16, g.mark.height()), icon,
                            13, faded);
            textLeft += 16;
        }
        const QFont markFont = sized(option.font, badgeSize, QFont::ExtraBold);
        painter->setFont(markFont);
        painter->setPen(faded);
        const QRectF textBox(textLeft, g.mark.top(), g.mark.right() - 8 - textLeft,
                             g.mark.height());
        painter->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(markFont).elidedText(
                              display_text::cut(index.data(card_list::markRole).toString(),
                                                display_text::lineLength),
                              Qt::ElideRight, textBox.width()));
    }
    if (linked) {
        // The icon takes 20 of the 28 pixels kept free at the right; the rest holds it off the
        // title.
        const QRectF mark(g.box.right() - cardPadding - 20, g.box.top() + cardPadding + 8, 20, 20);
        kit::paintGlyph(*painter, mark, QStringLiteral("open_in_new"), 18,
                        theme.readableOn(theme.primary, theme.cardColor));
    }
    // Drawn last, so it lies over the card, and before the restore, so it moves and shrinks with
    // it.
    if ((option.state & QStyle::State_HasFocus) && kit::showsFocusRing(option.widget)) {
        kit::paintFocusRing(*painter, g.box, 14, theme);
    }
    painter->restore();
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Kind kind = kindOf(index);
    // An option may come without a width; 320 then stands in so the texts can be wrapped at all.
    const int width = option.rect.width() > 0 ? option.rect.width() : 320;
    if (kind != Kind::card) {
        const int line = QFontMetrics(headerFont(option.font, kind)).height();
        return {width, line + (kind == Kind::header ? 18 : 10)};
    }
    QStyleOptionViewItem sized = option;
    // Put into a copy, so that cardGeometry wraps at the width this hint reports. The card's row
    // gap is added below its height.
    sized.rect.setWidth(width);
    return {width, int(cardGeometry(sized, index).height) + rowGap};
}

CardListView::CardListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("cardList"));
    setItemDelegate(new CardDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Heights differ with kind and text, so the view must ask for the size of each row.
    setUniformItemSizes(false);
    // Only the current index marks a place in the list; nothing is ever selected.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    verticalScrollBar()->setSingleStep(24);
    // Entrance times are readings of this one clock, so it has to run before the first paint.
    m_clock.start();
    // Each paint with a row still entering starts the timer again, and the repaints end by
    // themselves once the rows have settled.
    m_frame.setSingleShot(true);
    m_frame.setInterval(framePeriodMs);
    connect(&m_frame, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

void CardListView::setRowEntrance(int durationMs, std::function<int(int)> delayMs) {
    m_entranceMs = std::max(0, durationMs);
    m_entranceDelay = std::move(delayMs);
    // Forgetting the start times lets rows enter anew when they are next painted. A duration of 0
    // or less turns the entrance off, and an empty delay function starts a row at once.
    m_entranceStart.clear();
}

// A row with no recorded start counts as fully entered. With a start at 1000, a duration of 200
// and the clock at 1050 the result is 0.25; before its start, while the delay runs, a row stays at
// 0.
double CardListView::entranceProgress(int row) const {
    const auto it = m_entranceStart.constFind(row);
    if (m_entranceMs <= 0 || it == m_entranceStart.constEnd()) {
        return 1.0;
    }
    return std::clamp(double(m_clock.elapsed() - it.value()) / m_entranceMs, 0.0, 1.0);
}

void CardListView::setPressScale(double scale, int inMs, int outMs) {
    m_pressedScale = scale;
    m_pressInMs = inMs;
    m_pressOutMs = outMs;
    // The animation is made on the first call, and later calls just change the numbers. Until then
    // pressTo does nothing and cards do not shrink.
    if (!m_press) {
        m_press = new QVariantAnimation(this);
        m_press->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_pressScale = value.toDouble();
            viewport()->update();
        });
    }
}

card_list::RowMotion CardListView::rowMotion(const QModelIndex& index, const QRectF& box) const {
    card_list::RowMotion motion;
    if (!index.isValid()) {
        return motion;
    }
    if (m_entranceMs > 0) {
        // Half way, the opacity is 0.75 and a card 100 high is still 0.125 * 0.08 * 100 = 1 pixel
        // below its place.
        const double t = entranceProgress(index.row());
        motion.opacity = easeOut(t);
        motion.offset = (1 - easeOutCubic(t)) * entranceSlide * box.height();
    }
    // The scaled row is remembered after the release, so the same card is the one that springs
    // back.
    if (index.row() == m_scaledRow && m_pressScale < 1.0) {
        motion.scale = m_pressScale;
    }
    return motion;
}

void CardListView::pressTo(double scale, int ms) {
    if (!m_press) {
        return;
    }
    m_press->stop();
    m_press->setDuration(ms);
    // Starts from the scale shown now, so a release in the middle of a press turns back without a
    // jump.
    m_press->setStartValue(m_pressScale);
    m_press->setEndValue(scale);
    m_press->start();
}

void CardListView::setModel(QAbstractItemModel* model) {
    if (this->model()) {
        // Drops the connections to the old model, the two lambdas below among them; a reset of a
        // model no longer shown would otherwise still move this view.
        disconnect(this->model(), nullptr, this, nullptr);
    }
    QListView::setModel(model);
    if (!model) {
        return;
    }
    // Both values must be read before the reset, during which the view loses its current index.
    // The row is kept as a number because persistent indexes do not outlive a reset.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_keptScroll = verticalScrollBar()->value();
        m_keptRow = currentIndex().row();
    });
    // Connected after QListView::setModel, so the base class handles the reset first and this puts
    // the place back afterwards.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_fitsRows) {
            // The page keeps its own place; the rows are laid out once, after the events
            // that changed the model (a language change resets it more than once).
            m_keepPlace = true;
            // Setting the current index can lead to scrollTo, which m_keepPlace silences here so
            // that the page does not jump. The old row is taken only if it still exists and is
            // still a card that opens.
            if (m_keptRow >= 0 && m_keptRow < this->model()->rowCount() &&
                isCard(this->model()->index(m_keptRow, 0))) {
                setCurrentIndex(this->model()->index(m_keptRow, 0));
            }
            m_keepPlace = false;
            updateFocusPolicy();
            return;
        }
        // Laid out at once, so the old position can be taken again.
        doItemsLayout();
        if (m_keptRow >= 0 && m_keptRow < this->model()->rowCount() &&
            isCard(this->model()->index(m_keptRow, 0))) {
            setCurrentIndex(this->model()->index(m_keptRow, 0));
        }
        // Comes after the current index, which may have scrolled the view to its row.
        verticalScrollBar()->setValue(m_keptScroll);
        updateFocusPolicy();
    });
    updateFocusPolicy();
}

// True only for cards that can be opened: headers and inert cards fail here, and with them
// activation, the hand cursor and a place for the keyboard.
bool CardListView::isCard(const QModelIndex& index) const {
    return index.isValid() && kindOf(index) == Kind::card &&
           !index.data(card_list::inertRole).toBool();
}

bool CardListView::hasActiveCards() const {
    if (!model()) {
        return false;
    }
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (isCard(model()->index(row, 0))) {
            return true;
        }
    }
    return false;
}

void CardListView::updateFocusPolicy() {
    // A list without a card to open is no Tab stop.
    const bool active = hasActiveCards();
    // The focus moves on before the policy forbids it; the keyboard would otherwise stay in a list
    // with nothing to open.
    if (!active && hasFocus()) {
        focusNextChild();
    }
    setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
    if (!isCard(currentIndex())) {
        setCurrentIndex(QModelIndex());
    }
}

void CardListView::setFitsRows(bool fits) {
    m_fitsRows = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    fitHeight();
}

void CardListView::fitHeight() {
    if (!m_fitsRows) {
        return;
    }
    const int wanted = model() && model()->rowCount() > 0 ? contentsSize().height() : 0;
    // Setting the height resizes the view, which leads back here through updateGeometries; the
    // comparison ends that circle. The minimum is compared too, since a height can be right by
    // chance without being fixed. An empty list takes no height.
    if (wanted != height() || minimumHeight() != wanted) {
        setFixedHeight(wanted);
    }
}

void CardListView::updateGeometries() {
    QListView::updateGeometries();
    // The base class has just worked from the finished layout, so contentsSize is up to date here.
    fitHeight();
}

namespace {

// The page scroll area the view stands in.
QScrollArea* pageScrollOf(const QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        // The area must hold the widget inside its content, not merely be an ancestor. This also
        // meets the condition of mapTo in scrollTo, whose target has to be a parent of the
        // viewport.
        if (auto* scroll = qobject_cast<QScrollArea*>(w);
            scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget)) {
            return scroll;
        }
    }
    return nullptr;
}

} // namespace

void CardListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!m_fitsRows) {
        QListView::scrollTo(index, hint);
        return;
    }
    QScrollArea* page = pageScrollOf(this);
    // A fitted view shows all its rows, so without a page around it there is nothing to scroll.
    if (!page || !index.isValid() || m_keepPlace) {
        return;
    }
    const QRect row = visualRect(index);
    const QPoint centre = viewport()->mapTo(page->widget(), row.center());
    // The margin is counted from the row's centre: a row 80 high asks for 40 + 16 = 56 above and
    // below, which leaves 16 free past each edge.
    page->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + rowGapMargin);
}

void CardListView::paintEvent(QPaintEvent* event) {
    // The rows the paint reaches, as QListView picks them: from the row at the top of the area
    // down, so a paint costs the rows it shows however long the list is.
    int painted = 0;
    bool entering = false;
    if (model() && model()->rowCount() > 0) {
        const QRect area = event->rect();
        const QModelIndex top = indexAt(QPoint(area.center().x(), area.top()));
        const qint64 now = m_clock.elapsed();
        // When no row lies under the top point the scan starts at row 0, and the rows above the
        // area are skipped below.
        for (int row = top.isValid() ? top.row() : 0; row < model()->rowCount(); ++row) {
            const QRect r = visualRect(model()->index(row, 0));
            if (!r.isValid() || r.top() > area.bottom()) {
                break; // below the area, or not laid out yet
            }
            if (r.bottom() < area.top()) {
                continue;
            }
            ++painted;
            if (m_entranceMs > 0) {
                auto it = m_entranceStart.constFind(row);
                if (it == m_entranceStart.constEnd()) {
                    // Stored before the base class paints, so the delegate already finds it. At
                    // 500 on the clock, a delay of 120 gives a start of 620. The entry stays when
                    // the row scrolls away, so a row does not enter again on its return.
                    it = m_entranceStart.insert(row,
                                                now + (m_entranceDelay ? m_entranceDelay(row) : 0));
                }
                // Also true while a delay still runs; without a repaint nothing would wake the row
                // when its time comes.
                entering = entering || now < it.value() + m_entranceMs;
            }
        }
    }
    m_lastPainted = painted;
    QListView::paintEvent(event);
    if (entering && !m_frame.isActive()) {
        m_frame.start();
    }
}

void CardListView::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    viewport()->setCursor(isCard(indexAt(event->position().toPoint())) ? Qt::PointingHandCursor
                                                                       : Qt::ArrowCursor);
}

void CardListView::activate(const QModelIndex& index) {
    if (isCard(index)) {
        Q_EMIT rowActivated(index);
    }
}

void CardListView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Taken even when no card is current, so the key does not travel on to a parent.
        event->accept();
        activate(currentIndex());
        return;
    case Qt::Key_Escape:
        // Back is the screen's.
        event->ignore();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void CardListView::mousePressEvent(QMouseEvent* event) {
    // A press on a header, an inert card or between cards moves neither cursor nor focus.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!isCard(index)) {
        // Forgets an earlier press, so the coming release cannot open a card.
        m_pressed = QPersistentModelIndex();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A persistent index follows its card if rows are added or removed before the release, and
        // turns invalid if the card goes away.
        m_pressed = index;
        m_scaledRow = index.row();
        pressTo(m_pressedScale, m_pressInMs);
    }
    QListView::mousePressEvent(event);
}

void CardListView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool plainClick = event->button() == Qt::LeftButton;
    // A release over the pressed card opens it; elsewhere the card only springs back.
    const bool onPressed = plainClick && m_pressed.isValid() && index == m_pressed;
    // Whether the release hit the pressed card was settled above, so the press can be forgotten
    // now, whatever the base class's handling sets off.
    if (plainClick) {
        m_pressed = QPersistentModelIndex();
        pressTo(1.0, m_pressOutMs);
    }
    QListView::mouseReleaseEvent(event);
    if (onPressed && isCard(index)) {
        // The card becomes current before the signal, so a listener finds it there.
        setCurrentIndex(index);
        activate(index);
    }
}

void CardListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Row heights depend on the width.
    scheduleDelayedItemsLayout();
}

void CardListView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // The delayed layout gathers several changes in a row into a single pass. A new font
        // changes the measured heights.
        scheduleDelayedItemsLayout();
        viewport()->update();
    }
    QListView::changeEvent(event);
}

QModelIndex CardListView::firstCardInView() const {
    if (!model()) {
        return {};
    }
    // The visible region, unlike the viewport's rectangle, leaves out what a surrounding page has
    // scrolled away. It is empty when the view is not shown, and the search then takes the first
    // card of the list.
    const QRect seen = viewport()->visibleRegion().boundingRect();
    const QModelIndex top =
        seen.isEmpty() ? QModelIndex() : indexAt(QPoint(seen.center().x(), seen.top()));
    const int rows = model()->rowCount();
    // The first card wholly below the top of what is seen, so that taking it scrolls nothing;
    // a card cut at the top when nothing else shows.
    QModelIndex cut;
    for (int row = top.isValid() ? top.row() : 0; row < rows; ++row) {
        const QModelIndex index = model()->index(row, 0);
        const QRect rect = visualRect(index);
        if (!seen.isEmpty() && rect.isValid() && rect.top() > seen.bottom()) {
            break;
        }
        if (!isCard(index)) {
            continue;
        }
        // Example: with the view seen from 40 down, a card from 0 to 100 is only kept in reserve,
        // and the next one, starting at 110, is returned if it begins within the seen part.
        if (seen.isEmpty() || rect.top() >= seen.top()) {
            return index;
        }
        if (!cut.isValid()) {
            cut = index;
        }
    }
    if (cut.isValid()) {
        return cut;
    }
    // No card is in sight, so the first one anywhere has to do. Without this, the focus could
    // arrive with no current card.
    for (int row = 0; row < rows; ++row) {
        if (isCard(model()->index(row, 0))) {
            return model()->index(row, 0);
        }
    }
    return {};
}

void CardListView::focusInEvent(QFocusEvent* event) {
    // A current card is kept, so returning to the list finds the old place. The choice is made
    // before the base class handles the focus.
    if (!isCard(currentIndex())) {
        const QModelIndex first = firstCardInView();
        if (first.isValid()) {
            setCurrentIndex(first);
        }
    }
    QListView::focusInEvent(event);
}

QModelIndex CardListView::pageStep(bool down) const {
    // A fitted view is as tall as its rows: a page is what the page's scroll area shows.
    const QScrollArea* page = pageScrollOf(this);
    // Example: with a page 600 high and the current card's centre at 500, a step down looks for
    // the row at 1100. The result is held within the viewport, so a step up from there ends at 0.
    const int step = page ? page->viewport()->height() : viewport()->height();
    const QRect current = visualRect(currentIndex());
    const int from = current.isValid() ? current.center().y() : 0;
    const int y =
        std::clamp(from + (down ? step : -step), 0, std::max(0, viewport()->height() - 1));
    const QModelIndex target = indexAt(QPoint(viewport()->width() / 2, y));
    if (target.isValid()) {
        return target;
    }
    // No row at that point means the end of the list in the direction of the move. The model is
    // used unchecked here: moveCursor calls this only when there is one.
    return model()->index(down ? model()->rowCount() - 1 : 0, 0);
}

QModelIndex CardListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // The base class would step by the viewport's height, which in a fitted view is the whole
    // list.
    QModelIndex next = m_fitsRows && model() && (action == MovePageUp || action == MovePageDown)
                           ? pageStep(action == MovePageDown)
                           : QListView::moveCursor(action, modifiers);
    if (!model() || isCard(next)) {
        return next;
    }
    // Headers are passed over, in the direction of the move.
    const bool down = action == MoveDown || action == MovePageDown || action == MoveHome ||
                      action == MoveNext || action == MoveRight;
    // Home counts as a move down, since row 0 may be a header and the first card lies below it;
    // End searches upwards. With headers at 0 and 3, Down from row 2 lands on 3 and goes on to 4,
    // while Up from row 1 finds nothing above.
    for (int row = next.isValid() ? next.row() : currentIndex().row();
         row >= 0 && row < model()->rowCount(); row += down ? 1 : -1) {
        const QModelIndex index = model()->index(row, 0);
        if (isCard(index)) {
            return index;
        }
    }
    // No card lies that way, so the cursor stays where it is.
    return currentIndex();
}
