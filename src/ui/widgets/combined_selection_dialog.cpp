/*
 * Lets the user tick calculators in a list that category chips narrow down. The constructor
 * collects the combinable calculators and the valid initial ticks, then builds header, chips, list
 * and footer into one column, in that order. A click on a row reaches its check box, whose toggled
 * signal leads to setTicked; that updates m_selected and then the footer. A chip leads to
 * setCategoryFilter, which shows or hides rows and leaves the ticks alone. The maps from id to
 * chip, row and box are filled while building and are what the later calls work on.
 */
#include "ui/widgets/combined_selection_dialog.h"

#include "core/data/all_calculators.h"
#include "core/data/l10n/i18n.h"
#include "ui/kit/action_button.h"
#include "ui/kit/divider.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_choice_chip.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int dialogWidth = 540;
constexpr double windowHeightShare = 0.75;
constexpr int chipRowHeight = 56;

// The id that stands for no filtering. It is tested before a calculator's own category is looked
// at.
const QString allCategory = QStringLiteral("all");

// True when the application palette is the dark theme's.
bool paletteIsDark() {
    // An exact comparison of colours: a palette with any other window colour counts as light. The
    // constructor asks once and keeps the answer in m_dark, so all parts of one dialog are built
    // from the same theme.
    return QApplication::palette().color(QPalette::Window) == AppTheme::dark().pageBackground;
}

QLabel* plainLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Markup in the text is shown as typed instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    style.applyTo(label);
    return label;
}

// A calculator's icon on a rounded square tinted with its accent colour.
class IconTile : public QWidget {
public:
    IconTile(QString iconName, QColor color, int side, int iconSize, QWidget* parent)
        : QWidget(parent), m_iconName(std::move(iconName)), m_color(std::move(color)),
          m_iconSize(iconSize) {
        setFixedSize(side, side);
        // Presses fall through to the row, which is what toggles the box.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::withOpacity(m_color, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        QFont font(material_icon::fontFamily());
        font.setPixelSize(m_iconSize);
        painter.setFont(font);
        painter.setPen(m_color);
        painter.drawText(rect(), Qt::AlignCenter, material_icon::glyphName(m_iconName));
    }

private:
    QString m_iconName;
    QColor m_color;
    int m_iconSize;
};

// One line of text, cut with "…" at the width it gets.
class ElidedLabel : public QWidget {
public:
    ElidedLabel(QString text, const TextStyle& style, QWidget* parent)
        : QWidget(parent), m_text(std::move(text)), m_color(style.color) {
        setFont(style.font(font()));
        kit::setToolTip(this, m_text);
        // With the width ignored, a long text cannot widen the list; the label takes what the
        // layout gives it and paintEvent cuts to that.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QString text() const { return m_text; }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
    }
    // A minimum width of zero lets the row shrink below the length of its text.
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(m_color);
        // The cut is worked out at each paint from the current width, so it follows a resize with
        // no cached text to refresh.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
    }

private:
    QString m_text;
    QColor m_color;
};

// A list row: a tap anywhere on it toggles its check box.
class CalculatorRow : public QWidget {
public:
    // The row keeps the pointer but does not take ownership here; buildList makes the box a child
    // of the row afterwards.
    CalculatorRow(QCheckBox* box, QWidget* parent) : QWidget(parent), m_box(box) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release and only inside the row, so dragging off before letting go cancels the tap.
    // click() makes the box emit toggled just as a direct click does. A click on the box itself is
    // handled by the box and does not arrive here, so it is not toggled twice.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_box->click();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    QCheckBox* m_box;
};

// An ordinary id is looked up under its own key, "cardiology" as "categories.cardiology"; the id
// for all categories has a separate text.
QString chipLabel(const QString& categoryId, const QString& lang) {
    if (categoryId == allCategory) {
        return i18n::t(QStringLiteral("ui.allCategories"), lang);
    }
    return i18n::t(QStringLiteral("categories.") + categoryId, lang);
}

} // namespace

