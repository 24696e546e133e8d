/*
 * Builds a column of input controls from a list of calculator fields and keeps it in step with a
 * map of values. Data goes round in a circle: a control reports an edit, the form puts it into a
 * copy of m_values and hands the copy to the callback, and the controls follow when the owner
 * calls setValues(). The controls derive from Control, whose showValue(), relabel() and
 * applyColors() take in new values, a new language and a new palette. Number fields also keep a
 * warning, which warnings() gathers. The static helpers turn field keys, limits and options into
 * shown text.
 */
#include "ui/widgets/calc_form.h"

#include "ui/kit/painters.h"

#include "core/data/l10n/i18n.h"
#include "core/text/date_text.h"
#include "core/text/number_text.h"
#include "core/text/texts.h"
#include "ui/kit/action_button.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/number_input_guard.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/select_box.h"
#include "ui/kit/tap_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/text_lines.h"
#include "ui/kit/toggle_switch.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int controlGap = 12;
constexpr int selectPopupMaxHeight = 360;
constexpr int selectChosenLines = 2;
constexpr int checkboxAnimationMs = 200;
constexpr int prefixSlotWidth = 40;

// The locale whose month and day names a calendar shows for an interface language.
QLocale calendarLocale(const QString& lang) {
    if (lang == QLatin1String("tr")) {
        return QLocale(QLocale::Turkish, QLocale::Turkey);
    }
    if (lang == QLatin1String("de")) {
        return QLocale(QLocale::German, QLocale::Germany);
    }
    // Any other language code, an empty one included, gets US English names.
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The theme the application palette currently shows.
const AppTheme& themeOf(const QWidget* widget) {
    // Lightness runs from 0 to 255, and a window colour in the lower half counts as dark: a grey
    // of 18, 18, 18 has lightness 18 and selects the dark theme.
    return AppTheme::forMode(widget->palette().color(QPalette::Window).lightness() < 128);
}

// Changes one role in a copy of the label's palette and sets the copy back. From then on the label
// keeps this colour when the application palette changes, so applyColors() has to set it again.
void setLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QFont fontOf(int pixelSize, QFont::Weight weight) {
    QFont font = AppTheme::baseFont();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Lets applyColors() treat both kinds of label alike.
void setLabelColor(TextLabel* label, const QColor& color) {
    label->setColor(color);
}

// A label of a control: small semi-bold text over the control, wrapped at words (a word wider
// than the line is cut with "…", never split).
TextLabel* makeFieldLabel(QWidget* parent) {
    auto* label = new TextLabel(QString(), parent);
    label->setFont(fontOf(13, QFont::DemiBold));
    return label;
}

} // namespace

// One input control of the form.
class CalcForm::Control : public QWidget {
public:
    // Calls none of the virtual methods, since a call from here would not reach the derived class.
    // Each derived constructor creates its widgets first and then calls relabel() and
    // applyColors() itself.
    Control(CalcForm* form, const CalculatorField& field)
        : QWidget(form), m_form(form), m_field(field) {}

    const CalculatorField& field() const { return m_field; }
    // Must show the value without reporting it: setValues() calls this, and a report from here
    // would run back into the owner's callback. The controls therefore listen to signals that come
    // from the user's actions, such as textEdited, activated and clicked.
    virtual void showValue(const CalcValue& value) = 0;
    // Reads the language from the form at the time of the call, so the form changes m_lang before
    // it calls this.
    virtual void relabel() = 0;
    // The field's mark, or the empty text.
    virtual QString warning() const { return {}; }
    QString shownLabel() const { return label(); }

protected:
    // Colours that do not follow the palette by themselves.
    virtual void applyColors() {}
    void changeEvent(QEvent* event) override {
        // applyColors() changes the palettes of child labels and not that of the control, so it
        // does not bring this event back to the control.
        if (event->type() == QEvent::PaletteChange) {
            applyColors();
        }
        QWidget::changeEvent(event);
    }
    QString label() const {
        return i18n::plainText(i18n::fieldLabel(m_form->m_calcId, m_field.key, m_form->m_lang));
    }
    const QString& lang() const { return m_form->m_lang; }
    const QString& calcId() const { return m_form->m_calcId; }
    // The labels of the check boxes of this field's exclusive group, in form order.
    QStringList groupLabels() const {
        // The field's own label is part of the list. An empty group would match the check boxes
        // without a group, but CheckboxField asks for the list only when its field has one.
        QStringList labels;
        for (const CalculatorField& other : m_form->m_fields) {
            if (other.type == FieldType::checkbox && other.group == m_field.group) {
                labels.append(
                    i18n::plainText(i18n::fieldLabel(m_form->m_calcId, other.key, m_form->m_lang)));
            }
        }
        return labels;
    }
    // The control's one way to announce an edit. The resulting value comes back through
    // showValue() if the owner accepts it.
    void report(const CalcValue& value) { m_form->report(m_field.key, value); }
    void reportCheckbox(bool on) { m_form->reportCheckbox(m_field, on); }

    // Stands the field's label (m_label) over the control in one column.
    void stackUnderLabel(QWidget* control, int spacing = 4) {
        // Creates both the layout and m_label, so a derived constructor has to call it once,
        // before relabel(), applyColors() or any use of layout().
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(spacing);
        m_label = makeFieldLabel(this);
        column->addWidget(m_label);
        column->addWidget(control);
    }

    CalcForm* m_form;
    // A copy, so the field stays valid whatever happens to the list it came from.
    CalculatorField m_field;
    TextLabel* m_label = nullptr;
};

namespace {

// A one-line decimal text field.
class NumberField : public CalcForm::Control {
public:
    // The order matters: relabel() at the end ends in updateWarning() and placeAdornments(), which
    // use the guard, the warning label and the unit label without null checks.
    NumberField(CalcForm* form, const CalculatorField& field, const CalcValue& value)
        : Control(form, field) {
        m_edit = new QLineEdit(this);
        stackUnderLabel(m_edit);
        m_edit->setObjectName(QStringLiteral("calcNumberField"));
        m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        m_edit->setText(CalcForm::numberText(value).left(CalcForm::numberMaxLength));
        m_guard = new NumberInputGuard(m_edit, number_input::Characters::decimal,
                                       CalcForm::numberMaxLength);
        QObject::connect(m_guard, &NumberInputGuard::markChanged, this,
                         [this] { updateWarning(); });
        m_warning = new TextLabel(QString(), this);
        m_warning->setObjectName(QStringLiteral("calcFieldWarning"));
        m_warning->setFont(fontOf(12, QFont::Medium));
        // Hidden, the label takes no room in the column, so the form grows by a line only while
        // there is a warning.
        m_warning->hide();
        layout()->addWidget(m_warning);
        m_edit->setPlaceholderText(CalcForm::numberHint(field));

        const QString icon = CalcForm::prefixIcon(field.key);
        if (!icon.isEmpty()) {
            // A child of the line edit, so that it lies over the edit's own area;
            // placeAdornments() keeps the typed text clear of it.
            m_icon = new QLabel(m_edit);
            m_icon->setObjectName(QStringLiteral("calcNumberIcon"));
            // The name is kept because the pixmap has its colour baked in: applyColors() draws it
            // anew from the name for another theme.
            m_icon->setProperty("iconName", icon);
            m_icon->setAlignment(Qt::AlignCenter);
        }
        m_unit = new QLabel(m_edit);
        m_unit->setObjectName(QStringLiteral("calcNumberUnit"));
        m_unit->setTextFormat(Qt::PlainText);
        m_unit->setFont(fontOf(13, QFont::Medium));
        m_unit->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
        m_edit->installEventFilter(this);

        // textEdited fires for the user's edits and not for setText(), so showValue() can replace
        // the text without causing a report.
        QObject::connect(m_edit, &QLineEdit::textEdited, this,
                         [this](const QString& text) { onEdited(text); });
        relabel();
        applyColors();
    }

    void showValue(const CalcValue& value) override {
        // The user's own typing stays as typed while it already reads as the value.
        if (CalcForm::readNumberText(m_edit->text()) == value ||
            (value.isAbsent() && m_edit->text().isEmpty())) {
            updateWarning();
            return;
        }
        m_edit->setText(CalcForm::numberText(value).left(CalcForm::numberMaxLength));
        updateWarning();
    }

    void relabel() override {
        m_label->setText(label());
        m_unit->setText(CalcForm::unitSuffix(m_field.key, lang()));
        m_edit->setAccessibleName(m_label->text());
        // The unit may be wider or narrower in the new language, so the text margin is worked out
        // again.
        placeAdornments();
        updateWarning();
    }

    QString warning() const override { return m_warningText; }

protected:
    void applyColors() override {
        const AppTheme& theme = themeOf(this);
        setLabelColor(m_label, theme.onSurface);
        setLabelColor(m_unit, theme.smallBodyText);
        setLabelColor(m_warning, theme.error);
        // Null when prefixIcon() has no icon for the field's key.
        if (m_icon) {
            m_icon->setPixmap(material_icon::icon(m_icon->property("iconName").toString(), 20,
                                                  AppTheme::withOpacity(theme.primary, 0.6))
                                  .pixmap(20, 20));
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The unit stands at the right edge and both adornments take the edit's height, so they
        // are placed again whenever the edit changes size. The event itself still goes on to the
        // edit.
        if (watched == m_edit && event->type() == QEvent::Resize) {
            placeAdornments();
        }
        return Control::eventFilter(watched, event);
    }

private:
    // The guard lets through only what the field takes.
    void onEdited(const QString& text) {
        // The warning is brought up to date before the report, so an owner that asks for
        // warnings() inside its callback gets the one that belongs to this text.
        updateWarning();
        report(CalcForm::readNumberText(text));
    }

    // Marks the field while its value lies outside the stated range or its text does not
    // read, and for a moment after a paste it refused; the result is still computed from it.
    void updateWarning() {
        const QString text = m_edit->text();
        const CalcValue value = CalcForm::readNumberText(text);
        QString warning;
        // The first match wins: the guard's mark, then unreadable text, then the range. Empty text
        // skips the second case and reads as none, for which rangeWarning() returns nothing, so an
        // empty field carries no range or reading warning.
        if (m_guard->isMarked()) {
            warning = m_guard->markText(lang());
        } else if (!text.isEmpty() && value.isNone()) {
            warning = CalcForm::unreadableWarning(lang());
        } else {
            warning = CalcForm::rangeWarning(m_field, value, lang());
        }
        // Most keystrokes leave the warning as it was; stopping here spares the restyling and
        // keeps warningsChanged() for real changes.
        if (warning == m_warningText) {
            return;
        }
        m_warningText = warning;
        m_warning->setText(warning);
        m_warning->setVisible(!warning.isEmpty());
        m_edit->setProperty("inputWarning", !warning.isEmpty());
        // A style sheet rule that depends on a property is not evaluated again when the property
        // changes, so the style is taken off and put on again.
        m_edit->style()->unpolish(m_edit);
        m_edit->style()->polish(m_edit);
        m_edit->setAccessibleDescription(warning);
        Q_EMIT m_form->warningsChanged();
    }

    // For an edit 200 pixels wide and a unit text of 18, the unit label is 18 + 4 = 22 wide,
    // starts at 200 - 22 - 12 = 166 and ends 12 pixels before the edge, and the right text margin
    // is 22 + 4 = 26. With an icon the left margin is 40 - 4 = 36; without icon or unit the margin
    // on that side is 0.
    void placeAdornments() {
        const int height = m_edit->height();
        int left = 0;
        if (m_icon) {
            m_icon->setGeometry(4, 0, prefixSlotWidth, height);
            left = prefixSlotWidth - 4;
        }
        int right = 0;
        if (!m_unit->text().isEmpty()) {
            const int width = m_unit->fontMetrics().horizontalAdvance(m_unit->text()) + 4;
            m_unit->setGeometry(m_edit->width() - width - 12, 0, width, height);
            m_unit->show();
            right = width + 4;
        } else {
            m_unit->hide();
        }
        m_edit->setTextMargins(left, 0, right, 0);
    }

    QLineEdit* m_edit = nullptr;
    NumberInputGuard* m_guard = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_unit = nullptr;
    TextLabel* m_warning = nullptr;
    // The warning now shown; empty means the field is not marked.
    QString m_warningText;
};

// A drop-down list whose closed box shows the chosen entry on up to two lines.
class WrappingComboBox : public SelectBox {
public:
    explicit WrappingComboBox(QWidget* parent) : SelectBox(parent) {
        // The width follows a minimum of 8 characters and not the longest entry, so a long option
        // does not widen the form; it wraps or is cut in the closed box instead.
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setMaxPopupHeight(selectPopupMaxHeight);
    }

    QSize sizeHint() const override {
        QSize size = QComboBox::sizeHint();
        // Room for two text lines: with a line spacing of 17 the box is at least 2 * 17 + 22 = 56
        // pixels high, even if the chosen entry needs one line.
        size.setHeight(std::max(size.height(), 2 * fontMetrics().lineSpacing() + 22));
        return size;
    }
    QSize minimumSizeHint() const override {
        QSize size = QComboBox::minimumSizeHint();
        // The same height as the hint, so that a layout short of space does not squeeze out the
        // second line.
        size.setHeight(sizeHint().height());
        return size;
    }

    bool cutsShownText() const override {
        // The lines break at blanks and after marks such as "/": what they show, blanks aside,
        // is the whole text unless the last one is cut.
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // The comparison drops blanks on both sides because breaking a line swallows the blank at
        // the break. "one two" shown as "one" and "two" gives "onetwo" twice and is not cut; an
        // ellipsis in the last line makes the sides differ.
        return shownLines(shownText(), shownTextArea()).join(QString()).remove(blanks) !=
               QString(shownText()).remove(blanks);
    }

protected:
    // Draws the same lines that cutsShownText() examines, joined by line breaks so that drawText()
    // does no wrapping of its own.
    void paintShownText(QPainter& painter, const QRect& area, const QString& text) const override {
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         shownLines(text, area).join(QLatin1Char('\n')));
    }

private:
    QStringList shownLines(const QString& text, const QRect& area) const {
        return text_lines::elided(text, font(), area.width(), selectChosenLines);
    }
};

class SelectField : public CalcForm::Control {
public:
    // An entry's index in the box is its index in m_field.options, and both directions rely on
    // that. relabel() has to come before showValue(), because it fills the list from which
    // showValue() selects.
    SelectField(CalcForm* form, const CalculatorField& field, const CalcValue& value)
        : Control(form, field) {
        m_combo = new WrappingComboBox(this);
        stackUnderLabel(m_combo);
        m_combo->setObjectName(QStringLiteral("calcSelectField"));
        // activated fires when the user picks an entry and not when setCurrentIndex() is called,
        // so showing a value does not report it.
        QObject::connect(m_combo, &QComboBox::activated, this, [this](int index) {
            if (index >= 0 && index < m_field.options.size()) {
                report(m_field.options.at(index));
            }
        });
        relabel();
        showValue(value);
        applyColors();
    }

    void showValue(const CalcValue& value) override {
        // A value that is not among the options gives index -1, which leaves nothing chosen and
        // lets the placeholder show.
        m_combo->setCurrentIndex(int(m_field.options.indexOf(value)));
    }

    void relabel() override {
        m_label->setText(label());
        m_combo->setAccessibleName(m_label->text());
        m_combo->setPlaceholderText(SelectBox::defaultPrompt(lang()));
        // clear() loses the selection, so the index is remembered and set again after refilling;
        // the options and their order do not change. Signals are blocked meanwhile, so listeners
        // do not see the selection jump. On the first call the index is -1 and nothing is chosen.
        const int current = m_combo->currentIndex();
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        for (const CalcValue& option : m_field.options) {
            m_combo->addItem(CalcForm::optionLabel(calcId(), m_field.key, option, lang()));
        }
        m_combo->setCurrentIndex(current);
    }

protected:
    void applyColors() override { setLabelColor(m_label, themeOf(this).onSurface); }

private:
    QComboBox* m_combo = nullptr;
};

// One chip of a three-way field.
class OptionChip : public TapButton {
public:
    explicit OptionChip(QWidget* parent) : TapButton(parent) {
        setFont(fontOf(13, QFont::Medium));
        // A fixed size lets the flow layout place chips at their natural width and move them to
        // the next row when the line is full.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The chip keeps its own flag and is not a checkable button: a click alone does not change its
    // look, the value that comes back does.
    void setChosen(bool chosen) {
        m_chosen = chosen;
        setAccessibleDescription(chosen ? QStringLiteral("selected") : QString());
        update();
    }
    bool chosen() const { return m_chosen; }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // Adds 14 pixels on either side and 8 above and below: a text of 40 x 16 gives a chip of
        // 68 x 32.
        return {metrics.horizontalAdvance(text()) + 28, metrics.height() + 16};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = themeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset is half of the thicker 1.5 pixel pen, so the border of a chosen chip is not
        // clipped at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        const QColor fill = m_chosen ? AppTheme::withOpacity(theme.primary, 0.12) : theme.surface;
        const QColor border = m_chosen ? theme.primary : theme.inputBorder;
        painter.setPen(QPen(border, m_chosen ? 1.5 : 1.0));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 8, 8);
        painter.setPen(m_chosen ? theme.primary : theme.onSurface);
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintFocus(painter, QRectF(rect()), 8);
    }

private:
    bool m_chosen = false;
};

class Select3Field : public CalcForm::Control {
public:
    Select3Field(CalcForm* form, const CalculatorField& field, const CalcValue& value)
        : Control(form, field), m_value(value) {
        auto* row = new QWidget(this);
        stackUnderLabel(row, 6);
        m_label->setFont(fontOf(12, QFont::DemiBold));
        auto* flow = new FlowLayout(row, 8);
        // Chips are appended in the order of the options; showValue() and relabel() pair the two
        // by index.
        for (qsizetype i = 0; i < field.options.size(); ++i) {
            auto* chip = new OptionChip(row);
            chip->setObjectName(QStringLiteral("calcChip"));
            flow->addWidget(chip);
            m_chips.append(chip);
            // Copied into the lambda because field is a reference to the constructor's argument,
            // which the click handler may outlive.
            const CalcValue option = field.options.at(i);
            QObject::connect(chip, &QAbstractButton::clicked, this, [this, option] {
                // A click on the chosen chip reports none, which clears the answer. m_value is
                // read at the time of the click, so it is the value last shown.
                report(m_value == option ? CalcValue::none() : option);
            });
        }
        relabel();
        showValue(value);
        applyColors();
    }

    void showValue(const CalcValue& value) override {
        m_value = value;
        for (qsizetype i = 0; i < m_chips.size(); ++i) {
            m_chips.at(i)->setChosen(m_field.options.at(i) == value);
        }
    }

    void relabel() override {
        m_label->setText(label());
        for (qsizetype i = 0; i < m_chips.size(); ++i) {
            const QString text =
                CalcForm::optionLabel(calcId(), m_field.key, m_field.options.at(i), lang());
            kit::setButtonText(m_chips.at(i), text);
            m_chips.at(i)->setAccessibleName(text);
            // sizeHint() depends on the text, so the flow layout has to be told that the width may
            // have changed.
            m_chips.at(i)->updateGeometry();
        }
    }

protected:
    void applyColors() override { setLabelColor(m_label, themeOf(this).smallBodyText); }

private:
    CalcValue m_value;
    QList<OptionChip*> m_chips;
};

// The round mark of a check-box row in an exclusive group: a ring, with a dot while on, as a
// radio button shows that only one of its group can be on. It takes the place of a compact
// switch (36 x 22), the ring in its middle, so that the labels of a form line up.
class ChoiceMark : public TapButton {
public:
    explicit ChoiceMark(QWidget* parent) : TapButton(parent) {
        setCheckable(true);
        setFixedSize(36, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centres a square in the 36 x 22 area: it starts at (36 - 22) / 2 = 7 and is 22 wide,
        // which leaves a ring 18 pixels across after the inset of 2.
        const QRectF square((width() - height()) / 2.0, 0, height(), height());
        const QRectF ring = square.adjusted(2, 2, -2, -2);
        const QColor on = theme.primary;
        painter.setPen(QPen(isChecked() ? on : AppTheme::withOpacity(theme.onSurface, 0.45), 2));
        painter.setBrush(isChecked() ? AppTheme::withOpacity(on, 0.08)
                                     : AppTheme::withOpacity(theme.onSurface, 0.06));
        painter.drawEllipse(ring);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(on);
            painter.drawEllipse(ring.center(), 5, 5);
        }
        paintFocus(painter, square, height() / 2.0);
    }
};

// The small switch of a check-box row; in an exclusive group a round mark, and a line under the
// label naming the group's boxes, of which one can be on.
class CheckboxField : public CalcForm::Control {
public:
    // The whole row acts as the control. m_switch is a ToggleSwitch or a ChoiceMark depending on
    // the group, and the rest of the class treats both as a plain QAbstractButton.
    CheckboxField(CalcForm* form, const CalculatorField& field, const CalcValue& value)
        : Control(form, field) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        if (field.group.isEmpty()) {
            auto* toggle = new ToggleSwitch(false, this);
            toggle->setCompact(true);
            m_switch = toggle;
        } else {
            m_switch = new ChoiceMark(this);
        }
        m_switch->setObjectName(QStringLiteral("calcSwitch"));
        // The row is the one Tab stop; Space and Enter on it flip the switch.
        m_switch->setFocusPolicy(Qt::NoFocus);
        row->addWidget(m_switch, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_label = new TextLabel(QString(), this);
        m_label->setFont(fontOf(14, QFont::Medium));
        m_badge = new QLabel(this);
        m_badge->setObjectName(QStringLiteral("calcPointsBadge"));
        m_badge->setTextFormat(Qt::PlainText);
        m_badge->setFont(fontOf(12, QFont::DemiBold));
        texts->addWidget(m_label);
        texts->addWidget(m_badge);
        if (!field.group.isEmpty()) {
            m_choice = new TextLabel(QString(), this);
            m_choice->setObjectName(QStringLiteral("calcChoiceHint"));
            m_choice->setFont(fontOf(12, QFont::Medium));
            texts->addWidget(m_choice);
        }
        row->addLayout(texts, 1);
        m_tick = new QLabel(this);
        m_tick->setObjectName(QStringLiteral("calcTick"));
        m_tick->setFixedSize(22, 22);
        row->addWidget(m_tick, 0, Qt::AlignVCenter);

        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(checkboxAnimationMs);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(m_animation, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant& v) {
                             // The animation changes just the background and border colours,
                             // through m_progress; switch and tick are set at once by applyOn().
                             m_progress = v.toDouble();
                             update();
                         });
        // The form's value decides what the switch shows: it goes back until the value comes.
        QObject::connect(m_switch, &QAbstractButton::clicked, this, [this] {
            // A checkable button has already flipped itself when clicked arrives, so the wish is
            // taken from m_on. The button is put back before the report: the callback may reach
            // showValue() at once, and setting it afterwards would undo the new state. A click on
            // the marked box of a group asks for off, so a group can be left with none on.
            const bool wanted = !m_on;
            m_switch->setChecked(m_on);
            reportCheckbox(wanted);
        });
        // A value that is not a boolean counts as off. m_progress is set directly, so a box that
        // starts on appears so without an animation.
        m_on = value.isBool() && value.boolValue();
        m_progress = m_on ? 1 : 0;
        relabel();
        applyOn();
        applyColors();
    }

    void showValue(const CalcValue& value) override {
        const bool on = value.isBool() && value.boolValue();
        // An unchanged state returns early, which also lets a running animation finish
        // undisturbed.
        if (on == m_on) {
            return;
        }
        m_on = on;
        applyOn();
        m_animation->stop();
        // Starts from the progress shown now, so a change in mid-animation turns back smoothly:
        // from 0.4 it runs to 0 and not from 1.
        m_animation->setStartValue(m_progress);
        m_animation->setEndValue(on ? 1.0 : 0.0);
        m_animation->start();
    }

    void relabel() override {
        m_label->setText(label());
        setAccessibleName(m_label->text());
        const QString badge = CalcForm::pointsBadge(m_field.points, lang());
        m_badge->setText(badge);
        m_badge->setVisible(!badge.isEmpty());
        if (m_choice) {
            m_choice->setText(CalcForm::choiceHint(groupLabels(), lang()));
            // The row is the one focus stop, so its name carries the group hint as well; otherwise
            // a screen reader would announce the label without the choice it belongs to.
            setAccessibleName(m_label->text() + QStringLiteral(", ") + m_choice->text());
        }
    }

    bool isOn() const { return m_on; }

protected:
    void applyColors() override {
        const AppTheme& theme = themeOf(this);
        setLabelColor(m_label, theme.onSurface);
        setLabelColor(m_badge, theme.primary);
        if (m_choice) {
            setLabelColor(m_choice, theme.mutedOn(theme.inputFill));
        }
        m_tick->setPixmap(
            material_icon::icon(QStringLiteral("check_circle"), 20, theme.primary).pixmap(20, 20));
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the row reports nothing, so dragging off cancels the click. Clicks on
        // the switch are taken by the switch itself and arrive through its own signal, not here.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            reportCheckbox(!m_on);
        }
        Control::mouseReleaseEvent(event);
    }
    // Accepting the press makes the row the receiver of the matching release. A plain QWidget
    // ignores it, and the release would then go to a parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter) {
            // Reports the wish and leaves m_on alone, as a click does; the row changes when
            // showValue() brings the new value.
            reportCheckbox(!m_on);
            return;
        }
        Control::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = themeOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor offFill = theme.inputFill;
        const QColor onFill = AppTheme::withOpacity(theme.primary, theme.isDark ? 0.14 : 0.06);
        const QColor offBorder = theme.inputBorder;
        const QColor onBorder = theme.primary;
        // m_progress runs from 0 for off to 1 for on and sets how far border and fill have moved
        // between their two colours.
        painter.setPen(QPen(AppTheme::mix(offBorder, onBorder, m_progress), 1.2));
        painter.setBrush(AppTheme::mix(offFill, onFill, m_progress));
        // The inset of 0.6 is half the pen width of 1.2, which keeps the stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 10, 10);
        if (kit::showsFocusRing(this)) {
            kit::paintFocusRing(painter, QRectF(rect()), 10, theme);
        }
    }

