/*
 * Lays caller-built widgets side by side on a strip inside a scroll area, with an arrow and a fade
 * over either end. The horizontal scroll bar holds the one true position: the step animation,
 * setScrollOffset and keyboard focus all move it, and its signals lead to updateFlags, which fades
 * the overlays in or out. A new size goes through placeOverlays first and updateFlags second. The
 * strip is sized here by hand, so a change inside it has to come through eventFilter to be
 * noticed.
 */
#include "ui/widgets/chip_scroll_row.h"

#include "ui/kit/material_icon.h"
#include "ui/kit/painters.h"
#include "ui/kit/tap_button.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

namespace {

constexpr int arrowFadeMs = 180;
constexpr int scrollMs = 240;

// What the overlays at one end share: their opacity while they fade in or out. An arrow is a
// button for the pointer only: the keyboard walks the chips, which scroll into view, so neither
// overlay is a Tab stop.
class Overlay : public TapButton {
public:
    Overlay(bool left, bool arrow, QColor fadeColor, QWidget* parent)
        : TapButton(parent), m_left(left), m_arrow(arrow), m_fadeColor(std::move(fadeColor)) {
        setFocusPolicy(Qt::NoFocus);
        if (arrow) {
            setObjectName(left ? QStringLiteral("chipRowLeftArrow")
                               : QStringLiteral("chipRowRightArrow"));
            setAccessibleName(left ? QStringLiteral("Scroll left")
                                   : QStringLiteral("Scroll right"));
        } else {
            setObjectName(left ? QStringLiteral("chipRowLeftFade")
                               : QStringLiteral("chipRowRightFade"));
            unsetCursor();
        }
        // The overlay stays a visible widget even at opacity 0, so without this it would swallow
        // clicks meant for the chip beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(arrowFadeMs);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_opacity = v.toDouble();
            update();
        });
    }

    double opacity() const { return m_opacity; }
    bool shown() const { return m_shown; }
    // updateFlags calls this on each scroll movement, so an unchanged state must return early or
    // the fade would restart again and again.
    void setShown(bool shown) {
        if (shown == m_shown) {
            return;
        }
        m_shown = shown;
        // Only a shown arrow takes clicks; a fade never does.
        setAttribute(Qt::WA_TransparentForMouseEvents, !(shown && m_arrow));
        // The fade starts from the opacity reached so far, so a reversal halfway does not jump:
        // hidden again at 0.4, it runs from 0.4 down to 0.
        m_animation->stop();
        m_animation->setStartValue(m_opacity);
        m_animation->setEndValue(shown ? 1.0 : 0.0);
        m_animation->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_opacity <= 0) {
            return;
        }
        const AppTheme& theme = AppTheme::of(this);
        // An invalid colour means none was given. It is resolved at paint time, so the page colour
        // of the current theme is used.
        const QColor solid = m_fadeColor.isValid() ? m_fadeColor : theme.pageBackground;
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        if (m_arrow) {
            painter.fillRect(rect(), solid);
            kit::paintGlyph(painter, QRectF(rect()),
                            m_left ? QStringLiteral("chevron_left")
                                   : QStringLiteral("chevron_right"),
                            20, theme.primary);
            return;
        }
        // The fade is solid on the side of its arrow and clear towards the middle of the row, so
        // chips seem to slide under the arrow.
        QColor clear = solid;
        clear.setAlpha(0);
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, m_left ? solid : clear);
        gradient.setColorAt(1, m_left ? clear : solid);
        painter.fillRect(rect(), gradient);
    }

private:
    bool m_left;
    bool m_arrow;
    QColor m_fadeColor;
    // The state being headed for; m_opacity follows it over the length of the fade.
    bool m_shown = false;
    double m_opacity = 0;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace

