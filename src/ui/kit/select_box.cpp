/*
 * Paints the closed combo box itself and adjusts the list that the base class opens. The
 * constructor installs a list view whose delegate wraps entries, and this object filters that
 * view's events to catch Escape. showPopup() lets the base class place the popup first, then
 * measures the wrapped rows and shrinks the popup to them. For the closed box, shownText() and
 * shownTextArea() serve both the painting and the test for cut text, and wholeEntriesWidth() adds
 * up the same insets, so these must change together.
 */
#include "ui/kit/select_box.h"

#include "core/text/texts.h"
#include "ui/kit/painters.h"
#include "ui/kit/text_lines.h"
#include "ui/theme/app_theme.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int textInset = 12;

// An entry of the open list on up to SelectBox::entryLines lines, cut with "…" after that.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // One line more than the breaks in the wrapped text, plus the 8 pixels above and below that
    // paint() leaves: three lines at a spacing of 18 give 70.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString text = lines(index.data().toString(), option.font, textWidth(option));
        const int count = int(text.count(QLatin1Char('\n'))) + 1;
        return {option.rect.width(), count * option.fontMetrics.lineSpacing() + 16};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The text is taken out so that the style draws just the rest of the item, such as its
        // selection; otherwise the text would be drawn twice.
        const QString text = opt.text;
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QRect area = opt.rect.adjusted(12, 8, -12, -8);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.state & QStyle::State_Selected
                            ? opt.palette.color(QPalette::HighlightedText)
                            : opt.palette.color(QPalette::Text));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                          lines(text, opt.font, area.width()));
        painter->restore();
    }

private:
    static QString lines(const QString& text, const QFont& font, int width) {
        return text_lines::elided(text, font, width, SelectBox::entryLines).join(QLatin1Char('\n'));
    }
    // The 24 is the inset of 12 on each side in paint(). The floor of 40 keeps a usable width to
    // wrap at while the view is still very narrow.
    static int textWidth(const QStyleOptionViewItem& option) {
        const int width = option.widget ? option.widget->width() : option.rect.width();
        return std::max(40, width - 24);
    }
};

} // namespace

SelectBox::SelectBox(QWidget* parent) : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Every select opens the same list: the application's item look, long entries wrapped.
    auto* list = new QListView(this);
    list->setWordWrap(true);
    list->setUniformItemSizes(false);
    list->setTextElideMode(Qt::ElideRight);
    setView(list);
    list->setItemDelegate(new EntryDelegate(list));
    // Escape reaches the open list first (it is a key the screen would take as "back"): the
    // list claims it and closes.
    list->installEventFilter(this);
}

QString SelectBox::defaultPrompt(const QString& lang) {
    return Texts{.en = QStringLiteral("Select…"),
                 .tr = QStringLiteral("Seçiniz…"),
                 .de = QStringLiteral("Bitte wählen…")}
        .in(lang);
}

QString SelectBox::shownText() const {
    return showsPrompt() ? placeholderText() : currentText();
}

QRect SelectBox::shownTextArea() const {
    return rect().adjusted(textInset, 0, -(chevronSlot + 4), 0);
}

bool SelectBox::cutsShownText() const {
    return fontMetrics().horizontalAdvance(shownText()) > shownTextArea().width();
}

// Mirrors shownTextArea(): for a widest text of 100 the result is 12 + 100 + 1 + 32 + 4 = 149,
// which leaves a text area of 101. The prompt counts as well, as it takes the place of an entry.
int SelectBox::wholeEntriesWidth() const {
    const QFontMetrics metrics = fontMetrics();
    int widest = metrics.horizontalAdvance(placeholderText());
    for (int i = 0; i < count(); ++i) {
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    }
    // A pixel to spare: the advance is rounded.
    return textInset + widest + 1 + chevronSlot + 4;
}