private:
    // Brings switch, tick and the spoken state in line with m_on. setChecked() does not emit
    // clicked, so nothing is reported.
    void applyOn() {
        m_switch->setChecked(m_on);
        m_tick->setVisible(m_on);
        setAccessibleDescription(m_on ? QStringLiteral("on") : QStringLiteral("off"));
    }

    QAbstractButton* m_switch = nullptr;
    QLabel* m_badge = nullptr;
    TextLabel* m_choice = nullptr;
    QLabel* m_tick = nullptr;
    QVariantAnimation* m_animation = nullptr;
    // The state last given by the form. A click does not change it.
    bool m_on = false;
    double m_progress = 0;
};

// A read-only field that opens a calendar.
class DateField : public CalcForm::Control {
public:
    DateField(CalcForm* form, const CalculatorField& field, const CalcValue& value)
        : Control(form, field) {
        m_edit = new QLineEdit(this);
        stackUnderLabel(m_edit);
        m_edit->setObjectName(QStringLiteral("calcDateField"));
        // The text cannot be typed, so a new date comes from the calendar or from the form. The
        // event filter turns clicks and keys on the edit into opening the calendar.
        m_edit->setReadOnly(true);
        m_edit->setCursor(Qt::PointingHandCursor);
        m_edit->installEventFilter(this);
        m_calendarAction = m_edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        QObject::connect(m_calendarAction, &QAction::triggered, this, [this] { openPicker(); });
        showValue(value);
        relabel();
        applyColors();
    }

