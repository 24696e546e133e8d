/*
 * Turns a typed number, a substance and one of its units into a list of converted values, each on
 * a tile with its own copy button. The screen's members hold category, substance, unit and text. A
 * new category or substance resets what depends on it and rebuilds the page through refill(),
 * while a new unit or text only runs recalculate(), which swaps the tiles and leaves the input
 * field alone. fill() has to create the results area before it calls recalculate(). The chips, the
 * copy button and the picker rows paint their own states, and the picker sheet hands its choice
 * back through chosen() once it is accepted.
 */
#include "ui/screens/unit_converter_screen.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/select_box.h"

#include "core/data/l10n/i18n.h"
#include "core/data/unit_converter_text.h"
#include "ui/kit/card.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/divider.h"
#include "ui/kit/empty_state.h"
#include "ui/kit/icon_tile.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/number_input_guard.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/tap_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/platform/system_clipboard.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/chip_scroll_row.h"
#include "ui/widgets/cor_app_bar.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// These colours are the same in the light and the dark theme; where they colour text, readableOn
// first fits them to the ground. They are set during static initialisation, so AppTheme::accent
// must work before a QApplication exists.
const QColor converterAccent = AppTheme::accent(Accent::converter);
const QColor copiedGreen = AppTheme::accent(Accent::copied);

QString t(const QString& key, const QString& lang) {
    return i18n::t(key, lang);
}

// A faded text colour that still reads at 4.5:1 on its ground.
QColor fadedOn(const AppTheme& theme, double opacity, const QColor& ground) {
    // The faded colour is flattened onto the ground first, because contrast is measured between
    // opaque colours: opacity 0.55 gives 55 % text colour and 45 % ground. The caller must pass
    // the ground that is really painted behind the text.
    return theme.readableOn(AppTheme::over(AppTheme::withOpacity(theme.onSurface, opacity), ground),
                            ground);
}

// One chip of the category bar: a pill with its icon and label; the selected chip is filled
// with the converter's accent and white bold text, the others are outlined in a light tint of
// it. The change animates over 160 ms.
class CategoryChip : public TapButton {
public:
    // `wasSelected`: whether the bar shown before showed this chip selected; the look moves
    // from there.
    CategoryChip(QString id, QString icon, QString label, bool selected, bool wasSelected,
                 QWidget* parent = nullptr)
        : TapButton(parent), m_icon(std::move(icon)), m_label(std::move(label)),
          m_selected(selected), m_progress(wasSelected ? 1.0 : 0.0) {
        setObjectName(QStringLiteral("categoryChip_") + id);
        // Painted by the chip itself, never through setText: an "&" is shown, not read as a
        // keyboard mnemonic.
        setAccessibleName(m_label);
        // Selection is otherwise shown only by colour and weight, so screen readers get it as the
        // description.
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
        const double target = selected ? 1.0 : 0.0;
        // m_progress runs from 0 (outlined) to 1 (filled). A newly selected chip goes from 0 to 1
        // and the one that lost the selection from 1 to 0; a chip whose state stayed the same
        // starts at its target and needs no animation. Comparing doubles exactly works here
        // because both are set to exactly 0.0 or 1.0.
        if (m_progress != target) {
            auto* animation = new QVariantAnimation(this);
            animation->setDuration(160);
            animation->setStartValue(m_progress);
            animation->setEndValue(target);
            // The chip is parent and receiver of the animation, so deleting the chip halfway also
            // ends the animation.
            connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                m_progress = v.toDouble();
                update();
            });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

    bool isSelected() const { return m_selected; }
    const QString& label() const { return m_label; }

