/*
 * Builds the input fields, buttons and message boxes of a dose form from shared cards and labels.
 * BreakpointLayout sets its children side by side or stacks them, depending on the width;
 * breakpointRow wraps it in a widget, and the field pair, the button row and the metric grid
 * differ only in the options they pass. The number and choice fields put a label over an editor
 * and report what the user does through signals. The box functions work out their colours from the
 * theme passed to them, whereas the number field follows palette changes itself.
 */
#include "ui/widgets/pediatric_dose_parts.h"

#include "ui/kit/card.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/number_input_guard.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/text_label.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <numeric>

namespace dose_ui {

namespace {

// Both are the smallest width that still goes side by side, as the comparison in isSideBySide
// includes the breakpoint itself.
constexpr int kFieldPairBreakpoint = 460;
constexpr int kMetricBreakpoint = 360;
constexpr int kNoteIconSize = 20;

TextStyle textStyle(double pixelSize, QFont::Weight weight, const QColor& color) {
    return TextStyle{pixelSize, weight, color};
}

QLabel* iconLabel(const QString& icon, int size, const QColor& color) {
    QLabel* label = material_icon::makeLabel(icon, size, color);
    // The icon often lies on a clickable card; letting the mouse through means a press on it
    // reaches that card.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// ---- BreakpointLayout ----------------------------------------------------------------------

BreakpointLayout::BreakpointLayout(Options options, QWidget* parent)
    : QLayout(parent), m_options(std::move(options)) {
    // At least one column is needed: with none, the row loop in arrange would advance by 0 and
    // never end.
    if (m_options.stretches.isEmpty()) {
        m_options.stretches = {1};
    }
    setContentsMargins(0, 0, 0, 0);
}

// A layout owns its items, so they are deleted here. The widgets inside them belong to their
// parent widget and are not touched.
BreakpointLayout::~BreakpointLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void BreakpointLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

// Qt walks a layout by raising the index until it gets null, so an index out of range must answer
// null and not fail.
QLayoutItem* BreakpointLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// Hands the item over to the caller, who must delete it or add it to another layout.
QLayoutItem* BreakpointLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// With a breakpoint the width alone decides. Without one the items must fit at their preferred
// widths: 120 and 80 with a gap of 10 need 210 pixels.
bool BreakpointLayout::isSideBySide(int width) const {
    if (m_options.breakpoint > 0) {
        return width >= m_options.breakpoint;
    }
    int needed = 0;
    int shown = 0;
    for (QLayoutItem* item : m_items) {
        // Hidden widgets count neither for their width nor for a gap.
        if (!item->isEmpty()) {
            needed += item->sizeHint().width();
            ++shown;
        }
    }
    return needed + m_options.gap * std::max(0, shown - 1) <= width;
}

int BreakpointLayout::heightForWidth(int width) const {
    // The cast is needed because arrange also does the placing. With place false it changes no
    // member and moves no item.
    return const_cast<BreakpointLayout*>(this)->arrange(QRect(0, 0, width, 0), false);
}

// Prefers the width of the widest single item, not of the whole row, and the height that arrange
// finds at that width.
QSize BreakpointLayout::sizeHint() const {
    int width = 0;
    for (QLayoutItem* item : m_items) {
        width = std::max(width, item->sizeHint().width());
    }
    return {width, heightForWidth(width)};
}

// Bounds the width only, by the widest single item, which is what the stacked form needs.
QSize BreakpointLayout::minimumSize() const {
    int width = 0;
    for (QLayoutItem* item : m_items) {
        width = std::max(width, item->minimumSize().width());
    }
    return {width, 0};
}

void BreakpointLayout::setGeometry(const QRect& rect) {
    // The base class records the rectangle, so geometry() answers correctly; the items are moved
    // by arrange.
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Wrapping texts report their height for the given width; other items fall back on their preferred
// height.
int BreakpointLayout::itemHeight(QLayoutItem* item, int width) const {
    if (item->hasHeightForWidth()) {
        return item->heightForWidth(width);
    }
    return item->sizeHint().height();
}

// Measures and places in one routine, so the height promised by heightForWidth is the height that
// setGeometry uses. Returns the height taken up, without the offset of the rectangle.
int BreakpointLayout::arrange(const QRect& rect, bool place) {
    // Filtering first lets the visible items close up: a hidden one leaves no empty column and no
    // double gap.
    QList<QLayoutItem*> items;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            items.append(item);
        }
    }
    const bool side = isSideBySide(rect.width());
    // Layouts ask for heights at widths that are never used, so only a real placing may record
    // which form is shown.
    if (place) {
        m_sideBySide = side;
    }
    int y = rect.y();
    if (!side) {
        for (int i = 0; i < items.size(); ++i) {
            const int height = itemHeight(items.at(i), rect.width());
            if (place) {
                items.at(i)->setGeometry(QRect(rect.x(), y, rect.width(), height));
            }
            // The gap goes between items and not after the last: heights of 40 and 50 with a gap
            // of 12 make 102.
            y += height + (i + 1 < items.size() ? m_options.stackedGap : 0);
        }
        return y - rect.y();
    }
    const int columns = int(m_options.stretches.size());
    const int total = std::accumulate(m_options.stretches.begin(), m_options.stretches.end(), 0);
    // What the columns share once the gaps between them are taken off. The gaps count for all
    // columns, even when there are fewer items.
    int free = std::max(0, rect.width() - m_options.gap * (columns - 1));
    // Columns of stretch 0 keep their first item's preferred width.
    QList<int> widths(columns, 0);
    // Fixed columns are served first, because the stretched ones divide what remains. Each is
    // capped at the room left, so the remainder cannot fall below 0.
    for (int c = 0; c < columns; ++c) {
        if (m_options.stretches.at(c) == 0 && c < items.size()) {
            widths[c] = std::min(free, items.at(c)->sizeHint().width());
            free -= widths[c];
        }
    }
    int lastStretched = -1;
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        if (m_options.stretches.at(c) > 0) {
            // Integer division rounds down. At width 461 with a gap of 12 and stretches 1 and 1,
            // 449 pixels are free and each column gets 224.
            widths[c] = free * m_options.stretches.at(c) / std::max(1, total);
            used += widths[c];
            lastStretched = c;
        }
    }
    // The pixels lost to rounding go to the last stretched column, so the row ends flush with the
    // right edge; in the example it gets 225.
    if (lastStretched >= 0) {
        widths[lastStretched] += free - used;
    }
    // Items fill the columns row by row, and the last row may be short. The tallest item sets the
    // height of its row.
    for (int start = 0; start < items.size(); start += columns) {
        int rowHeight = 0;
        for (int c = 0; c < columns && start + c < items.size(); ++c) {
            rowHeight = std::max(rowHeight, itemHeight(items.at(start + c), widths.at(c)));
        }
        if (place) {
            int x = rect.x();
            for (int c = 0; c < columns && start + c < items.size(); ++c) {
                QLayoutItem* item = items.at(start + c);
                // Without equalHeights a lower item keeps its own height at the top of the row,
                // but the next row still starts below the tallest.
                const int height =
                    m_options.equalHeights ? rowHeight : itemHeight(item, widths.at(c));
                item->setGeometry(QRect(x, y, widths.at(c), height));
                x += widths.at(c) + m_options.gap;
            }
        }
        y += rowHeight;
        if (start + columns < items.size()) {
            y += m_options.rowGap;
        }
    }
    return y - rect.y();
}

// The returned widget has no parent yet, so the caller has to put it into a layout or own it.
// Adding the parts makes them children of the row.
QWidget* breakpointRow(const QList<QWidget*>& parts, BreakpointLayout::Options options) {
    auto* row = new QWidget;
    auto* layout = new BreakpointLayout(std::move(options), row);
    for (QWidget* part : parts) {
        layout->addWidget(part);
    }
    return row;
}

// From 460 pixels on the two fields share the width equally, 224 each with the gap of 12; below
// that they stand one above the other.
QWidget* fieldPair(QWidget* first, QWidget* second) {
    BreakpointLayout::Options options;
    options.breakpoint = kFieldPairBreakpoint;
    options.stretches = {1, 1};
    options.gap = 12;
    options.stackedGap = 12;
    return breakpointRow({first, second}, options);
}

// ---- DoseNumberField -----------------------------------------------------------------------

DoseNumberField::DoseNumberField(const QString& elementKey, const QString& label,
                                 const QString& suffix, bool wholeNumber, const QString& text,
                                 const QString& lang, QWidget* parent)
    : QWidget(parent), m_lang(lang) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = makeTextLabel(label, textStyle(13, QFont::Medium, QColor()), TextLabel::Tone::text);
    column->addWidget(m_label);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(elementKey);
    m_edit->setAccessibleName(label);
    // The hints only suggest a keyboard on touch devices and stop nothing from being typed or
    // pasted; the guard does the filtering.
    m_edit->setInputMethodHints(wholeNumber ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    m_edit->setText(text);
    m_edit->setMinimumWidth(60);
    m_guard = new NumberInputGuard(m_edit,
                                   wholeNumber ? number_input::Characters::wholeNumber
                                               : number_input::Characters::decimal,
                                   m_edit->maxLength());
    column->addWidget(m_edit);
    m_mark = makeTextLabel(NumberInputGuard::unreadableText(lang),
                           textStyle(12, QFont::Medium, QColor()), TextLabel::Tone::text);
    m_mark->setObjectName(QStringLiteral("doseFieldMark"));
    // Takes no room until the guard reports a mark through showMark.
    m_mark->hide();
    column->addWidget(m_mark);
    connect(m_guard, &NumberInputGuard::markChanged, this, &DoseNumberField::showMark);
    // The suffix lies on top of the edit field as its child, so it must let the mouse through or a
    // click on it would not set the cursor.
    m_suffix = new QLabel(m_edit);
    m_suffix->setTextFormat(Qt::PlainText);
    m_suffix->setText(suffix);
    m_suffix->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_suffix->setFont(textStyle(13, QFont::Medium, QColor()).font());
    // The suffix is positioned by hand, outside any layout, so the field's resize events have to
    // be watched.
    m_edit->installEventFilter(this);
    // The guard lets through only what the field takes.
    connect(m_edit, &QLineEdit::textEdited, this, &DoseNumberField::edited);
    // Both calls need the suffix and the mark to exist, so they come last.
    applyColors();
    placeSuffix();
}

QString DoseNumberField::text() const {
    return m_edit->text();
}

// Setting the same text again would move the cursor to the end and clear the undo history while
// the user types, hence the comparison. QLineEdit does not emit textEdited for setText, so edited
// is not emitted from here.
void DoseNumberField::showText(const QString& text) {
    if (m_edit->text() != text) {
        m_edit->setText(text);
    }
}

void DoseNumberField::setSuffix(const QString& suffix) {
    m_suffix->setText(suffix);
    // The width of the suffix decides its place and the text margin, so both are worked out again.
    placeSuffix();
}

// Brings the visible note, the look of the field and its spoken description in line with the
// guard. The text is fetched only while marked, since the hidden note is not read.
void DoseNumberField::showMark() {
    const bool marked = m_guard->isMarked();
    if (marked) {
        m_mark->setText(m_guard->markText(m_lang));
    }
    m_mark->setVisible(marked);
    m_edit->setProperty("inputWarning", marked);
    // A style sheet does not notice a changed property by itself; unpolish and polish make it
    // match its rules again.
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
    m_edit->setAccessibleDescription(marked ? m_mark->text() : QString());
}

bool DoseNumberField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::Resize) {
        placeSuffix();
    }
    // The event is only observed, never swallowed, so the field still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void DoseNumberField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
    }
    QWidget::changeEvent(event);
}