    void showValue(const CalcValue& value) override {
        m_iso = value.textForm();
        showDate();
    }

    void relabel() override {
        m_label->setText(label());
        m_edit->setAccessibleName(m_label->text());
        showDate();
    }

protected:
    void applyColors() override {
        const AppTheme& theme = themeOf(this);
        setLabelColor(m_label, theme.onSurface);
        m_calendarAction->setIcon(
            material_icon::icon(QStringLiteral("calendar_today"), 20, theme.smallBodyText));
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_edit) {
            // Returning true keeps the event from the line edit, which has no use for it here;
            // other events go on as usual.
            if (event->type() == QEvent::MouseButtonRelease) {
                openPicker();
                return true;
            }
            if (event->type() == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                    openPicker();
                    return true;
                }
            }
        }
        return Control::eventFilter(watched, event);
    }

private:
    // The value is kept as an ISO date; the field shows it as the language writes dates.
    void showDate() {
        const QDate date = QDate::fromString(m_iso, Qt::ISODate);
        // Text that is not a valid ISO date is shown as it stands, so an unexpected value remains
        // visible.
        m_edit->setText(date.isValid() ? date_text::shortDate(date, lang()) : m_iso);
    }

    void openPicker() {
        // One calendar at a time: a second request brings the open one to the front.
        if (m_picker && m_picker->isVisible()) {
            m_picker->raise();
            return;
        }
        // Today comes from the function given to the form and not from the system clock, so the
        // limit and the fallback day follow the owner's idea of today.
        const QDate today = m_form->today();
        auto* dialog = new DialogFrame(this);
        dialog->setObjectName(QStringLiteral("calcDatePicker"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(m_label->text());
        dialog->setReturnFocus(m_edit);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(16, 16, 16, 12);
        layout->setSpacing(12);
        auto* calendar = new QCalendarWidget(dialog);
        calendar->setMinimumDate(QDate(1900, 1, 1));
        // The last day that can be picked is today plus maxDaysAhead: 0 ends at today, 30 allows
        // thirty days more, and a negative number counts as 0.
        calendar->setMaximumDate(today.addDays(std::max(0, m_field.maxDaysAhead)));
        const QDate shown = QDate::fromString(m_iso, Qt::ISODate);
        // Set after the limits, because the calendar keeps its selection within them. Without a
        // valid date the calendar opens on today.
        calendar->setSelectedDate(shown.isValid() ? shown : today);
        calendar->setGridVisible(false);
        // Month and day names in the interface language, its first day of the week, no week
        // numbers.
        calendar->setLocale(calendarLocale(lang()));
        // Has to follow setLocale(), since a change of locale sets the calendar's first day from
        // the locale.
        calendar->setFirstDayOfWeek(date_text::firstDayOfWeek(lang()));
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(calendar);
        auto* cancel = new ActionButton(ActionButton::Look::text, {},
                                        Texts{.en = QStringLiteral("Cancel"),
                                              .tr = QStringLiteral("İptal"),
                                              .de = QStringLiteral("Abbrechen")}
                                            .in(lang()),
                                        false, dialog);
        cancel->setObjectName(QStringLiteral("calcDatePickerCancel"));
        auto* ok = new ActionButton(ActionButton::Look::filled, {},
                                    Texts{.en = QStringLiteral("OK"),
                                          .tr = QStringLiteral("Tamam"),
                                          .de = QStringLiteral("OK")}
                                        .in(lang()),
                                    false, dialog);
        ok->setObjectName(QStringLiteral("calcDatePickerOk"));
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(8);
        buttons->addStretch(1);
        buttons->addWidget(cancel);
        buttons->addWidget(ok);
        layout->addLayout(buttons);
        dialog->setCancelButton(cancel);
        dialog->setDefaultButton(ok);
        // The arrow keys move the calendar's day at once; Enter still takes the day shown.
        dialog->setInitialFocus(calendar);
        QObject::connect(ok, &QAbstractButton::clicked, dialog, &QDialog::accept);
        QObject::connect(cancel, &QAbstractButton::clicked, dialog, &QDialog::reject);
        // A double click or Enter on a day accepts the dialog, the same as pressing OK.
        QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
        QPointer<DateField> self(this);
        QObject::connect(dialog, &QDialog::accepted, this, [self, calendar] {
            if (!self) {
                return;
            }
            // The calendar can still be read here: it is a child of the dialog, whose deletion on
            // close is deferred.
            const QString text = calendar->selectedDate().toString(QStringLiteral("yyyy-MM-dd"));
            self->m_iso = text;
            // The picked date shows at once, before the form's answer, unlike a chip or a check
            // box, which waits for the value to come back.
            self->showDate();
            self->report(text);
        });
        m_picker = dialog;
        // open() returns immediately, so the result is handled in the accepted connection; a
        // cancelled dialog changes nothing.
        dialog->open();
    }

    QLineEdit* m_edit = nullptr;
    QAction* m_calendarAction = nullptr;
    // Turns null when the dialog deletes itself after closing, so openPicker() can test it at any
    // time.
    QPointer<DialogFrame> m_picker;
    QString m_iso;
};

} // namespace

