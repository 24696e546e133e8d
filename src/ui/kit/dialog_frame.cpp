/*
 * Sizes, places and drives a modal panel that is a child widget of its host window. relayout works
 * out the geometry from the content's size hints and the height shares; the sizing setters, a
 * show, layout requests and resizes of the host run it again. Showing records who had the focus
 * and starts a watch that pulls stray focus back; hiding ends the watch and hands the focus back.
 * A bottom sheet adds its own outline and handle, and turns a drag into a new filled share or a
 * close.
 */
#include "ui/kit/dialog_frame.h"

#include "ui/kit/modal_backdrop.h"
#include "ui/kit/painters.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include <algorithm>

DialogFrame::DialogFrame(QWidget* anchor, Placement placement)
    : QDialog(anchor ? anchor->window() : nullptr), m_placement(placement) {
    // A child of the window, not a window: it lives inside the window's frame.
    setWindowFlags(Qt::Widget);
    // paintEvent draws only a rounded box, so nothing else may fill the corners outside it: the
    // page behind shows there.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    hide();
    if (QWidget* host = parentWidget()) {
        host->installEventFilter(this);
    }
    // The content may take the focus as it is built: the control the user was on is this one.
    m_focusAtCreation = QApplication::focusWidget();
    m_backdrop = ModalBackdrop::attach(this);
    if (m_backdrop) {
        m_backdrop->installEventFilter(this);
    }
}

DialogFrame::~DialogFrame() {
    // A panel destroyed while shown moves the focus as it goes; the watch must not see it.
    disconnect(m_focusWatch);
}

void DialogFrame::setWidthRange(int minimum, int maximum) {
    m_minWidth = minimum;
    // std::clamp in relayout needs an ordered range, so a maximum below the minimum is raised to
    // it: (400, 300) becomes 400 to 400.
    m_maxWidth = std::max(minimum, maximum);
    relayout();
}

void DialogFrame::setHeightShare(double share) {
    m_heightShare = std::clamp(share, 0.1, 1.0);
    relayout();
}

void DialogFrame::setFilledHeightShare(double share) {
    // Unlike the height share, this one may be 0, which means not filled: relayout then takes the
    // height from the content.
    m_filledShare = std::clamp(share, 0.0, 1.0);
    relayout();
}

void DialogFrame::setDefaultButton(QAbstractButton* button) {
    m_default = button;
}

void DialogFrame::setCancelButton(QAbstractButton* button) {
    m_cancel = button;
}

void DialogFrame::setScrollContent(QWidget* content) {
    m_scrollContent = content;
    // Layout requests of the content go to the content, not to the panel, so the filter lets the
    // panel resize along with it. eventFilter compares with m_scrollContent, so a replaced content
    // no longer counts.
    if (content) {
        content->installEventFilter(this);
    }
}

void DialogFrame::setReturnFocus(QWidget* widget) {
    m_explicitReturn = widget;
}

void DialogFrame::setInitialFocus(QWidget* widget) {
    m_initialFocus = widget;
}

DialogFrame* DialogFrame::shownOver(const QWidget* window) {
    if (!window) {
        return nullptr;
    }
    // The constructor makes each panel a direct child of its anchor's window, so deeper levels
    // need no search.
    for (auto* frame : window->findChildren<DialogFrame*>(Qt::FindDirectChildrenOnly)) {
        if (frame->isVisible()) {
            return frame;
        }
    }
    return nullptr;
}