// Both builders run inside this constructor and are not stored, so what they capture by reference
// need live no longer than this call. itemBuilder must return a widget, which is used at once
// without a null check.
ChipScrollRow::ChipScrollRow(int itemCount, ItemBuilder itemBuilder, ItemBuilder separatorBuilder,
                             QMargins padding, int height, QColor fadeColor, QWidget* parent)
    : QWidget(parent), m_fadeColor(std::move(fadeColor)) {
    setObjectName(QStringLiteral("chipScrollRow"));
    setFixedHeight(height);
    m_scroll = new TransparentScrollArea(this);
    // The chips are the Tab stops, which scroll into view; the strip that holds them is none.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip keeps its own width instead of being squeezed into the viewport; the excess is
    // what can be scrolled.
    m_scroll->setWidgetResizable(false);
    m_strip = new QWidget();
    m_strip->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(m_strip);
    // The extra arrowWidth lets the first and last chip come to rest clear of the arrows: with no
    // padding the first chip starts at x = 32.
    row->setContentsMargins(padding.left() + arrowWidth, padding.top(),
                            padding.right() + arrowWidth, padding.bottom());
    row->setSpacing(0);
    for (int i = 0; i < itemCount; ++i) {
        QWidget* chip = itemBuilder(i);
        // A chip reached by Tab scrolls into view.
        chip->installEventFilter(this);
        row->addWidget(chip, 0, Qt::AlignVCenter);
        m_items.append(chip);
        // Gaps go between chips and not after the last, so three chips get two. The separator
        // builder receives the index of the chip before the gap.
        if (i + 1 < itemCount) {
            if (separatorBuilder) {
                row->addWidget(separatorBuilder(i));
            } else {
                row->addSpacing(8);
            }
        }
    }
    m_strip->setFixedHeight(height);
    m_strip->adjustSize();
    // Watched for layout requests, which tell that a chip's size has changed.
    m_strip->installEventFilter(this);
    m_scroll->setWidget(m_strip);
    // setWidget fills the strip with the window colour; the row shows the ground it sits on
    // (a card or a dialog as well as the page).
    m_strip->setAutoFillBackground(false);

    m_leftArrow = new Overlay(true, true, m_fadeColor, this);
    m_rightArrow = new Overlay(false, true, m_fadeColor, this);
    m_leftFade = new Overlay(true, false, m_fadeColor, this);
    m_rightFade = new Overlay(false, false, m_fadeColor, this);
    connect(static_cast<QAbstractButton*>(m_leftArrow), &QAbstractButton::clicked, this,
            &ChipScrollRow::scrollLeftStep);
    connect(static_cast<QAbstractButton*>(m_rightArrow), &QAbstractButton::clicked, this,
            &ChipScrollRow::scrollRightStep);

    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(scrollMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setScrollOffset(v.toInt()); });
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ChipScrollRow::updateFlags);
    // The range can change while the value stays put, as when the row gets wider, and that alone
    // can decide whether an arrow is needed.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &ChipScrollRow::updateFlags);
    placeOverlays();
}

QWidget* ChipScrollRow::item(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

int ChipScrollRow::scrollOffset() const {
    return m_scroll->horizontalScrollBar()->value();
}

int ChipScrollRow::maxScrollOffset() const {
    return m_scroll->horizontalScrollBar()->maximum();
}

void ChipScrollRow::setScrollOffset(int offset) {
    m_scroll->horizontalScrollBar()->setValue(offset);
}

// Counts from the offset reached, not from the target of a running animation: a right step clicked
// at 100 on the way from 0 to 220 aims at 320. The target is held within the range, so with a
// maximum of 600 a step from 500 ends at 600, not 720.
void ChipScrollRow::animateTo(int offset) {
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(scrollOffset());
    m_scrollAnimation->setEndValue(std::clamp(offset, 0, maxScrollOffset()));
    m_scrollAnimation->start();
}

void ChipScrollRow::scrollLeftStep() {
    animateTo(std::max(0, scrollOffset() - scrollStep));
}

void ChipScrollRow::scrollRightStep() {
    animateTo(scrollOffset() + scrollStep);
}

void ChipScrollRow::updateFlags() {
    const int offset = scrollOffset();
    // One pixel of slack at either end counts as having arrived: with a maximum of 300, offset 1
    // hides the left arrow and 299 the right one. When everything fits the maximum is 0 and both
    // sides are off.
    const bool left = offset > 1;
    const bool right = offset < maxScrollOffset() - 1;
    m_canLeft = left;
    m_canRight = right;
    // The casts hold because the constructor stores nothing but Overlay objects in these four
    // members.
    static_cast<Overlay*>(m_leftArrow)->setShown(left);
    static_cast<Overlay*>(m_leftFade)->setShown(left);
    static_cast<Overlay*>(m_rightArrow)->setShown(right);
    static_cast<Overlay*>(m_rightFade)->setShown(right);
}

void ChipScrollRow::placeOverlays() {
    // The scroll area fills the whole row and the overlays lie on top of it. In a row 400 wide the
    // right arrow starts at 368 and its fade at 348.
    m_scroll->setGeometry(rect());
    m_leftArrow->setGeometry(0, 0, arrowWidth, height());
    m_leftFade->setGeometry(arrowWidth, 0, fadeWidth, height());
    m_rightArrow->setGeometry(width() - arrowWidth, 0, arrowWidth, height());
    m_rightFade->setGeometry(width() - arrowWidth - fadeWidth, 0, fadeWidth, height());
    for (QWidget* overlay : {m_leftFade, m_rightFade, m_leftArrow, m_rightArrow}) {
        overlay->raise();
    }
}

void ChipScrollRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
    updateFlags();
}

void ChipScrollRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Put off to the next turn of the event loop, so the flags are read after the layout work that
    // showing sets off. With this as context, the call is dropped if the row is destroyed first.
    QTimer::singleShot(0, this, &ChipScrollRow::updateFlags);
}

bool ChipScrollRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && watched != m_strip) {
        auto* chip = static_cast<QWidget*>(watched);
        // The margin of 52 pixels, arrow plus fade, keeps the focused chip from stopping
        // underneath an overlay.
        m_scroll->ensureWidgetVisible(chip, arrowWidth + fadeWidth, 0);
        updateFlags();
    }
    if (watched == m_strip && event->type() == QEvent::LayoutRequest) {
        // The scroll area does not resize the strip, so it is fitted to its chips here. The flags
        // follow later, once the scroll range has caught up.
        m_strip->adjustSize();
        QTimer::singleShot(0, this, &ChipScrollRow::updateFlags);
    }
    return QWidget::eventFilter(watched, event);
}