CalcForm::CalcForm(QString calcId, QList<CalculatorField> fields, CalcValues values, QString lang,
                   ChangeFn onChanged, TodayFn today, QWidget* parent)
    : QWidget(parent), m_calcId(std::move(calcId)), m_fields(std::move(fields)),
      m_values(std::move(values)), m_lang(std::move(lang)), m_onChanged(std::move(onChanged)),
      m_today(std::move(today)) {
    // The today function is required, as the date picker calls for it. onChanged may be empty: the
    // report methods check it before the call.
    Q_ASSERT(m_today);
    setObjectName(QStringLiteral("calcForm"));
    setProperty("calcId", m_calcId);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(controlGap);
    // Comes last because the controls read the calculator id, the language and the fields from the
    // form while they are being built.
    rebuild();
}

CalcForm::~CalcForm() = default;

// Adds one control for each field in list order and removes nothing, so it suits a form that has
// no controls yet.
void CalcForm::rebuild() {
    for (const CalculatorField& field : m_fields) {
        const CalcValue value = m_values.value(field.key);
        Control* control = nullptr;
        // control stays null unless a case sets it, and it is used right after the switch, so a
        // new FieldType needs a case here.
        switch (field.type) {
        case FieldType::number:
            control = new NumberField(this, field, value);
            break;
        case FieldType::select:
            control = new SelectField(this, field, value);
            break;
        case FieldType::select3:
            control = new Select3Field(this, field, value);
            break;
        case FieldType::checkbox:
            control = new CheckboxField(this, field, value);
            break;
        case FieldType::date:
            control = new DateField(this, field, value);
            break;
        }
        control->setProperty("fieldKey", field.key);
        m_layout->addWidget(control);
        m_controls.append(control);
    }
}

