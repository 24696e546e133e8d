/*
 * Shows a plain text in a read-only QTextEdit that grows to the height of its lines instead of
 * scrolling. setText() cuts the text and puts it in the document; the size methods then measure
 * copies of that document, and resizeEvent() asks the layout again when the height for the new
 * width differs from the last one. Colours reach the widget through the style sheet that restyle()
 * builds from m_color and the theme. The focus handlers record whether the keyboard brought the
 * focus, and event() reads that to draw the ring around the text.
 */
#include "ui/kit/selectable_text.h"

#include "core/text/display_text.h"
#include "ui/kit/painters.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <memory>

SelectableText::SelectableText(const QString& text, QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("selectableText"));
    setAcceptRichText(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The viewport is inset by 3 pixels on each side, which is why the size methods below take off
    // or add 2 * ringRoom: a widget 200 wide lays its text out at 194.
    setViewportMargins(ringRoom, ringRoom, ringRoom, ringRoom);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The colour has to be set before restyle(), which writes it into the sheet.
    m_color = AppTheme::of(this).titleText;
    restyle();
    setText(text);
}

QString SelectableText::text() const {
    return toPlainText();
}

void SelectableText::setText(const QString& text) {
    const QString shown = display_text::cut(text, display_text::proseLength);
    // setPlainText() would drop the user's selection and caret, so a text that stays the same
    // after the cut leaves the document alone.
    if (shown == toPlainText()) {
        return;
    }
    setPlainText(shown);
    setAccessibleName(shown);
    // No measured height is negative, so -1 makes the next resizeEvent() ask the layout again even
    // when the new text is as tall as the old.
    m_laidOutHeight = -1;
    updateGeometry();
}

void SelectableText::setColor(const QColor& color) {
    m_color = color;
    restyle();
}

QString SelectableText::selectedText() const {
    // The selection uses U+2029 between paragraphs; a copy gives line breaks.
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

void SelectableText::restyle() {
    const AppTheme& theme = AppTheme::of(this);
    // A sheet of its own, so the application's field look (border, fill) stays off.
    const QString sheet =
        QStringLiteral("QTextEdit { background: transparent; border: none; padding: 0;"
                       " color: %1; selection-background-color: %2; selection-color: %3; }")
            .arg(m_color.name(QColor::HexArgb),
                 AppTheme::withOpacity(theme.primary, 0.28).name(QColor::HexArgb),
                 m_color.name(QColor::HexArgb));
    setStyleSheet(sheet);
}

int SelectableText::heightForWidth(int width) const {
    // Measured on a clone, because setting a width on the live document would lay out again the
    // text being shown.
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setDefaultFont(font());
    // A text width of -1 means no wrapping at all to QTextDocument, and a widget 5 wide would give
    // just that (5 - 6), so the width stops at 1.
    measured->setTextWidth(std::max(1, width - 2 * ringRoom));
    // At least one line of the font, so an empty text keeps its row. A layout 37.5 high gives 38 +
    // 6 = 44.
    const double lines = std::max(measured->size().height(), QFontMetricsF(font()).height());
    return int(std::ceil(lines)) + 2 * ringRoom;
}

QSize SelectableText::sizeHint() const {
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setDefaultFont(font());
    // The extra pixel keeps a text at its hinted width from wrapping through rounding: an ideal
    // width of 100.2 gives 101 + 6 + 1 = 108, which leaves 102 for the text.
    const int width = int(std::ceil(measured->idealWidth())) + 2 * ringRoom + 1;
    return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    const int oneChar =
        int(std::ceil(metrics.horizontalAdvance(QStringLiteral("M")))) + 2 * ringRoom;
    // Laid out, it is as tall as its lines at its width; before that, at the width it asks for.
    const int laidOutWidth = testAttribute(Qt::WA_Resized) ? width() : sizeHint().width();
    return {oneChar, heightForWidth(std::max(laidOutWidth, oneChar))};
}

bool SelectableText::event(QEvent* event) {
    // The base class goes first, so that the ring is painted over what it draws. The text itself
    // is painted by the viewport, which has paint events of its own; this one belongs to the outer
    // widget, whose margins hold the ring.
    const bool handled = QTextEdit::event(event);
    if (event->type() == QEvent::Paint && hasFocus() && m_keyboardFocus) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Round the text, not the whole row the layout gave it.
        const double textWidth = std::ceil(document()->idealWidth()) + 2 * ringRoom + 2;
        QRectF box(rect());
        // A short text in a wide row gets a short ring: an ideal width of 80.4 gives 81 + 6 + 2 =
        // 89 in a row of 300. The row's width is the upper limit.
        box.setWidth(std::min(box.width(), textWidth));
        kit::paintFocusRing(painter, box, 4, AppTheme::of(this));
    }
    return handled;
}

void SelectableText::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    // No restyle on a palette change: the sheet itself changes the palette. A screen builds
    // its texts anew for a new theme.
    if (event->type() == QEvent::FontChange) {
        m_laidOutHeight = -1;
        updateGeometry();
    }
}

void SelectableText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    const int wanted = heightForWidth(width());
    // Asking only on a changed height ends the exchange with the layout: a further resize at the
    // same width finds the same height and asks nothing.
    if (wanted != m_laidOutHeight) {
        m_laidOutHeight = wanted;
        updateGeometry();
    }
}

void SelectableText::focusInEvent(QFocusEvent* event) {
    // A mouse click also gives focus, but with another reason, so it shows no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason ||
                      event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QTextEdit::focusInEvent(event);
    update();
}

void SelectableText::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason) {
        m_keyboardFocus = false;
    }
    update();
}

SelectableText* makeSelectableText(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* selectable = new SelectableText(text, parent);
    selectable->setFont(style.font(AppTheme::baseFont()));
    selectable->setColor(style.color);
    return selectable;
}