    QSize sizeHint() const override {
        // Measured in bold whatever the state, so the chip keeps its width when the weight changes
        // during the animation. The sum is left inset, icon, gap, label and right inset: a label
        // 60 px wide gives 14 + 18 + 6 + 60 + 16 = 114.
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        return {14 + 18 + 6 + QFontMetrics(bold).horizontalAdvance(m_label) + 16, 36};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One pixel less on each side leaves room for the antialiased outline. At the fixed height
        // of 36 the box is 34 high and the radius 17, so the ends are full half circles.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double r = box.height() / 2;
        const double p = m_progress;
        QPainterPath path;
        path.addRoundedRect(box, r, r);
        const QColor restFill = AppTheme::withOpacity(converterAccent, theme.isDark ? 0.10 : 0.05);
        // Fill, outline, icon and text all follow the same p, so they change in step. The
        // outline's opacity, for one, is 0.35 at rest, 0.675 halfway and 1.0 when selected.
        painter.fillPath(path, AppTheme::mix(restFill, converterAccent, p));
        painter.setPen(QPen(AppTheme::withOpacity(converterAccent, 0.35 + 0.65 * p), 1));
        painter.drawPath(path);
        const QColor restText = theme.named(ThemeColor::converterChipText);
        const QColor ink = AppTheme::mix(restText, theme.onAccent, p);
        painter.drawPixmap(QPointF(14, (height() - 18) / 2.0),
                           material_icon::icon(m_icon, 18, ink).pixmap(18, 18));
        QFont f = font();
        // A font weight is not blended like the colours, so it switches once, at the halfway
        // point.
        f.setWeight(p >= 0.5 ? QFont::Bold : QFont::Medium);
        painter.setFont(f);
        painter.setPen(ink);
        // The right inset is 12 here against 16 in sizeHint(). At the hinted width the text box is
        // therefore 4 px wider than the bold label, which keeps its last letter from being cut.
        painter.drawText(QRectF(14 + 18 + 6, 0, width() - 14 - 18 - 6 - 12, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, m_label);
        paintFocus(painter, box, r);
    }

private:
    QString m_icon;
    QString m_label;
    bool m_selected;
    double m_progress;
};

// The copy button of a result tile: the copy icon, or for 1.5 s after a copy a green check
// mark and "Copied", which takes no taps. The two views cross-fade over 200 ms.
class CopyButton : public TapButton {
public:
    CopyButton(QString copyText, QString lang, QWidget* parent = nullptr)
        : TapButton(parent), m_copyText(std::move(copyText)), m_lang(std::move(lang)) {
        setObjectName(QStringLiteral("copyButton"));
        kit::setToolTip(this, t(QStringLiteral("unitConverter.copy"), m_lang));
        setAccessibleName(t(QStringLiteral("unitConverter.copy"), m_lang));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
        // Only the height is fixed. The width has to stay free, because sizeHint() asks for more
        // while "Copied" is shown.
        setMinimumWidth(40);
        connect(this, &QAbstractButton::clicked, this, [this] { copy(); });
    }

    bool showsCopied() const { return m_copied; }

    QSize sizeHint() const override {
        QFont f = font();
        // The label is measured in bold because paintEvent draws it so. A label 50 px wide gives 8
        // + 18 + 4 + 50 + 10 = 90; at rest the button is a square of 40.
        f.setWeight(QFont::Bold);
        const int copiedWidth = 8 + 18 + 4 + QFontMetrics(f).horizontalAdvance(copiedLabel()) + 10;
        return {m_copied ? copiedWidth : 40, 40};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // No hover ground in the copied state, since the button takes no taps then.
        if (isHovered() && !m_copied) {
            QPainterPath path;
            path.addRoundedRect(box, 10, 10);
            painter.fillPath(path, AppTheme::withOpacity(theme.onSurface, 0.06));
        }
        // The opacities of the two views add up to 1: at m_fade 0.25 the copy icon is drawn at
        // 0.75 and the check mark with its text at 0.25. At either end the invisible view is
        // skipped.
        const double copied = m_fade;
        if (copied < 1.0) {
            painter.setOpacity(1.0 - copied);
            // Centred in the present width, not at a fixed place: the button may already have its
            // new width while the fade is still running.
            painter.drawPixmap(QPointF((width() - 20) / 2.0, (height() - 20) / 2.0),
                               material_icon::icon(QStringLiteral("content_copy"), 20,
                                                   AppTheme::withOpacity(theme.onSurface, 0.6))
                                   .pixmap(20, 20));
        }
        if (copied > 0.0) {
            painter.setOpacity(copied);
            painter.drawPixmap(QPointF(8, (height() - 18) / 2.0),
                               material_icon::icon(QStringLiteral("check_circle"), 18, copiedGreen)
                                   .pixmap(18, 18));
            QFont f = font();
            f.setWeight(QFont::Bold);
            painter.setFont(f);
            painter.setPen(theme.readableOn(copiedGreen, theme.cardColor));
            painter.drawText(QRectF(8 + 18 + 4, 0, width() - 8 - 18 - 4, height()),
                             Qt::AlignVCenter | Qt::AlignLeft, copiedLabel());
        }
        // Full opacity again before the focus ring, which must not fade with the views.
        painter.setOpacity(1.0);
        paintFocus(painter, box, 10);
    }

private:
    QString copiedLabel() const { return t(QStringLiteral("unitConverter.copied"), m_lang); }