// Replaces the whole map and does not merge: a field whose key is missing is shown with a default
// CalcValue. The callback is not called, so the owner can use this from inside it.
void CalcForm::setValues(const CalcValues& values) {
    m_values = values;
    for (Control* control : std::as_const(m_controls)) {
        control->showValue(m_values.value(control->field().key));
    }
}

// The order is that of the form. Control::warning() returns the empty text by default, and
// NumberField is the class that overrides it.
QList<CalcForm::FieldWarning> CalcForm::warnings() const {
    QList<FieldWarning> result;
    for (const Control* control : m_controls) {
        const QString text = control->warning();
        if (!text.isEmpty()) {
            result.append({control->field().key, control->shownLabel(), text});
        }
    }
    return result;
}

QString CalcForm::rangeWarning(const CalculatorField& field, const CalcValue& value,
                               const QString& lang) {
    // Says nothing for a value that is not a number, so an empty or unreadable field gets no range
    // warning, nor for a field without limits.
    if (field.type != FieldType::number || !value.isNumber() || (!field.min && !field.max)) {
        return {};
    }
    const double x = value.numberValue();
    // The limits belong to the range: with a minimum of 30, the value 30 passes and 29.9 does not.
    // A missing limit is not tested.
    const bool below = field.min && x < *field.min;
    const bool above = field.max && x > *field.max;
    if (!below && !above) {
        return {};
    }
    const auto bound = [](double b) {
        // A whole limit is written without decimals and any other with one, so 30 and 250 in kg
        // give "30–250 kg".
        return std::floor(b) == b ? number_text::formatFixed(b, 0) : number_text::formatFixed(b, 1);
    };
    QString range;
    if (field.min && field.max) {
        range = bound(*field.min) + QStringLiteral("\u2013") + bound(*field.max);
    } else if (field.min) {
        range = QStringLiteral("\u2265 ") + bound(*field.min);
    } else {
        range = QStringLiteral("\u2264 ") + bound(*field.max);
    }
    const QString unit = unitSuffix(field.key, lang);
    if (!unit.isEmpty()) {
        range += QLatin1Char(' ') + unit;
    }
    return i18n::t(QStringLiteral("ui.expectedRange"), lang)
        .replace(QLatin1String("{range}"), range);
}

