/*
 * Paints a column of drug cards in one widget, taking each card from the model by row number
 * instead of keeping a child widget for it. Painting, hit-testing and scrolling share one fixed
 * row pitch, so a row and its y position convert by plain arithmetic. rowsChanged fits the height
 * and the current row to the model's row count. Mouse and keyboard both work on m_current and end
 * in m_onOpen with a row number. paintEvent records when each card's entrance starts and asks for
 * further frames while a visible card is still entering.
 */
#include "ui/widgets/drug_rows_view.h"

#include "core/services/drug_list_view.h"
#include "ui/kit/material_icon.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/drug_list_model.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int framePeriodMs = 16;
constexpr double pressedScale = 0.965;
// A card enters from this share of its own height below its final place.
constexpr double slideShare = 0.08;

double easeOut(double t) {
    return 1 - (1 - t) * (1 - t);
}

// Runs ahead of easeOut: at t = 0.5 this gives 0.875 and easeOut 0.75, so the slide settles before
// the fade does.
double easeOutCubic(double t) {
    const double u = 1 - t;
    return 1 - u * u * u;
}

// At most two lines of the text in the width; the second cut with "…" when the text goes on.
QStringList twoLines(const QString& text, const QFont& font, double width) {
    QStringList lines;
    if (width <= 0 || text.isEmpty()) {
        return lines;
    }
    // Line breaks become spaces so that separate paragraphs run on and fill the two lines.
    const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    layout.beginLayout();
    int consumed = 0;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        // The layout hands out an invalid line once the text is used up, which ends the loop for
        // short texts.
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        const QString part = flat.mid(line.textStart(), line.textLength());
        consumed = line.textStart() + line.textLength();
        lines.append(part.trimmed());
    }
    layout.endLayout();
    // Text is left over, so the rest is joined to the last line again and elidedText cuts the
    // whole to the width. The added space replaces the one trimmed off at the wrap.
    if (consumed < flat.size() && !lines.isEmpty()) {
        const QFontMetricsF metrics(font);
        lines.last() = metrics.elidedText(lines.last() + QStringLiteral(" ") + flat.mid(consumed),
                                          Qt::ElideRight, width);
    }
    return lines;
}

} // namespace

// The theme is kept by address, so it must outlive the view.
DrugRowsView::DrugRowsView(const AppTheme& theme, DrugListModel& model,
                           std::function<void(int)> onOpen, QWidget* parent)
    : QWidget(parent), m_theme(&theme), m_model(model), m_onOpen(std::move(onOpen)) {
    setObjectName(QStringLiteral("drugRows"));
    // Focus comes by Tab and not by a click; a click still moves m_current, but the focus border
    // needs the keyboard focus as well.
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, move events arrive only while a button is held, and the hover tint would
    // not follow the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("drugs"));
    // Entrance starts are stored as readings of this clock, so it has to run before the first
    // paint.
    m_clock.start();
    // One shot per request: paintEvent asks for the next frame itself, so repainting stops once
    // the visible cards have entered.
    m_frame.setSingleShot(true);
    m_frame.setInterval(framePeriodMs);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_press = new QVariantAnimation(this);
    m_press->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_pressScale = v.toDouble();
        update();
    });
    rowsChanged();
}

void DrugRowsView::setScrollArea(QScrollArea* scroll) {
    m_scroll = scroll;
}

// The current row is kept by number and pulled back into range: row 9 becomes 3 when four rows
// remain, and -1 when none do. Entrance times are left alone, so a row number that has already
// entered does not replay.
void DrugRowsView::rowsChanged() {
    const int rows = m_model.rowCount();
    if (m_current >= rows) {
        m_current = rows > 0 ? rows - 1 : -1;
    }
    // Forgetting the press keeps a release that follows the change from opening whatever now has
    // that row number.
    m_pressedRow = -1;
    setFixedHeight(heightForWidth(width()));
    updateGeometry();
    update();
}

// The width plays no part, as cards have a fixed height. The gap after the last card is taken off,
// and an empty list gets 0 instead of a negative height.
int DrugRowsView::heightForWidth(int) const {
    const int rows = m_model.rowCount();
    return rows == 0 ? 0 : rows * rowPitch - rowGap;
}