    // m_copied is the lock: until the timer clears it further clicks return at once, so one button
    // never has two timers pending.
    void copy() {
        if (m_copied) {
            return;
        }
        SystemClipboard().setText(m_copyText);
        setCopied(true);
        QPointer<CopyButton> self(this);
        // With the button as context object the timer's callback is dropped if recalculate()
        // deletes the tile before the time is up.
        QTimer::singleShot(UnitConverterScreen::copiedMs, this, [self] {
            if (self) {
                self->setCopied(false);
            }
        });
    }

    // The state changes at once, for clicks, tooltip, screen readers and size; only the painted
    // look follows gradually through m_fade.
    void setCopied(bool copied) {
        m_copied = copied;
        kit::setToolTip(this,
                        copied ? copiedLabel() : t(QStringLiteral("unitConverter.copy"), m_lang));
        setAccessibleDescription(copied ? copiedLabel() : QString());
        // sizeHint() depends on m_copied. Without this call the layout would keep the old width
        // and "Copied" would not fit.
        updateGeometry();
        auto* animation = new QVariantAnimation(this);
        animation->setDuration(200);
        // Starts from the present m_fade and not from a fixed 0 or 1, so the look cannot jump.
        animation->setStartValue(m_fade);
        animation->setEndValue(copied ? 1.0 : 0.0);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_fade = v.toDouble();
            update();
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // Set once and not changed afterwards: a new value brings a new tile with a new button.
    QString m_copyText;
    QString m_lang;
    bool m_copied = false;
    double m_fade = 0.0;
};

// A row of the substance picker: the name over its unit labels; the selected substance bold in
// the accent colour with a check mark.
class SubstanceRow : public TapButton {
public:
    SubstanceRow(const SubstanceDef& substance, const QString& lang, bool selected,
                 QWidget* parent = nullptr)
        : TapButton(parent), m_selected(selected) {
        setObjectName(QStringLiteral("substanceRow_") + substance.id);
        setAccessibleName(substance.name(lang));
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        const AppTheme& theme = AppTheme::of(this);
        auto* name = makeTextLabel(
            substance.name(lang),
            TextStyle{AppTheme::mediumBodySize, selected ? QFont::Bold : QFont::Medium,
                      selected ? theme.readableOn(converterAccent, theme.surface)
                               : theme.onSurface},
            TextLabel::Wrap::wrapWords, this);
        name->setObjectName(QStringLiteral("substanceName"));
        auto* units = makeTextLabel(
            substance.unitLabelsLine(),
            TextStyle{AppTheme::smallBodySize, QFont::Normal, fadedOn(theme, 0.55, theme.surface)},
            TextLabel::Wrap::wrapAnywhere, this);
        texts->addWidget(name);
        texts->addWidget(units);
        row->addLayout(texts, 1);
        if (selected) {
            row->addWidget(
                material_icon::makeLabel(QStringLiteral("check"), 20, converterAccent, this));
        }
        // Runs after the last label is in place, so name, units and check mark all let the mouse
        // through to the row, which is the actual button.
        for (QWidget* child : findChildren<QWidget*>()) {
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(4, 1, -4, -1);
        if (isHovered() || isDown() || m_selected) {
            QPainterPath path;
            path.addRoundedRect(box, 10, 10);
            // Selection goes before hover: a selected row keeps its accent tint under the mouse.
            painter.fillPath(path, m_selected ? AppTheme::withOpacity(converterAccent, 0.08)
                                              : AppTheme::withOpacity(theme.onSurface, 0.05));
        }
        paintFocus(painter, box, 10);
    }

private:
    bool m_selected;
};

// The picker's sheet: rounded top corners, at most 60 % of the window's height, a drag handle,
// the title and the substances of the category. Escape or a click beside it closes it.
class SubstanceSheet : public BottomSheet {
public:
    SubstanceSheet(const QList<SubstanceDef>& substances, const QString& selectedId,
                   const QString& lang, QWidget* anchor)
        : BottomSheet(anchor, 0.6) {
        setObjectName(QStringLiteral("substancePicker"));
        setClosesOnOutsideClick(true);
        auto* column = new QVBoxLayout(this);
        // The top margin keeps the strip of the drag handle free of content.
        column->setContentsMargins(0, handleRoom, 0, 12);
        column->setSpacing(0);
        const AppTheme& theme = AppTheme::of(this);
        auto* title = makeTextLabel(t(QStringLiteral("unitConverter.selectSubstance"), lang),
                                    TextStyle{16, QFont::Bold, theme.onSurface},
                                    TextLabel::Wrap::wrapWords, this);
        title->setObjectName(QStringLiteral("pickerTitle"));
        // The label draws over its whole box: the title's inset comes from a layout.
        auto* titleRow = new QHBoxLayout();
        titleRow->setContentsMargins(20, 0, 20, 8);
        titleRow->addWidget(title);
        column->addLayout(titleRow);
        auto* scroll = new TransparentScrollArea(this);
        auto* list = new QWidget(scroll);
        list->setAutoFillBackground(false);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(4, 0, 4, 0);
        rows->setSpacing(0);
        for (const SubstanceDef& substance : substances) {
            auto* row = new SubstanceRow(substance, lang, substance.id == selectedId, list);
            // Copied because the click comes long after this loop, when the caller's list may be
            // gone; in showSubstancePicker() that list is a local variable.
            const QString id = substance.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] {
                // Must be set before accept(): the screen reads chosen() while it handles the
                // accepted signal.
                m_chosen = id;
                accept();
            });
            rows->addWidget(row);
        }
        // Keeps the rows together at the top when the list is shorter than the visible area.
        rows->addStretch(1);
        scroll->setWidget(list);
        column->addWidget(scroll, 1);