// The labels "A" and "B" in English give "Only one of: A · B".
QString CalcForm::choiceHint(const QStringList& labels, const QString& lang) {
    const QString joined = labels.join(QStringLiteral(" · "));
    return Texts{.en = QStringLiteral("Only one of: "),
                 .tr = QStringLiteral("Yalnızca biri: "),
                 .de = QStringLiteral("Nur eines von: ")}
               .in(lang, Texts::Fallback::turkish) +
           joined;
}

QString CalcForm::unreadableWarning(const QString& lang) {
    return NumberInputGuard::unreadableText(lang);
}

QString CalcForm::numberText(const CalcValue& value) {
    if (value.isInteger()) {
        return number_text::plainInteger(value.integerValue());
    }
    // Text, booleans, none and decimals that are infinite or not a number all leave the box empty.
    if (!value.isDecimal() || !std::isfinite(value.numberValue())) {
        return {};
    }
    // The shortest digits that read back to the same number, without an exponent.
    return QString::number(value.numberValue(), 'f', QLocale::FloatingPointShortest);
}

void CalcForm::setLang(const QString& lang) {
    if (lang == m_lang) {
        return;
    }
    // Set before the loop, because the controls ask the form for the language while they relabel.
    m_lang = lang;
    for (Control* control : std::as_const(m_controls)) {
        control->relabel();
    }
}