QSize DrugRowsView::sizeHint() const {
    return {400, heightForWidth(400)};
}

QRect DrugRowsView::cardRect(int row) const {
    return {0, row * rowPitch, width(), cardHeight};
}

int DrugRowsView::rowAt(const QPoint& point) const {
    // Integer division rounds towards zero, so a point just above the view would otherwise count
    // as row 0.
    if (point.y() < 0) {
        return -1;
    }
    const int row = point.y() / rowPitch;
    // The second test rejects the gap below a card; points there belong to no row.
    if (row >= m_model.rowCount() || point.y() - row * rowPitch >= cardHeight) {
        return -1;
    }
    return row;
}

double DrugRowsView::entranceProgress(int row) const {
    // A row without a recorded start counts as fully entered. During its delay the raw value is
    // negative and is clamped to 0.
    const auto it = m_entranceStart.constFind(row);
    if (it == m_entranceStart.constEnd()) {
        return 1.0;
    }
    const double t = double(m_clock.elapsed() - it.value()) / entranceMs;
    return std::clamp(t, 0.0, 1.0);
}

void DrugRowsView::scheduleFrame() {
    // A pending frame is not restarted, so repeated requests cannot push it back.
    if (!m_frame.isActive()) {
        m_frame.start();
    }
}

void DrugRowsView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    const int rows = m_model.rowCount();
    // Only rows touching the exposed area are visited, so the cost does not grow with the list.
    // With no rows, last is -1 and the loop is skipped.
    const int first = std::max(0, area.top() / rowPitch);
    const int last = std::min(rows - 1, area.bottom() / rowPitch);
    const qint64 now = m_clock.elapsed();
    bool animating = false;
    m_lastPainted = 0;
    for (int row = first; row <= last; ++row) {
        auto it = m_entranceStart.find(row);
        // The first paint of a row fixes its start, so cards scrolled into view later enter at
        // that moment. At now = 1000 with a delay of 60, the card stays hidden until 1060.
        if (it == m_entranceStart.end()) {
            it = m_entranceStart.insert(row, now + drug_list_view::entranceDelayMs(row));
        }
        const double t = std::clamp(double(now - it.value()) / entranceMs, 0.0, 1.0);
        // Set before the skip below, because a card still waiting out its delay also needs another
        // frame to appear.
        if (t < 1.0) {
            animating = true;
        }
        if (t <= 0.0) {
            continue;
        }
        QRectF box = cardRect(row);
        painter.save();
        painter.setOpacity(easeOut(t));
        // At t = 0.5 the offset is 0.125 * 0.08, or 1% of the card height; at t = 1 it is zero.
        painter.translate(0, (1 - easeOutCubic(t)) * slideShare * box.height());
        // Moving the origin to the centre and back makes the card shrink around its middle, not
        // towards the view's corner.
        if (row == m_pressedRow && m_pressScale < 1.0) {
            const QPointF centre = box.center();
            painter.translate(centre);
            painter.scale(m_pressScale, m_pressScale);
            painter.translate(-centre);
        }
        paintCard(painter, row, box);
        painter.restore();
        ++m_lastPainted;
    }
    if (animating) {
        scheduleFrame();
    }
}