        setScrollContent(list);
        setAccessibleName(title->text());
    }

    // Empty until a row is clicked, which is how a sheet that was merely closed is told from one
    // with a choice.
    QString chosen() const { return m_chosen; }

private:
    QString m_chosen;
};

} // namespace

// Starts with the first substance of the preset category and that substance's default unit. The
// ids have to be set before refill(), since fill() reads them. constFirst() needs a list with at
// least one entry, so the category preset in m_categoryId must exist and have a substance.
UnitConverterScreen::UnitConverterScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("unitConverterScreen"));
    // A reference into the category's table, which lives as long as the program.
    const SubstanceDef& first =
        unit_conversion_data::substancesForCategory(m_categoryId).constFirst();
    m_substanceId = first.id;
    m_unitId = first.defaultUnit;
    refill();
}

// Looks the substance up by id on each call, so only the id has to be kept. An unknown id yields
// the first substance of the whole table, so callers need no null check, but the table must not be
// empty. The result is a reference into that table, not a copy, and the table has to outlive its
// use.
const SubstanceDef& UnitConverterScreen::substance() const {
    for (const SubstanceDef& s : unit_conversion_data::allSubstances()) {
        if (s.id == m_substanceId) {
            return s;
        }
    }
    return unit_conversion_data::allSubstances().first();
}