void DoseNumberField::placeSuffix() {
    // Without a suffix the margin must go back to 0, or the room reserved for an earlier one would
    // remain.
    if (m_suffix->text().isEmpty()) {
        m_suffix->hide();
        m_edit->setTextMargins(0, 0, 0, 0);
        return;
    }
    // A text 20 pixels wide gets a box of 24. In a field 200 wide it starts at 166 and ends 10
    // before the right edge.
    const int width = m_suffix->fontMetrics().horizontalAdvance(m_suffix->text()) + 4;
    m_suffix->setGeometry(m_edit->width() - width - 10, 0, width, m_edit->height());
    m_suffix->show();
    // Keeps typed digits from running beneath the suffix.
    m_edit->setTextMargins(0, 0, width + 4, 0);
}

void DoseNumberField::applyColors() {
    const AppTheme& theme = AppTheme::of(this);
    QPalette palette = m_suffix->palette();
    palette.setColor(QPalette::WindowText, theme.smallBodyText);
    m_suffix->setPalette(palette);
    m_mark->setColor(theme.error);
}

// ---- choices -------------------------------------------------------------------------------

DoseComboBox::DoseComboBox(QWidget* parent) : SelectBox(parent) {
    // Sizes the box by the minimum of six characters instead of the longest entry, so a long entry
    // cannot widen the whole form.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

DoseChoiceField::DoseChoiceField(const QString& elementKey, const QString& label,
                                 const QStringList& entries, int current, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = makeTextLabel(label, textStyle(13, QFont::Medium, QColor()), TextLabel::Tone::text);
    column->addWidget(m_label);
    m_combo = new DoseComboBox(this);
    m_combo->setObjectName(elementKey);
    m_combo->setAccessibleName(label);
    m_combo->addItems(entries);
    m_combo->setCurrentIndex(current);
    for (int i = 0; i < entries.size(); ++i) {
        // A narrow box may cut a long entry, so its text is also offered as a tooltip.
        m_combo->setItemData(i, kit::toolTipText(entries.at(i)), Qt::ToolTipRole);
    }
    column->addWidget(m_combo);
    // QComboBox emits activated only for a choice by the user, so setting the index in code does
    // not come out as chosen. Picking the current entry again does.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        // A list that reports no entry is ignored.
        if (index >= 0) {
            Q_EMIT chosen(index);
        }
    });
}