// The order here is the order of the chips, and setCategoryFilter accepts no id outside this list.
// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QStringList& CombinedSelectionDialog::chipCategoryIds() {
    static const QStringList ids{
        allCategory,
        QStringLiteral("general"),
        QStringLiteral("cardiology"),
        QStringLiteral("pulmonary"),
        QStringLiteral("neurology"),
        QStringLiteral("nephrology"),
        QStringLiteral("fluid"),
        QStringLiteral("liver"),
        QStringLiteral("icu"),
        QStringLiteral("endocrine"),
        QStringLiteral("psychiatry"),
        QStringLiteral("obstetrics"),
        QStringLiteral("pharmacology"),
    };
    return ids;
}

CombinedSelectionDialog::CombinedSelectionDialog(const QString& lang,
                                                 const QStringList& initiallyTicked,
                                                 QWidget* parent)
    : DialogFrame(parent), m_lang(lang), m_dark(paletteIsDark()), m_filter(allCategory) {
    setObjectName(QStringLiteral("combinedSelectionDialog"));
    setWidthRange(dialogWidth, dialogWidth);
    setFilledHeightShare(windowHeightShare);
    setWindowTitle(i18n::t(QStringLiteral("ui.selectScores"), m_lang));

    // m_offeredIds keeps the order of the catalogue, which the hash beside it does not; the hash
    // serves to look up categories and to test whether an id is offered.
    for (const CalculatorPtr& calculator : allCalculators()) {
        if (calculator->combinable) {
            m_offeredIds.append(calculator->id);
            m_categoryOf.insert(calculator->id, calculator->category);
        }
    }
    // Unknown ids and repeats are dropped and the first mention sets the place: a, x, a, b with x
    // not offered gives a, b. This has to come before buildList, which reads m_selected to set the
    // boxes.
    for (const QString& id : initiallyTicked) {
        if (m_categoryOf.contains(id) && !m_selected.contains(id)) {
            m_selected.append(id);
        }
    }

    // The build methods reach this column through layout(), so it must exist before they run.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader();
    buildChips();
    buildList();
    buildFooter();
    // The boxes were set before their signals were connected, so nothing has filled in the footer
    // yet.
    refreshFooter();
    // The two buttons exist only after buildHeader and buildFooter, so they are registered here at
    // the end.
    setCancelButton(m_close);
    setDefaultButton(m_start);
    relayout();
}

CombinedSelectionDialog::~CombinedSelectionDialog() = default;