// An unknown or empty category changes nothing. Otherwise substance and unit move along with the
// category, because the old unit may not exist for the new substance. m_text is kept, so the
// number already typed is converted again under the new choice.
void UnitConverterScreen::selectCategory(const QString& categoryId) {
    const QList<SubstanceDef>& substances = unit_conversion_data::substancesForCategory(categoryId);
    if (substances.isEmpty()) {
        return;
    }
    m_categoryId = categoryId;
    m_substanceId = substances.first().id;
    m_unitId = substances.first().defaultUnit;
    refill();
}

// Searches the substances of all categories but leaves m_categoryId as it is; the picker offers
// only those of the current category. The unit goes back to the new substance's default, and an
// unknown id changes nothing.
void UnitConverterScreen::selectSubstance(const QString& substanceId) {
    for (const SubstanceDef& s : unit_conversion_data::allSubstances()) {
        if (s.id == substanceId) {
            m_substanceId = s.id;
            m_unitId = s.defaultUnit;
            refill();
            return;
        }
    }
}

// Ignores a unit the current substance does not have. There is no refill here: only the tiles are
// rebuilt, so the input field keeps its cursor and focus.
void UnitConverterScreen::selectUnit(const QString& unitId) {
    if (!substance().unitLabel(unitId)) {
        return;
    }
    m_unitId = unitId;
    if (m_unitMenu) {
        const int index = m_unitMenu->findData(unitId);
        if (index >= 0 && index != m_unitMenu->currentIndex()) {
            // Reached only when the unit was set by something other than the menu; after a choice
            // in the menu the index already matches. The signals are blocked so that this
            // correction is not heard as a new choice.
            const QSignalBlocker blocker(m_unitMenu);
            m_unitMenu->setCurrentIndex(index);
        }
    }
    recalculate();
}

// open() returns at once and does not wait for the user, so the choice arrives later through the
// accepted signal. The substances are copied into a local list, which the sheet needs only while
// it is being built.
void UnitConverterScreen::showSubstancePicker() {
    const QList<SubstanceDef> substances =
        unit_conversion_data::substancesForCategory(m_categoryId);
    auto* sheet = new SubstanceSheet(substances, m_substanceId, lang(), this);
    // Each opening makes a new sheet, and this frees it on accept as well as on close. Qt defers
    // the deletion to the event loop, so the sheet is still alive when the accepted handler asks
    // it for chosen().
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // A click does not focus the card; the focus still comes back to it.
    if (auto* opener = findChild<QWidget*>(QStringLiteral("substanceCard"))) {
        sheet->setReturnFocus(opener);
    }
    QPointer<UnitConverterScreen> self(this);
    connect(sheet, &QDialog::accepted, this, [self, sheet] {
        if (self && !sheet->chosen().isEmpty()) {
            self->selectSubstance(sheet->chosen());
        }
    });
    sheet->open();
}