void DialogFrame::relayout() {
    QWidget* host = parentWidget();
    // Setting the geometry can lead back here through resize and layout events; m_placing turns
    // such a nested call into nothing.
    if (!host || m_placing) {
        return;
    }
    m_placing = true;
    const QSize room = host->size();
    QLayout* content = layout();
    const QSize preferred = content ? content->totalSizeHint() : sizeHint();
    int width = 0;
    int maxHeight = 0;
    if (m_placement == Placement::centered) {
        const int usable = std::max(120, room.width() - 2 * windowMargin);
        // The room wins over the range: with a preferred width of 500, a range of 300 to 400 and
        // 350 usable, the clamp gives 400 and the panel gets 350.
        width = std::min(std::clamp(preferred.width(), m_minWidth, m_maxWidth), usable);
        maxHeight = std::max(120, room.height() - 2 * windowMargin);
    } else {
        width = std::min(room.width(), BottomSheet::maxWidth);
        maxHeight = std::max(120, int(room.height() * m_heightShare));
    }
    int height = preferred.height();
    if (content && content->hasHeightForWidth()) {
        height = content->totalHeightForWidth(width);
    }
    if (m_scrollContent && m_scrollContent->layout()) {
        // The panel's own rows plus what the scrolled content needs at the panel's width.
        QLayout* inner = m_scrollContent->layout();
        const int innerWidth =
            width -
            (content ? content->contentsMargins().left() + content->contentsMargins().right() : 0);
        const int wanted = inner->hasHeightForWidth() ? inner->totalHeightForWidth(innerWidth)
                                                      : inner->totalSizeHint().height();
        // A widget in a QScrollArea is a child of the viewport, so the area itself is two parents
        // up.
        QWidget* area = m_scrollContent->parentWidget()
                            ? m_scrollContent->parentWidget()->parentWidget()
                            : nullptr;
        const int areaHint = area ? area->sizeHint().height() : 0;
        const auto* boxed = qobject_cast<QFrame*>(area);
        const int frame = boxed ? 2 * boxed->frameWidth() : 0;
        // The area's own hint is swapped for what its content wants. With a layout hint of 300, an
        // area hint of 120, 500 wanted and a frame of 1 on each side, this gives 300 - 120 + 500 +
        // 2 = 682.
        height = (content ? content->totalSizeHint().height() : 0) - areaHint + wanted + frame;
        height = std::max(height, wanted);
    }
    height =
        std::min(std::max(height, content ? content->totalMinimumSize().height() : 0), maxHeight);
    // A filled share replaces the height worked out from the content, but not the content's
    // minimum: in a room of 800 a share of 0.5 gives 400, or 450 if the minimum is 450. The cap
    // below still applies.
    if (m_filledShare > 0) {
        height = std::max(int(room.height() * m_filledShare),
                          content ? content->totalMinimumSize().height() : 0);
    }
    height = std::min(height, maxHeight);
    QRect box;
    if (m_placement == Placement::centered) {
        box = QRect((room.width() - width) / 2, (room.height() - height) / 2, width, height);
    } else {
        box = QRect((room.width() - width) / 2, room.height() - height, width, height);
    }
    setGeometry(box);
    m_placing = false;
}

bool DialogFrame::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        const bool handled = QDialog::event(event);
        relayout();
        return handled;
    }
    return QDialog::event(event);
}

// Called on each focus change of the application while the panel is shown. Focus that goes
// nowhere, or to another top-level window, is left alone; focus on a control inside is noted as
// the place to come back to.
void DialogFrame::keepFocusInside(QWidget* now) {
    // The page behind is out of reach: a focus that lands there (a click's focus, a timer's)
    // comes back to the panel, unless another panel over the window took it.
    if (!isVisible() || !now || now == this || isAncestorOf(now) || now->window() != window()) {
        if (now && isAncestorOf(now)) {
            m_lastInside = now;
        }
        return;
    }
    // A visible panel among the parents of the focused widget keeps the focus; otherwise two open
    // panels would pull it back and forth.
    for (QWidget* up = now; up; up = up->parentWidget()) {
        if (auto* other = qobject_cast<DialogFrame*>(up); other && other->isVisible()) {
            return;
        }
    }
    // The noted control may have been destroyed, hidden or moved out since, so it is checked again
    // before it gets the focus.
    QWidget* back = m_lastInside && isAncestorOf(m_lastInside) && m_lastInside->isVisible()
                        ? m_lastInside.data()
                        : nullptr;
    if (!back) {
        const QList<QWidget*> controls = focusableControls();
        back = controls.isEmpty() ? this : controls.first();
    }
    back->setFocus(Qt::OtherFocusReason);
}

void DialogFrame::showEvent(QShowEvent* event) {
    // This must come before the focus moves into the panel below, or the opener could no longer be
    // read from the focus widget.
    rememberFocus();
    if (!m_focusWatch) {
        m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget*, QWidget* now) { keepFocusInside(now); });
    }
    QDialog::showEvent(event);
    // Layout requests and host resizes are ignored while the panel is hidden, so its geometry may
    // be out of date by now.
    relayout();
    raise();
    // The focus moves into the panel: to the control its content chose, else the first one.
    if (QWidget* chosen = QApplication::focusWidget(); chosen && isAncestorOf(chosen)) {
        kit::moveFocus(chosen); // without a ring after a click
    } else {
        // The order is the control set by setInitialFocus, the child that last had the focus in
        // the panel, the default button if Tab can reach it, the first control in Tab order, and
        // at last the panel itself.
        QWidget* first =
            m_initialFocus && isAncestorOf(m_initialFocus) ? m_initialFocus.data() : focusWidget();
        if (!first || !isAncestorOf(first)) {
            const QList<QWidget*> controls = focusableControls();
            first = m_default && controls.contains(m_default.data()) ? m_default.data()
                    : controls.isEmpty()                             ? nullptr
                                                                     : controls.first();
        }
        if (first) {
            kit::moveFocus(first);
        } else {
            setFocus(Qt::OtherFocusReason);
        }
    }
}