void CombinedSelectionDialog::buildHeader() {
    const AppTheme& theme = AppTheme::forMode(m_dark);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("selectionHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 14, 10, 6);
    row->setSpacing(10);
    row->addWidget(
        material_icon::makeLabel(QStringLiteral("checklist"), 24, theme.primary, header));
    // A copy, so the colour change does not reach the theme's own style.
    TextStyle titleStyle = theme.titleLarge;
    titleStyle.color = theme.titleText;
    auto* title = makeTextLabel(i18n::t(QStringLiteral("ui.selectScores"), m_lang), titleStyle,
                                TextLabel::Wrap::wrapWords, header);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setObjectName(QStringLiteral("selectionTitle"));
    // The stretch gives the title the spare width and keeps the close button at the right edge.
    row->addWidget(title, 1);
    m_close = new RoundIconButton(QStringLiteral("close"),
                                  i18n::t(QStringLiteral("ui.sync.dialog.close"), m_lang),
                                  theme.onSurface, header);
    m_close->setObjectName(QStringLiteral("selectionClose"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    row->addWidget(m_close);
    layout()->addWidget(header);
}

void CombinedSelectionDialog::buildChips() {
    const AppTheme& theme = AppTheme::forMode(m_dark);
    const QStringList& ids = chipCategoryIds();
    // The row calls the builder for all ids inside its constructor, so m_chips is complete when
    // this statement ends. The surface colour is passed for the fades because the default would be
    // the page's colour, not the dialog's.
    m_chipRow = new ChipScrollRow(
        int(ids.size()),
        [this, &ids](int index) -> QWidget* {
            const QString id = ids.at(index);
            auto* chip = new CorChoiceChip(chipLabel(id, m_lang), id == m_filter, false);
            chip->setProperty("categoryId", id);
            // The requested state is ignored: clicking the selected chip asks for the same filter
            // again instead of clearing it, so there is no state without a filter.
            connect(chip, &CorChoiceChip::selectionRequested, this,
                    [this, id](bool) { setCategoryFilter(id); });
            m_chips.insert(id, chip);
            return chip;
        },
        {}, QMargins(0, 0, 0, 0), chipRowHeight, theme.surface, this);
    m_chipRow->setObjectName(QStringLiteral("selectionChips"));
    layout()->addWidget(m_chipRow);
}

void CombinedSelectionDialog::buildList() {
    const AppTheme& theme = AppTheme::forMode(m_dark);
    layout()->addWidget(new Divider(this));

    auto* area = new TransparentScrollArea(this);
    area->setObjectName(QStringLiteral("selectionList"));
    area->setStyleSheet(
        QStringLiteral("TransparentScrollArea { background: transparent; }"
                       "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 2px;"
                       " min-height: 32px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                       " { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                       " { background: transparent; }")
            .arg(theme.divider.name()));
    area->viewport()->setAutoFillBackground(false);
    // Has no parent until setWidget below hands it to the scroll area, which then owns it.
    auto* list = new QWidget();
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);

    TextStyle nameStyle{13, QFont::DemiBold, theme.titleText};
    TextStyle descStyle{12, QFont::Normal, theme.smallBodyText};
    // The same test as in the constructor, so each offered id gets a row and a box.
    // setCategoryFilter relies on that when it uses a row without a null check.
    for (const CalculatorPtr& calculator : allCalculators()) {
        if (!calculator->combinable) {
            continue;
        }
        const QString id = calculator->id;
        auto* box = new QCheckBox();
        box->setObjectName(QStringLiteral("selectionBox"));
        // Set before the signal is connected, so the initial ticks do not run through setTicked
        // while the footer is still missing.
        box->setChecked(m_selected.contains(id));
        box->setAccessibleName(i18n::plainText(i18n::calcShort(id, m_lang)));
        auto* row = new CalculatorRow(box, list);
        row->setObjectName(QStringLiteral("selectionRow_") + id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 6, 14, 6);
        line->setSpacing(12);
        line->addWidget(
            new IconTile(calculator->icon, QColor::fromRgba(calculator->iconColor), 32, 18, row));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(1);
        // A long name is cut with "…" like the description under it; it never widens the list.
        auto* name = makeTextLabel(i18n::plainText(i18n::calcShort(id, m_lang)), nameStyle,
                                   TextLabel::Wrap::elide, row);
        name->setObjectName(QStringLiteral("selectionName"));
        // Like the icon and the description, the name lets presses through to the row.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(name);
        auto* desc = new ElidedLabel(i18n::plainText(i18n::calcDesc(id, m_lang)), descStyle, row);
        desc->setObjectName(QStringLiteral("selectionDesc"));
        texts->addWidget(desc);
        line->addLayout(texts, 1);
        box->setParent(row);
        line->addWidget(box);
        // The id is captured by value, as the lambda outlives this turn of the loop.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { setTicked(id, on); });
        rows->addWidget(row);
        m_rows.insert(id, row);
        m_boxes.insert(id, box);
    }
    // Takes up the leftover height, so the few rows that a filter may leave stay together at the
    // top.
    rows->addStretch(1);
    area->setWidget(list);
    list->setAutoFillBackground(false); // setWidget switched it on
    layout()->addWidget(area);
    // The list absorbs the spare height while the other parts keep theirs. The stretch belongs to
    // the box layout and not to the plain QLayout that layout() returns, hence the cast.
    qobject_cast<QVBoxLayout*>(layout())->setStretchFactor(area, 1);
}

void CombinedSelectionDialog::buildFooter() {
    const AppTheme& theme = AppTheme::forMode(m_dark);
    layout()->addWidget(new Divider(this));

    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("selectionFooter"));
    // A plain box layout, because its direction is switched in resizeEvent.
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, footer);
    m_footerRow = row;
    row->setContentsMargins(20, 12, 16, 14);
    row->setSpacing(12);
    TextStyle countStyle{14, QFont::Medium, theme.mutedOn(theme.surface)};
    m_count = plainLabel(QString(), countStyle, footer);
    m_count->setObjectName(QStringLiteral("selectionCount"));
    row->addWidget(m_count, 1);
    m_start =
        new ActionButton(ActionButton::Look::filled, {},
                         i18n::t(QStringLiteral("ui.startAssessment"), m_lang), false, footer);
    m_start->setObjectName(QStringLiteral("selectionStart"));
    // The action keeps its whole label: in a narrow window the count stands above it.
    m_start->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(m_start, &QAbstractButton::clicked, this, &QDialog::accept);
    row->addWidget(m_start);
    layout()->addWidget(footer);
}

// An id without a chip is ignored and the current filter stays.
void CombinedSelectionDialog::setCategoryFilter(const QString& categoryId) {
    if (!chipCategoryIds().contains(categoryId)) {
        return;
    }
    m_filter = categoryId;
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it) {
        it.value()->setSelected(it.key() == m_filter);
    }
    // Hiding a row leaves m_selected as it is, so a tick made under another category still counts.
    for (const QString& id : m_offeredIds) {
        // visibleIds makes the same test; the two must change together or the list and the
        // reported ids would differ.
        const bool shown = m_filter == allCategory || m_categoryOf.value(id) == m_filter;
        m_rows.value(id)->setVisible(shown);
    }
}