// Builds a new body and points m_field, m_unitMenu, m_results and m_resultsLayout at its widgets.
// The ids and m_text carry the user's input over from the old body. The category bar is placed
// outside the scroll area, so it stays in view while the page moves.
void UnitConverterScreen::fill() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    setAppBar(makeAppBar(t(QStringLiteral("unitConverter.title"), language)));

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("unitConverterBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PageMaxWidth(makeCategoryBar()));
    column->addWidget(new Divider);

    auto* scroll = new TransparentScrollArea(body);
    scroll->setObjectName(QStringLiteral("unitConverterScroll"));
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(16, 16, 16, 24);
    pageColumn->setSpacing(14);
    pageColumn->addWidget(makeSubstanceCard());
    pageColumn->addWidget(makeInputRow());

    auto* heading = new QWidget(page);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 6, 0, 0);
    headingRow->setSpacing(10);
    headingRow->addWidget(new Divider(heading), 1);
    auto* resultsLabel = makeTextLabel(
        t(QStringLiteral("unitConverter.results"), language),
        TextStyle{AppTheme::smallBodySize, QFont::Bold, fadedOn(theme, 0.55, theme.pageBackground)},
        TextLabel::Wrap::elide, heading);
    resultsLabel->setObjectName(QStringLiteral("resultsHeading"));
    resultsLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // An eliding label may be squeezed by the two stretching dividers, so it gets a minimum from
    // its own text at the size it is drawn in: a text measured at 70 px gives 78.
    resultsLabel->setMinimumWidth(
        QFontMetrics(AppTheme::fontWithPixelSize(resultsLabel->font(), AppTheme::smallBodySize))
            .horizontalAdvance(resultsLabel->text()) +
        8);
    headingRow->addWidget(resultsLabel);
    headingRow->addWidget(new Divider(heading), 1);
    pageColumn->addWidget(heading);

    // Only the empty container is made here; recalculate() fills it and clears it again on each
    // later change.
    m_results = new QWidget(page);
    m_results->setObjectName(QStringLiteral("results"));
    m_resultsLayout = new QVBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(10);
    pageColumn->addWidget(m_results);
    pageColumn->addStretch(1);
    scroll->setWidget(new PageMaxWidth(page, nullptr, contentMaxWidth));
    column->addWidget(scroll, 1);
    setBody(body);
    // Nothing has been calculated for this body so far, as the field got its text before its
    // signal was connected. This call makes the first tiles or the hint.
    recalculate();
}

QWidget* UnitConverterScreen::makeCategoryBar() {
    const QString language = lang();
    const QList<unit_conversion_data::Category>& categories = unit_conversion_data::categories();
    QPointer<UnitConverterScreen> self(this);
    const QString selected = m_categoryId;
    const QString shownBefore = m_shownCategoryId.isEmpty() ? selected : m_shownCategoryId;
    // Overwritten only after the old value was read. On the first fill both ids are the same and
    // no chip moves; going from one category to another, the old chip fades out and the new one
    // fills; a refill for another reason finds both ids equal again.
    m_shownCategoryId = selected;
    // The row is given functions that build a chip or a gap by index. The chip builder holds its
    // data by value, so it stays usable after this method has returned.
    auto* bar = new ChipScrollRow(
        int(categories.size()),
        [categories, language, selected, shownBefore, self](int index) -> QWidget* {
            const unit_conversion_data::Category& category = categories.at(index);
            auto* chip = new CategoryChip(
                category.id, category.icon,
                i18n::t(QStringLiteral("unitConverter.categories.") + category.id, language),
                category.id == selected, category.id == shownBefore);
            // A copy of its own for the click handler, which must not depend on the builder's list
            // still being there.
            const QString id = category.id;
            QObject::connect(chip, &QAbstractButton::clicked, chip, [self, id] {
                // Also the chip already selected: that resets substance and unit.
                if (self) {
                    self->selectCategory(id);
                }
            });
            return chip;
        },
        [](int) -> QWidget* {
            auto* gap = new QWidget;
            gap->setFixedWidth(8);
            return gap;
        },
        QMargins(16, 8, 16, 8), categoryBarHeight);
    bar->setObjectName(QStringLiteral("categoryBar"));
    return bar;
}