// ---- buttons -------------------------------------------------------------------------------

ActionButton* filledButton(const QString& elementKey, const QString& text, const QString& icon,
                           const QColor& accent, const AppTheme& theme) {
    auto* button = new ActionButton(ActionButton::Look::filled, icon, text);
    button->setObjectName(elementKey);
    // The accent where its white text reads, else a shade darker.
    button->setTone(theme.readableOn(accent, theme.onAccent) == accent
                        ? accent
                        : AppTheme::shade(accent, 0.15));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

ActionButton* outlinedButton(const QString& elementKey, const QString& text, const QString& icon,
                             const QColor& accent, const AppTheme& theme) {
    auto* button = new ActionButton(ActionButton::Look::outlined, icon, text);
    button->setObjectName(elementKey);
    // Adjusted against the card colour, the ground this button is expected to stand on.
    button->setTone(theme.readableOn(accent, theme.cardColor));
    return button;
}

// Made of a card with an icon and a text label as children, where the label takes all the spare
// width. The card is the button, so name, cursor and tooltip-like properties belong on it and not
// on the label.
QAbstractButton* wrappingButton(const QString& elementKey, const QString& text, const QString& icon,
                                const QColor& accent, const AppTheme& theme) {
    CardLook look;
    look.fill = Qt::transparent;
    look.border = AppTheme::withOpacity(accent, 0.6);
    look.borderWidth = 1.5;
    look.radius = 10;
    auto* button = new ClickableCard(look);
    button->setObjectName(elementKey);
    kit::setButtonText(button, text);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    const QColor ink = theme.readableOn(accent, theme.cardColor);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    row->addStretch(0);
    row->addWidget(iconLabel(icon, 18, ink), 0, Qt::AlignVCenter);
    TextLabel* label = makeTextLabel(text, textStyle(14, QFont::DemiBold, ink));
    // As with the icon, the press has to reach the card behind the label.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 1);
    // The row brings its own margins; those of the card would add to them.
    button->column()->setContentsMargins(0, 0, 0, 0);
    button->column()->addLayout(row);
    return button;
}

// Reset keeps its preferred width and calculate takes the rest: in 400 pixels, with reset at 90
// and the gap of 10, calculate gets 300.
QWidget* buttonRow(QAbstractButton* calculate, QAbstractButton* reset) {
    BreakpointLayout::Options options;
    options.breakpoint = 0; // side by side while both texts fit
    options.stretches = {1, 0};
    options.gap = 10;
    options.stackedGap = 8;
    options.equalHeights = true;
    return breakpointRow({calculate, reset}, options);
}

// ---- boxes ---------------------------------------------------------------------------------

QWidget* sectionTitle(const QString& text, const QString& icon, const QColor& accent,
                      const AppTheme& theme) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // An empty icon adds no label at all, so the title starts at the left edge without a gap.
    if (!icon.isEmpty()) {
        layout->addWidget(iconLabel(icon, 20, theme.readableOn(accent, theme.cardColor)), 0,
                          Qt::AlignTop);
    }
    layout->addWidget(makeTextLabel(text, textStyle(16, QFont::Bold, theme.titleText)), 1);
    return row;
}