// Called both from code and by the toggled signal of a box, so it has to cope with a state that is
// already as asked.
void CombinedSelectionDialog::setTicked(const QString& calcId, bool ticked) {
    QCheckBox* box = m_boxes.value(calcId);
    if (!box) {
        return;
    }
    if (ticked) {
        // Ticking an id that is already in the list keeps its place: a in the list a, b stays
        // first.
        if (!m_selected.contains(calcId)) {
            m_selected.append(calcId);
        }
    } else {
        m_selected.removeAll(calcId);
    }
    // The list is settled first, so the nested call sees the new state and changes neither the
    // list nor the box.
    if (box->isChecked() != ticked) {
        box->setChecked(ticked); // its toggled signal comes back here and finds nothing to do
    }
    refreshFooter();
}

// Worked out from the filter and not from the widgets, so the answer is right even before the
// dialog is on screen, when no row counts as visible.
QStringList CombinedSelectionDialog::visibleIds() const {
    QStringList ids;
    for (const QString& id : m_offeredIds) {
        if (m_filter == allCategory || m_categoryOf.value(id) == m_filter) {
            ids.append(id);
        }
    }
    return ids;
}

void CombinedSelectionDialog::refreshFooter() {
    // Counts all ticks, including those on rows that the filter hides.
    m_count->setText(QString::number(m_selected.size()) + QLatin1Char(' ') +
                     i18n::t(QStringLiteral("ui.scoresCount"), m_lang));
    m_start->setEnabled(!m_selected.isEmpty());
}

void CombinedSelectionDialog::resizeEvent(QResizeEvent* event) {
    // The width needed to put count and button side by side. Margins and spacing make 20 + 16 + 12
    // = 48; with a count of 90 and a button of 200 that is 338, so a dialog 337 wide stacks them.
    // The footer must have been built, as its parts are used unchecked.
    const int beside = m_footerRow->contentsMargins().left() +
                       m_footerRow->contentsMargins().right() + m_footerRow->spacing() +
                       m_count->sizeHint().width() + m_start->sizeHint().width();
    m_footerRow->setDirection(width() >= beside ? QBoxLayout::LeftToRight
                                                : QBoxLayout::TopToBottom);
    DialogFrame::resizeEvent(event);
}