// The card works like a closed drop-down: it shows the current substance, and a click opens the
// picker. Its texts are never updated in place, because a change of substance goes through
// refill() and builds a new card.
QWidget* UnitConverterScreen::makeSubstanceCard() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    const SubstanceDef& current = substance();
    auto* card =
        new ClickableCard([](const AppTheme& t) { return CardLook::surface(t).withRadius(14); });
    card->setObjectName(QStringLiteral("substanceCard"));
    card->setAccessibleName(current.name(language));
    card->setCursor(Qt::PointingHandCursor);
    auto* rowWidget = new QWidget(card);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    row->addWidget(
        new IconTile(QStringLiteral("science"), converterAccent, IconTileLook{}, rowWidget));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* name = makeTextLabel(current.name(language), TextStyle{16, QFont::Bold, theme.onSurface},
                               TextLabel::Wrap::wrapWords, rowWidget);
    name->setObjectName(QStringLiteral("substanceName"));
    auto* units = makeTextLabel(
        current.unitLabelsLine(),
        TextStyle{AppTheme::smallBodySize, QFont::Normal, fadedOn(theme, 0.55, theme.cardColor)},
        TextLabel::Wrap::wrapAnywhere, rowWidget);
    units->setObjectName(QStringLiteral("substanceUnits"));
    texts->addWidget(name);
    texts->addWidget(units);
    row->addLayout(texts, 1);
    row->addWidget(material_icon::makeLabel(
        QStringLiteral("expand_more"), 24, AppTheme::withOpacity(theme.onSurface, 0.5), rowWidget));
    card->column()->addWidget(rowWidget);
    connect(card, &QAbstractButton::clicked, this, [this] { showSubstancePicker(); });
    return card;
}

// Places the field and the unit menu side by side, with a message line below that stays hidden
// until the guard marks a refused entry.
QWidget* UnitConverterScreen::makeInputRow() {
    const QString language = lang();
    const AppTheme& theme = this->theme();
    auto* rowWidget = new QWidget;
    rowWidget->setObjectName(QStringLiteral("inputRow"));
    auto* column = new QVBoxLayout(rowWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    column->addLayout(row);

    m_field = new QLineEdit(rowWidget);
    m_field->setObjectName(QStringLiteral("valueField"));
    m_field->setPlaceholderText(t(QStringLiteral("unitConverter.enterValue"), language));
    m_field->setAccessibleName(m_field->placeholderText());
    m_field->setClearButtonEnabled(true);
    m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->setMinimumWidth(60);
    m_field->setFixedHeight(58);
    m_field->setFont(AppTheme::fontWithPixelSize(m_field->font(), 22));
    // Brings the typed text back after a refill. It must come before textChanged is connected
    // below: at this point fill() has not made the new results area, so a recalculation would work
    // on the wrong one or none.
    m_field->setText(m_text);
    // Digits, "." and "," only: no sign, no exponent; a paste holding anything else is refused
    // whole and marked for a moment.
    auto* guard = new NumberInputGuard(m_field, number_input::Characters::decimal, 24);
    auto* mark = makeTextLabel(NumberInputGuard::unreadableText(language),
                               TextStyle{AppTheme::smallBodySize, QFont::Medium, theme.error},
                               TextLabel::Wrap::wrapWords, rowWidget);
    mark->setObjectName(QStringLiteral("valueFieldMark"));
    mark->hide();
    column->addWidget(mark);
    connect(guard, &NumberInputGuard::markChanged, mark, [field = m_field, guard, mark, language] {
        if (guard->isMarked()) {
            // The text is set only while the mark is on; when it goes off, the label is just
            // hidden.
            mark->setText(guard->markText(language));
        }
        mark->setVisible(guard->isMarked());
        // Qt does not apply style sheet rules again when a dynamic property changes. Unpolishing
        // and polishing the field makes a rule on inputWarning take effect or end.
        field->setProperty("inputWarning", guard->isMarked());
        field->style()->unpolish(field);
        field->style()->polish(field);
        field->setAccessibleDescription(guard->isMarked() ? mark->text() : QString());
    });
    // m_text is the lasting copy, since the field is replaced at each refill. It has to be stored
    // first, because recalculate() reads m_text and not the field.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_text = text;
        recalculate();
    });
    row->addWidget(m_field, 3);

    m_unitMenu = new SelectBox(rowWidget);
    m_unitMenu->setObjectName(QStringLiteral("unitMenu"));
    m_unitMenu->setFixedHeight(58);
    // The hinted width comes from a minimum of six characters and not from the longest entry, so
    // one long unit name does not set the width of the row.
    m_unitMenu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_unitMenu->setMinimumContentsLength(6);
    // The label is what the user sees, while the id travels as item data; both findData() and the
    // handler below work with the id.
    for (const UnitDef& unit : substance().units) {
        m_unitMenu->addItem(unit.label, unit.id);
    }
    // The chosen unit reads whole at every width: the value field gives up the room first.
    m_unitMenu->setKeepsEntriesWhole(true);
    // findData() returns -1 for an id that is not in the list; max() turns that into 0, so the
    // first unit is shown and the menu is not left blank.
    m_unitMenu->setCurrentIndex(std::max(0, m_unitMenu->findData(m_unitId)));
    m_unitMenu->setAccessibleName(m_unitMenu->currentText());
    // `activated` is sent only when the user picks an entry, not by setCurrentIndex(), so setting
    // the index from code does not come back here.
    connect(m_unitMenu, &QComboBox::activated, this, [this](int index) {
        if (m_unitMenu) {
            m_unitMenu->setAccessibleName(m_unitMenu->itemText(index));
            selectUnit(m_unitMenu->itemData(index).toString());
        }
    });
    row->addWidget(m_unitMenu, 1);
    return rowWidget;
}