void SelectBox::setKeepsEntriesWhole(bool whole) {
    if (whole != m_keepsEntriesWhole) {
        m_keepsEntriesWhole = whole;
        updateGeometry();
    }
}

QSize SelectBox::minimumSizeHint() const {
    QSize size = QComboBox::minimumSizeHint();
    if (m_keepsEntriesWhole) {
        size.setWidth(std::max(size.width(), wholeEntriesWidth()));
    }
    return size;
}

void SelectBox::showPopup() {
    QComboBox::showPopup();
    QAbstractItemView* list = view();
    QWidget* popup = list ? list->window() : nullptr;
    // Without a popup window of its own the list has no separate geometry to change, and resizing
    // would hit the window that holds the box.
    if (!popup || popup == window()) {
        return;
    }
    // The list was measured before it had its width: entries that wrap had more lines then.
    list->doItemsLayout();
    int entries = 0;
    const auto* rows = qobject_cast<const QListView*>(list);
    for (int row = 0; row < count(); ++row) {
        // Hidden rows take no space in the list, so they must not add height.
        if (!rows || !rows->isRowHidden(row)) {
            entries += list->sizeHintForRow(row);
        }
    }
    // The chrome is whatever the popup adds around the viewport. With 100 pixels of entries, 2 of
    // chrome and the default cap of 360, wanted is 102; a cap below 48 counts as 48. From here the
    // popup can only shrink.
    const int chrome = popup->height() - list->viewport()->height();
    const int wanted = std::min(entries + chrome, std::max(m_maxPopupHeight, 48));
    if (wanted >= popup->height()) {
        return;
    }
    // It keeps the edge that touches the box: its top when it opened below, its bottom above.
    QRect geometry = popup->geometry();
    const QPoint boxTop = mapToGlobal(QPoint(0, 0));
    if (geometry.top() < boxTop.y()) {
        // QRect's bottom is top + height - 1, hence the + 1: a bottom of 299 and 102 wanted put
        // the top at 198.
        geometry.setTop(geometry.bottom() - wanted + 1);
    } else {
        geometry.setHeight(wanted);
    }
    popup->setGeometry(geometry);
}

void SelectBox::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasFocus();
    const double border = 1.5;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath path;
    path.addRoundedRect(box, AppTheme::inputRadius, AppTheme::inputRadius);
    painter.fillPath(path, theme.inputFill);
    painter.setPen(QPen(focused ? theme.inputFocusBorder : theme.inputBorder, border));
    painter.drawPath(path);

    const QColor ink = isEnabled() ? theme.onSurface : AppTheme::withOpacity(theme.onSurface, 0.38);
    const QRectF chevron(width() - chevronSlot - 4, 0, chevronSlot, height());
    kit::paintGlyph(painter, chevron, QStringLiteral("expand_more"), 22,
                    isEnabled() ? theme.smallBodyText : ink);

    const QRect area = shownTextArea();
    painter.setFont(font());
    painter.setPen(showsPrompt() ? theme.smallBodyText : ink);
    paintShownText(painter, area, shownText());
}

void SelectBox::paintShownText(QPainter& painter, const QRect& area, const QString& text) const {
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
}

// Ignoring the event hands the wheel to the parent widget, and leaving out the base class call
// keeps the chosen entry as it is.
void SelectBox::wheelEvent(QWheelEvent* event) {
    // The open list scrolls its entries itself; the closed box lets the page scroll.
    event->ignore();
}

bool SelectBox::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast to QKeyEvent, as the filter sees the list's other events
    // too.
    const bool key = event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress;
    if (key && watched == view() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        view()->isVisible()) {
        // Claimed before any shortcut of the window sees it; the press closes the list.
        event->accept();
        // The ShortcutOverride comes before its KeyPress, so the list stays open until the press
        // arrives and can be swallowed here too.
        if (event->type() == QEvent::KeyPress) {
            hidePopup();
        }
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void SelectBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QComboBox::changeEvent(event);
}