void DialogFrame::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    disconnect(m_focusWatch);
    m_focusWatch = {};
    // A spontaneous hide comes from the window system, as when the window is minimised; the panel
    // is still open then and keeps its claim on the focus.
    if (!event->spontaneous()) {
        returnFocus();
    }
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
    // Enter on the keypad carries KeypadModifier, so it has to be let through by name to count as
    // a plain key.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && event->key() == Qt::Key_Escape) {
        event->accept();
        // Clicking the button runs whatever is connected to it; without a usable button Escape
        // still closes the panel through reject.
        if (m_cancel && m_cancel->isEnabled() && m_cancel->isVisible()) {
            m_cancel->click();
        } else {
            reject();
        }
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Accepted even when no default button can be clicked, so that Enter reaches neither
        // QDialog's own button handling nor the page behind.
        event->accept();
        if (m_default && m_default->isEnabled() && m_default->isVisible()) {
            m_default->click();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogFrame::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.surface);
    QRectF box = QRectF(rect());
    if (m_placement == Placement::bottomSheet) {
        box.adjust(0, 0, 0, m_radius); // square bottom corners: the sheet meets the window edge
    }
    painter.drawRoundedRect(box, m_radius, m_radius);
}

bool DialogFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_backdrop && event->type() == QEvent::MouseButtonPress && isVisible()) {
        if (m_closesOutside) {
            reject();
        }
        // The press is swallowed whether or not it closes the panel.
        return true;
    }
    if (((watched == parentWidget() && event->type() == QEvent::Resize) ||
         (watched == m_scrollContent && event->type() == QEvent::LayoutRequest)) &&
        isVisible()) {
        relayout();
    }
    return QDialog::eventFilter(watched, event);
}

// Walks the window's focus chain, a ring, from the panel until it comes round again, and keeps the
// controls inside in Tab order. Visibility is asked relative to the panel, so the answer also
// holds before the panel is shown. A widget with a focus proxy is left out because its focus goes
// to the proxy.
QList<QWidget*> DialogFrame::focusableControls() const {
    QList<QWidget*> controls;
    QWidget* widget = nextInFocusChain();
    while (widget && widget != this) {
        if (isAncestorOf(widget) && widget->isVisibleTo(this) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()) {
            controls.append(widget);
        }
        widget = widget->nextInFocusChain();
    }
    return controls;
}