// The change goes into a copy and m_values stays as it is. The next edit starts from m_values
// again, so an owner that does not answer with setValues() loses this one. An absent value is
// stored as none, which keeps the key in the map.
void CalcForm::report(const QString& key, const CalcValue& value) {
    CalcValues next = m_values;
    next.insert(key, value.isAbsent() ? CalcValue::none() : value);
    if (m_onChanged) {
        m_onChanged(next);
    }
}

void CalcForm::reportCheckbox(const CalculatorField& field, bool on) {
    const CalcValues next = nextCheckboxValues(m_fields, m_values, field, on);
    if (m_onChanged) {
        m_onChanged(next);
    }
}

// Works out the complete map after one box changes. If a is on and b of the same group is turned
// on, the group loop sets both to false and the last insert sets b to true. Turning a box off
// leaves the others alone.
CalcValues CalcForm::nextCheckboxValues(const QList<CalculatorField>& fields,
                                        const CalcValues& current, const CalculatorField& changed,
                                        bool on) {
    CalcValues next = current;
    for (const CalculatorField& field : fields) {
        // Boxes not yet in the map are written as false, so after the first click each check box
        // of the form has an explicit value; values already there are kept.
        if (field.type == FieldType::checkbox && !next.contains(field.key)) {
            next.insert(field.key, false);
        }
    }
    if (on && !changed.group.isEmpty()) {
        for (const CalculatorField& field : fields) {
            if (field.type == FieldType::checkbox && field.group == changed.group) {
                next.insert(field.key, false);
            }
        }
    }
    // Has to come after the group loop, which also clears the changed box itself.
    next.insert(changed.key, on);
    return next;
}