QWidget* noteBox(const DoseNote& note, const QString& icon, const AppTheme& theme) {
    const QColor tint = colorOf(note.color);
    auto* box = new Card(CardLook::tinted(tint, theme).withRadius(10));
    box->setObjectName(note.elementKey);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // A translucent tint has no fixed contrast. Laying it over the card colour gives the solid
    // colour that the icon is checked against.
    const QColor ground = AppTheme::over(AppTheme::withOpacity(tint, 0.1), theme.cardColor);
    row->addWidget(iconLabel(icon, kNoteIconSize, theme.readableOn(tint, ground)), 0, Qt::AlignTop);
    row->addWidget(makeTextLabel(note.text, textStyle(13, QFont::Normal, theme.onSurface)), 1);
    box->column()->setContentsMargins(0, 0, 0, 0);
    box->column()->addLayout(row);
    box->setAccessibleName(note.text);
    return box;
}

// Acts only when a line edit inside root has the focus, for example to end typing before results
// are shown. Focus on other kinds of widgets, or outside root, stays where it is.
void leaveTextField(QWidget* root, QWidget* to) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && qobject_cast<QLineEdit*>(focused) && root->isAncestorOf(focused)) {
        to->setFocus(Qt::OtherFocusReason);
    }
}

// Replaces whatever message was shown before. The column must be set on a widget, because that
// widget is hidden when there is no message, so the empty area takes no room.
void showErrorIn(QVBoxLayout* column, const QString& elementKey,
                 const std::optional<QString>& message, const AppTheme& theme) {
    kit::clearLayout(column);
    if (message) {
        column->addWidget(errorBox(elementKey, *message, theme));
    }
    column->parentWidget()->setVisible(message.has_value());
}