// Draws in the card's resting coordinates; the caller has already set the opacity, slide and scale
// and restores them afterwards.
void DrugRowsView::paintCard(QPainter& painter, int row, const QRectF& box) {
    const AppTheme& theme = *m_theme;
    const drug_list_view::DrugCardView& card = m_model.card(row);
    const QColor accent = theme.textAccent(QColor::fromRgba(card.color));
    // The half-pixel inset puts a one-pixel border on pixel centres, which keeps its straight
    // edges sharp.
    const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(inner, 12, 12);
    QColor fill = theme.isDark ? theme.surfaceContainerHighest : theme.surface;
    if (row == m_hoverRow) {
        fill = AppTheme::mix(fill, theme.titleText, 0.03);
    }
    painter.fillPath(path, fill);
    // The coloured bar along the left edge.
    painter.save();
    // The clip makes the square-cornered bar follow the card's rounded corners; the restore lifts
    // it before the border is drawn.
    painter.setClipPath(path);
    painter.fillRect(QRectF(inner.left(), inner.top(), 4, inner.height()),
                     QColor::fromRgba(card.color));
    painter.restore();
    const bool focused = hasFocus() && row == m_current;
    painter.setPen(
        QPen(focused ? theme.primary : AppTheme::withOpacity(theme.divider, 0.8), focused ? 2 : 1));
    painter.drawPath(path);

    // The icon square.
    const QRectF square(inner.left() + 18, inner.top() + 16, 44, 44);
    QPainterPath squarePath;
    squarePath.addRoundedRect(square, 11, 11);
    painter.fillPath(squarePath, AppTheme::withOpacity(QColor::fromRgba(card.color),
                                                       theme.isDark ? 0.22 : 0.12));
    QFont iconFont(material_icon::fontFamily());
    iconFont.setPixelSize(24);
    painter.setFont(iconFont);
    painter.setPen(accent);
    painter.drawText(square, Qt::AlignCenter,
                     material_icon::glyphName(QStringLiteral("medication")));

    // The chevron.
    const QRectF chevron(inner.right() - 34, inner.top(), 24, inner.height());
    painter.setPen(AppTheme::withOpacity(theme.titleText, 0.4));
    iconFont.setPixelSize(22);
    painter.setFont(iconFont);
    painter.drawText(chevron, Qt::AlignCenter,
                     material_icon::glyphName(QStringLiteral("chevron_right")));

    const double left = square.right() + 14;
    const double textWidth = std::max(0.0, chevron.left() - 8 - left);
    double y = inner.top() + 14;

    // First line: the name, and the first brand name as a small tag.
    QFont nameFont = font();
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::Bold);
    QFont tagFont = font();
    tagFont.setPixelSize(11);
    tagFont.setWeight(QFont::DemiBold);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF tagMetrics(tagFont);
    double tagWidth = 0;
    QString tagText;
    // The tag, with 7 px of padding on each side, gets at most 45% of the text width. For a width
    // of 300 its text may take 121 and the tag 135, which leaves the name 300 - 135 - 8 = 157.
    if (!card.brandTag.isEmpty()) {
        tagText = tagMetrics.elidedText(card.brandTag, Qt::ElideRight,
                                        std::max(0.0, textWidth * 0.45 - 14));
        tagWidth = tagText.isEmpty() ? 0 : tagMetrics.horizontalAdvance(tagText) + 14;
    }
    const double nameRoom = std::max(0.0, textWidth - (tagWidth > 0 ? tagWidth + 8 : 0));
    const QString name = nameMetrics.elidedText(card.name, Qt::ElideRight, nameRoom);
    const double nameWidth = nameMetrics.horizontalAdvance(name);
    const double lineHeight = nameMetrics.height();
    painter.setFont(nameFont);
    painter.setPen(theme.titleText);
    painter.drawText(QRectF(left, y, nameWidth + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     name);
    if (tagWidth > 0) {
        // The tag follows the name's real width, so it sits right behind a short name.
        const QRectF tag(left + nameWidth + 8, y + (lineHeight - 18) / 2, tagWidth, 18);
        QPainterPath tagPath;
        tagPath.addRoundedRect(tag, 6, 6);
        painter.fillPath(tagPath, AppTheme::withOpacity(QColor::fromRgba(card.color), 0.12));
        painter.setFont(tagFont);
        painter.setPen(accent);
        painter.drawText(tag, Qt::AlignCenter, tagText);
    }
    y += lineHeight + 3;

    // Second line: subcategory and category.
    QFont detailFont = font();
    detailFont.setPixelSize(12);
    detailFont.setWeight(QFont::Medium);
    const QFontMetricsF detailMetrics(detailFont);
    painter.setFont(detailFont);
    painter.setPen(accent);
    painter.drawText(QRectF(left, y, textWidth, detailMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     detailMetrics.elidedText(card.detailLine, Qt::ElideRight, textWidth));
    y += detailMetrics.height() + 5;

    // Third and fourth lines: the indications.
    QFont bodyFont = font();
    bodyFont.setPixelSize(13);
    const QFontMetricsF bodyMetrics(bodyFont);
    painter.setFont(bodyFont);
    painter.setPen(AppTheme::withOpacity(theme.titleText, 0.72));
    // Lines are broken with the same font and width they are painted with; empty indications draw
    // nothing.
    for (const QString& line : twoLines(card.indications, bodyFont, textWidth)) {
        painter.drawText(QRectF(left, y, textWidth, bodyMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += bodyMetrics.height();
    }
}

// Starts from the scale now shown, so a release halfway through the press, at 0.98 say, springs
// back from there without a jump.
void DrugRowsView::pressTo(double scale, int ms) {
    m_press->stop();
    m_press->setDuration(ms);
    m_press->setStartValue(m_pressScale);
    m_press->setEndValue(scale);
    m_press->start();
}

void DrugRowsView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int row = rowAt(event->position().toPoint());
    if (row < 0) {
        return;
    }
    m_pressedRow = row;
    m_current = row;
    pressTo(pressedScale, pressInMs);
    event->accept();
}

void DrugRowsView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_pressedRow < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const int row = m_pressedRow;
    pressTo(1.0, pressOutMs);
    event->accept();
    // A release over the pressed card opens it at once; elsewhere it only springs back.
    if (rowAt(event->position().toPoint()) == row && m_onOpen) {
        m_onOpen(row);
    }
}

void DrugRowsView::mouseMoveEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    // Repaints only when the pointer changes rows; a gap counts as -1 and brings back the arrow
    // cursor.
    if (row != m_hoverRow) {
        m_hoverRow = row;
        setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void DrugRowsView::leaveEvent(QEvent* event) {
    m_hoverRow = -1;
    update();
    QWidget::leaveEvent(event);
}

// Clamps its argument, so key handling may pass rows beyond either end: with ten rows, 12 becomes
// 9 and -5 becomes 0.
void DrugRowsView::setCurrentRow(int row) {
    const int rows = m_model.rowCount();
    if (rows == 0) {
        m_current = -1;
        return;
    }
    m_current = std::clamp(row, 0, rows - 1);
    ensureVisible(m_current);
    update();
}

void DrugRowsView::ensureVisible(int row) {
    if (m_scroll && row >= 0) {
        const QRect box = cardRect(row);
        const QPoint topLeft = mapTo(m_scroll->widget(), box.topLeft());
        // The scroll area takes a point and margins, so the card's middle is passed with half its
        // height plus the gap. A card of 100 with a gap of 10 gives a margin of 60, which shows
        // the whole card and 10 px around it.
        m_scroll->ensureVisible(topLeft.x(), topLeft.y() + box.height() / 2, 0,
                                box.height() / 2 + rowGap);
    }
}

void DrugRowsView::keyPressEvent(QKeyEvent* event) {
    const int rows = m_model.rowCount();
    // A page is the number of whole rows that fit the viewport, at least one so the key still
    // moves; without a scroll area it is five.
    const int page = m_scroll ? std::max(1, m_scroll->viewport()->height() / rowPitch) : 5;
    switch (event->key()) {
    case Qt::Key_Down:
        // With no current row, both Down and Up begin at the first one.
        setCurrentRow(m_current < 0 ? 0 : m_current + 1);
        break;
    case Qt::Key_Up:
        setCurrentRow(m_current < 0 ? 0 : m_current - 1);
        break;
    case Qt::Key_PageDown:
        setCurrentRow(std::max(0, m_current) + page);
        break;
    case Qt::Key_PageUp:
        setCurrentRow(std::max(0, m_current) - page);
        break;
    case Qt::Key_Home:
        setCurrentRow(0);
        break;
    case Qt::Key_End:
        setCurrentRow(rows - 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_current >= 0 && m_current < rows && m_onOpen) {
            m_onOpen(m_current);
        }
        break;
    default:
        // Other keys go to the base class, and the return skips the accept below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DrugRowsView::focusInEvent(QFocusEvent* event) {
    // Arriving by Tab with no current row picks the first, so that the focus border has a card to
    // show on.
    if (m_current < 0 && m_model.rowCount() > 0) {
        m_current = 0;
    }
    ensureVisible(m_current);
    update();
    QWidget::focusInEvent(event);
}

void DrugRowsView::focusOutEvent(QFocusEvent* event) {
    // The focus border depends on hasFocus, so it needs a repaint to go; m_current stays for when
    // focus returns.
    update();
    QWidget::focusOutEvent(event);
}