// Rebuilds all tiles from the substance, m_unitId and m_text; it runs at the end of fill(), on
// each change of the text and from selectUnit(). It does nothing while there is no results area.
void UnitConverterScreen::recalculate() {
    if (!m_results) {
        return;
    }
    const QString language = lang();
    const AppTheme& theme = this->theme();
    // Empty the tiles of the last value; a copy state ends with its tile.
    kit::clearLayout(m_resultsLayout);
    const std::optional<ConversionResults> results =
        unit_converter_text::recalculate(substance(), m_unitId, m_text);
    // No result and an empty list are treated alike: the hint takes the place of the tiles.
    if (!results || results->isEmpty()) {
        auto* empty = new EmptyState(QStringLiteral("swap_horiz"), converterAccent,
                                     t(QStringLiteral("unitConverter.tapHint"), language),
                                     {.spacing = 14}, m_results);
        empty->setObjectName(QStringLiteral("emptyState"));
        empty->messageLabel()->setObjectName(QStringLiteral("tapHint"));
        m_resultsLayout->addWidget(empty);
        return;
    }
    int index = 0;
    for (const ConversionResult& result : *results) {
        // Inside this lambda `t` is the theme and hides the helper t() for texts. The accent is a
        // constant of the namespace and needs no capture.
        auto* tile = new Card([](const AppTheme& t) {
            return CardLook::surface(t).withRadius(14).withLeftBar(converterAccent, 4);
        });
        tile->setParent(m_results);
        // The names count up in the order of the results: resultTile_0, resultTile_1 and so on,
        // starting over with each recalculation.
        tile->setObjectName(QStringLiteral("resultTile_%1").arg(index++));
        auto* rowWidget = new QWidget(tile);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(18, 10, 8, 10);
        row->setSpacing(8);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* unit = makeTextLabel(result.label,
                                   TextStyle{AppTheme::smallBodySize, QFont::Bold,
                                             theme.readableOn(converterAccent, theme.cardColor)},
                                   TextLabel::Wrap::wrapAnywhere, rowWidget);
        unit->setObjectName(QStringLiteral("resultUnit"));
        auto* value = makeTextLabel(unit_converter_text::formatValue(result.value),
                                    TextStyle{24, QFont::Bold, theme.onSurface},
                                    TextLabel::Wrap::wrapAnywhere, rowWidget);
        value->setObjectName(QStringLiteral("resultValue"));
        texts->addWidget(unit);
        texts->addWidget(value);
        row->addLayout(texts, 1);
        // The text to copy is made from the same result as the value shown beside it and is fixed
        // from then on. The two cannot drift apart, because a new input replaces the whole tile.
        row->addWidget(new CopyButton(unit_converter_text::copyText(result), language, rowWidget),
                       0, Qt::AlignVCenter);
        tile->column()->addWidget(rowWidget);
        m_resultsLayout->addWidget(tile);
    }
}