QWidget* errorBox(const QString& elementKey, const QString& message, const AppTheme& theme) {
    CardLook look;
    look.fill = theme.isDark ? AppTheme::mix(theme.error, theme.surface, 0.75)
                             : AppTheme::tint(theme.error, 0.88);
    look.border = AppTheme::withOpacity(theme.error, 0.5);
    look.radius = 10;
    auto* box = new Card(look);
    box->setObjectName(elementKey);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    // Icon and text share one ink, matched to the fill just chosen for the light or dark theme.
    const QColor ink = theme.readableOn(theme.error, look.fill);
    row->addWidget(iconLabel(QStringLiteral("error_outline"), kNoteIconSize, ink), 0, Qt::AlignTop);
    TextLabel* text = makeTextLabel(message, textStyle(13, QFont::DemiBold, ink));
    // The text gets a name of its own, derived from the key of the box, so it can be found
    // separately.
    text->setObjectName(elementKey + QStringLiteral("Text"));
    row->addWidget(text, 1);
    box->column()->setContentsMargins(0, 0, 0, 0);
    box->column()->addLayout(row);
    box->setAccessibleName(message);
    return box;
}

QWidget* pill(const QString& text, const QColor& color, const AppTheme& theme) {
    CardLook look;
    look.fill = AppTheme::withOpacity(color, theme.isDark ? 0.28 : 0.14);
    look.border = AppTheme::withOpacity(color, 0.5);
    look.radius = 999;
    auto* box = new Card(look);
    box->column()->setContentsMargins(10, 3, 10, 3);
    // The fill is translucent, so the text colour is judged against the fill laid over the card
    // colour.
    const QColor ground = AppTheme::over(look.fill, theme.cardColor);
    TextLabel* label =
        makeTextLabel(text, textStyle(12, QFont::Bold, theme.readableOn(color, ground)),
                      TextLabel::Wrap::wrapAnywhere);
    label->setAlignment(Qt::AlignCenter);
    box->column()->addWidget(label);
    // The pill may shrink but not grow beyond its preferred width, so spare room in a row stays
    // outside it.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

QWidget* safetyBanner(const QString& elementKey, const QString& icon, const QColor& accent,
                      const QString& title, const QString& badge, const QString& body,
                      const AppTheme& theme) {
    CardLook look = CardLook::tinted(accent, theme).withRadius(14);
    // Replaces the fill and border that tinted set; both are stronger in a dark theme.
    look.fill = AppTheme::withOpacity(accent, theme.isDark ? 0.2 : 0.08);
    look.border = AppTheme::withOpacity(accent, theme.isDark ? 0.55 : 0.35);
    auto* banner = new Card(look);
    banner->setObjectName(elementKey);
    QVBoxLayout* column = banner->column();
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    // Unlike the boxes above, the contrast is worked out against the page background, as the
    // ground beneath the banner.
    const QColor ground = AppTheme::over(look.fill, theme.pageBackground);
    const QColor ink = theme.readableOn(accent, ground);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(iconLabel(icon, 24, ink), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(makeTextLabel(title, textStyle(15, QFont::Bold, ink)));
    if (!badge.isEmpty()) {
        auto* badgeRow = new QHBoxLayout;
        badgeRow->setContentsMargins(0, 0, 0, 0);
        badgeRow->addWidget(pill(badge, accent, theme));
        // The stretch takes the rest of the row and holds the badge at the left.
        badgeRow->addStretch(1);
        titles->addLayout(badgeRow);
    }
    head->addLayout(titles, 1);
    column->addLayout(head);
    column->addWidget(makeTextLabel(body, textStyle(13, QFont::Normal, theme.onSurface)));
    return banner;
}

QWidget* emptyResult(const QString& elementKey, const QString& icon, const QColor& accent,
                     const QString& title, const QString& body, const AppTheme& theme) {
    auto* card = new Card(CardLook::surface(theme).withRadius(14));
    card->setObjectName(elementKey);
    QVBoxLayout* column = card->column();
    column->setContentsMargins(20, 28, 20, 28);
    column->setSpacing(10);
    column->addWidget(iconLabel(icon, 48, AppTheme::withOpacity(accent, 0.45)), 0,
                      Qt::AlignHCenter);
    TextLabel* heading = makeTextLabel(title, textStyle(16, QFont::Bold, theme.titleText));
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(heading);
    TextLabel* text = makeTextLabel(body, textStyle(13, QFont::Normal, theme.smallBodyText));
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(text);
    return card;
}

// From 360 pixels on the tiles stand in two columns, 176 each at exactly that width; five metrics
// make three rows, the last with one tile. Below that they form a single column.
QWidget* metricGrid(const QList<DoseLabelledValue>& metrics, const QColor& accent,
                    const AppTheme& theme) {
    QList<QWidget*> tiles;
    for (const DoseLabelledValue& metric : metrics) {
        CardLook look = CardLook::faint(theme).withRadius(10);
        auto* tile = new Card(look);
        tile->column()->setContentsMargins(12, 10, 12, 10);
        tile->column()->setSpacing(4);
        tile->column()->addWidget(
            makeTextLabel(metric.label, textStyle(12, QFont::Medium, theme.smallBodyText)));
        // A value may be long and without blanks, so it is allowed to break at any character.
        TextLabel* value = makeTextLabel(
            metric.value, textStyle(15, QFont::Bold, theme.readableOn(accent, theme.cardColor)),
            TextLabel::Wrap::wrapAnywhere);
        tile->column()->addWidget(value);
        // In a row of equal heights a lower tile is stretched to match its neighbour; this keeps
        // its text at the top.
        tile->column()->addStretch(1);
        tile->setAccessibleName(metric.label + QStringLiteral(": ") + metric.value);
        tiles.append(tile);
    }
    BreakpointLayout::Options options;
    options.breakpoint = kMetricBreakpoint;
    options.stretches = {1, 1};
    options.gap = 8;
    options.rowGap = 8;
    options.stackedGap = 8;
    options.equalHeights = true;
    return breakpointRow(tiles, options);
}

QWidget* detailLine(const QString& icon, const DoseLabelledValue& line, const AppTheme& theme) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(iconLabel(icon, 18, theme.smallBodyText), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // The label and its value read as one line: "<label>: <value>".
    TextLabel* text = makeTextLabel(line.line(), textStyle(13, QFont::Normal, theme.onSurface),
                                    TextLabel::Wrap::wrapWords);
    texts->addWidget(text);
    layout->addLayout(texts, 1);
    // The row is a bare container, so it is given the same line as its spoken name.
    row->setAccessibleName(line.line());
    return row;
}

} // namespace dose_ui