// A hint needs both limits; with one or none the placeholder stays empty. Limits of 30 and 250
// give "30 – 250".
QString CalcForm::numberHint(const CalculatorField& field) {
    if (!field.min || !field.max) {
        return {};
    }
    const auto bound = [](double x) {
        return std::floor(x) == x ? number_text::formatFixed(x, 0) : number_text::formatFixed(x, 1);
    };
    return bound(*field.min) + QStringLiteral(" \u2013 ") + bound(*field.max);
}

// Matches parts of the key, case-sensitively, and the first match wins. A new field whose key
// merely contains "age" or "cr" gets that unit too, which matters when naming keys.
QString CalcForm::unitSuffix(const QString& key, const QString& lang) {
    if (key.contains(QLatin1String("weight"))) {
        return QStringLiteral("kg");
    }
    if (key.contains(QLatin1String("height"))) {
        return QStringLiteral("cm");
    }
    if (key.contains(QLatin1String("age"))) {
        return lang == QLatin1String("en") ? QStringLiteral("years") : QStringLiteral("yıl");
    }
    if (key.contains(QLatin1String("creatinine")) || key.contains(QLatin1String("cr"))) {
        return QStringLiteral("mg/dL");
    }
    return {};
}

// Works by parts of the key as unitSuffix() does, and the order decides for keys with two matches:
// "age_hr" gets the icon for "age", because that test comes before "hr".
QString CalcForm::prefixIcon(const QString& key) {
    if (key.contains(QLatin1String("weight"))) {
        return QStringLiteral("monitor_weight_outlined");
    }
    if (key.contains(QLatin1String("height"))) {
        return QStringLiteral("height_rounded");
    }
    if (key.contains(QLatin1String("age"))) {
        return QStringLiteral("cake_outlined");
    }
    if (key.contains(QLatin1String("hr")) || key.contains(QLatin1String("heart"))) {
        return QStringLiteral("favorite_border");
    }
    if (key.contains(QLatin1String("bp"))) {
        return QStringLiteral("speed_outlined");
    }
    if (key.contains(QLatin1String("temp"))) {
        return QStringLiteral("thermostat_outlined");
    }
    return {};
}

QString CalcForm::pointsBadge(const std::optional<double>& points, const QString& lang) {
    // Written as a negated comparison so that a value that is not a number is refused as well;
    // zero, negative and infinite points also give no badge.
    if (!points || !(*points > 0) || !std::isfinite(*points)) {
        return {};
    }
    // Turkish uses the same word after any number.
    const bool one = *points == 1;
    const QString word =
        lang == QLatin1String("en")   ? (one ? QStringLiteral("point") : QStringLiteral("points"))
        : lang == QLatin1String("de") ? (one ? QStringLiteral("Punkt") : QStringLiteral("Punkte"))
                                      : QStringLiteral("puan");
    // A trailing ".0" is cut from the number, so "2.0" becomes "+2 points" in English, while 1.5
    // stays "+1.5 points".
    return QStringLiteral("+") +
           CalcValue(*points).textForm().remove(QRegularExpression(QStringLiteral("\\.0$"))) +
           QLatin1Char(' ') + word;
}

QString CalcForm::optionLabel(const QString& calcId, const QString& key, const CalcValue& option,
                              const QString& lang) {
    // These four texts are answered here and do not reach the option table. A language other than
    // English and German gets the Turkish word.
    if (option.isText()) {
        const QString text = option.textValue();
        const bool en = lang == QLatin1String("en");
        const bool de = lang == QLatin1String("de");
        if (text == QLatin1String("male")) {
            return en   ? QStringLiteral("Male")
                   : de ? QStringLiteral("Männlich")
                        : QStringLiteral("Erkek");
        }
        if (text == QLatin1String("female")) {
            return en   ? QStringLiteral("Female")
                   : de ? QStringLiteral("Weiblich")
                        : QStringLiteral("Kadın");
        }
        if (text == QLatin1String("yes")) {
            return en ? QStringLiteral("Yes") : de ? QStringLiteral("Ja") : QStringLiteral("Evet");
        }
        if (text == QLatin1String("no")) {
            return en   ? QStringLiteral("No")
                   : de ? QStringLiteral("Nein")
                        : QStringLiteral("Hayır");
        }
    }
    // A drop-down entry or a chip draws no pills: a link in the table shows as its label.
    return i18n::plainText(i18n::optLabel(calcId, key, option.textForm(), lang));
}

CalcValue CalcForm::readNumberText(const QString& text) {
    // Accepts digits with at most one point and at least one digit: "5", "5.", "5.2" and ".5".
    // Signs, blanks and exponents do not match, and \z, unlike $, does not allow a line break at
    // the end.
    static const QRegularExpression decimal(QStringLiteral("\\A(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)\\z"));
    QString normalized = text;
    // A comma counts as the decimal point and not as a thousands mark: "1,5" reads as 1.5, while
    // "1,234.5" becomes "1.234.5" and is refused.
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!decimal.match(normalized).hasMatch()) {
        return CalcValue::none();
    }
    const std::optional<double> number = number_text::readDecimal(normalized);
    return number ? CalcValue(*number) : CalcValue::none();
}