bool DialogFrame::focusNextPrevChild(bool next) {
    if (!isVisible()) {
        return QDialog::focusNextPrevChild(next);
    }
    const QList<QWidget*> controls = focusableControls();
    if (controls.isEmpty()) {
        // True tells Qt that Tab was dealt with, so the focus stays even in a panel without
        // controls.
        return true;
    }
    QWidget* current = QApplication::focusWidget();
    // The focus may be on a part that Tab does not reach; its nearest listed parent then stands
    // for it.
    while (current && !controls.contains(current) && current != this) {
        current = current->parentWidget();
    }
    qsizetype index = controls.indexOf(current);
    if (index < 0) {
        // From outside the list, forward starts at the first control and backward at the last:
        // with three controls, -1 + 1 gives 0, and 0 - 1 wraps to 2. The added count is needed
        // because % keeps the minus sign in C++.
        index = next ? -1 : 0;
    }
    const qsizetype count = controls.size();
    const qsizetype target = ((next ? index + 1 : index - 1) % count + count) % count;
    controls.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void DialogFrame::rememberFocus() {
    m_returnChain.clear();
    QWidget* opener = m_explicitReturn ? m_explicitReturn.data() : QApplication::focusWidget();
    // Content that took the focus while it was built hides the real opener, so the widget focused
    // at creation stands in for it.
    if (opener && (opener == this || isAncestorOf(opener))) {
        opener = m_focusAtCreation;
    }
    if (opener && (opener == this || isAncestorOf(opener))) {
        opener = nullptr;
    }
    for (QWidget* widget = opener; widget; widget = widget->parentWidget()) {
        // The parents are stored now because an opener destroyed while the panel is open can no
        // longer be asked for them.
        m_returnChain.append(widget);
        if (widget->isWindow()) {
            break;
        }
    }
}

void DialogFrame::returnFocus() {
    // A control counts while it exists, shows and takes focus; the nearest such one wins: the
    // opener itself, else the first control inside it or inside the nearest parent that still
    // exists.
    const auto takes = [this](QWidget* widget) {
        return widget && widget != this && !isAncestorOf(widget) && widget->isVisible() &&
               widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
    };
    QWidget* target = nullptr;
    for (const QPointer<QWidget>& kept : std::as_const(m_returnChain)) {
        QWidget* around = kept.data();
        if (!around || !around->isVisible()) {
            continue;
        }
        if (takes(around)) {
            target = around;
            break;
        }
        // The focus chain is a ring through the whole window, so the walk ends when it is back at
        // its start, and widgets outside this parent are passed over.
        for (QWidget* widget = around->nextInFocusChain(); widget && widget != around;
             widget = widget->nextInFocusChain()) {
            if (around->isAncestorOf(widget) && takes(widget)) {
                target = widget;
                break;
            }
        }
        if (target) {
            break;
        }
    }
    m_returnChain.clear();
    kit::moveFocus(target);
}

BottomSheet::BottomSheet(QWidget* anchor, double share)
    : DialogFrame(anchor, Placement::bottomSheet) {
    setHeightShare(share);
    m_radius = 24;
}

void BottomSheet::paintEvent(QPaintEvent* event) {
    DialogFrame::paintEvent(event);
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.divider, 1));
    painter.setBrush(Qt::NoBrush);
    QPainterPath outline;
    // The half pixel puts the one-pixel line on whole pixels. The outline runs past the bottom by
    // the radius and is clipped there, so no line shows along the window's edge.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, m_radius), m_radius, m_radius);
    painter.setClipRect(rect());
    painter.drawPath(outline);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::withOpacity(theme.onSurface, 0.25));
    painter.drawRoundedRect(QRectF((width() - 40) / 2.0, 10, 40, 4), 2, 2);
}

void BottomSheet::setResizable(double openShare) {
    m_resizable = true;
    // The opening share is capped by the height share in force now: 0.9 with a height share of 0.8
    // opens at 0.8.
    setFilledHeightShare(std::min(openShare, heightShare()));
}

double BottomSheet::shownShare() const {
    // During a drag this can be lower than the filled share, which followDrag keeps at 0.01 or
    // more.
    if (m_dragging) {
        return m_dragShare;
    }
    if (m_resizable) {
        return filledHeightShare();
    }
    const QWidget* host = parentWidget();
    return host && host->height() > 0 ? double(height()) / host->height() : 0;
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
    // Only presses no control inside took come here: the handle, a title, the sheet's margins.
    event->accept();
    if (m_resizable && event->button() == Qt::LeftButton && parentWidget()) {
        m_dragging = true;
        // Global coordinates are needed because the sheet's top edge moves under the pointer as
        // the drag resizes it.
        m_dragStartY = event->globalPosition().y();
        m_startShare = filledHeightShare();
        m_dragShare = m_startShare;
    }
}

void BottomSheet::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (m_dragging) {
        followDrag(event->globalPosition().y());
    }
}

void BottomSheet::followDrag(double globalY) {
    const QWidget* host = parentWidget();
    if (!host || host->height() <= 0) {
        return;
    }
    const double moved = globalY - m_dragStartY;
    // Down is positive, so dragging down shrinks the sheet: 200 pixels in a host of 800 take a
    // share of 0.5 to 0.25. Upwards the height share is the limit.
    m_dragShare = std::clamp(m_startShare - moved / host->height(), 0.0, heightShare());
    // A share of 0 would size the sheet to its content: keep a sliver while the drag goes on.
    setFilledHeightShare(std::max(m_dragShare, 0.01));
}

void BottomSheet::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (!m_dragging || event->button() != Qt::LeftButton) {
        return;
    }
    // The release may lie beyond the last move event, so its position is taken in before the share
    // decides between closing and staying.
    followDrag(event->globalPosition().y());
    m_dragging = false;
    if (m_dragShare < closeBelowShare) {
        reject();
        return;
    }
    setFilledHeightShare(m_dragShare);
}
