#pragma once

#include "core/services/pediatric_dose_view_common.h"
#include "ui/kit/action_button.h"
#include "ui/kit/select_box.h"

#include <QColor>
#include <QComboBox>
#include <QLayout>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class NumberInputGuard;
class TextLabel;
struct AppTheme;

// The pieces the three pediatric dosing panels are built from: their width-dependent layouts,
// number and choice fields, tinted notes, metric tiles and buttons. Texts arrive finished from
// the panels' view models; nothing here looks a text up.
namespace dose_ui {

inline QColor colorOf(quint32 argb) {
    return QColor::fromRgba(argb);
}

// Lays its widgets out in rows of as many items as it has stretches, side by side (the columns
// `gap` apart, the rows `rowGap` apart) when its width is at least the breakpoint; below it, one
// under another at full width, `stackedGap` apart. Side by side, a column of stretch 0 takes its
// item's preferred width and the others share the rest by their stretches. A breakpoint of 0
// means: side by side whenever the items' preferred widths fit. Items of a row stand at its top
// with their own heights, or fill the row's height (equalHeights).
class BreakpointLayout : public QLayout {
public:
    struct Options {
        int breakpoint = 0;
        QList<int> stretches{1, 1}; // one per column
        int gap = 12;
        int rowGap = 12;
        int stackedGap = 12;
        bool equalHeights = false;
    };

    explicit BreakpointLayout(Options options, QWidget* parent = nullptr);
    ~BreakpointLayout() override;

    bool isSideBySide(int width) const;
    // True when the last placement stood the items side by side.
    bool sideBySide() const { return m_sideBySide; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool place);
    int itemHeight(QLayoutItem* item, int width) const;

    Options m_options;
    QList<QLayoutItem*> m_items;
    bool m_sideBySide = false;
};

// A widget holding its children in a BreakpointLayout.
QWidget* breakpointRow(const QList<QWidget*>& parts, BreakpointLayout::Options options);
// Two fields side by side with equal widths from 460 px, else one under the other.
QWidget* fieldPair(QWidget* first, QWidget* second);

// A one-line number field under its label, with its unit inside on the right. It takes only
// digits, "," and "." (digits only for whole numbers); a paste that holds anything else is
// refused whole and marked for a moment (NumberInputGuard), in `lang`. The element key names
// the text field. edited() reports the user's typing, never a text set by program.
class DoseNumberField : public QWidget {
    Q_OBJECT
public:
    DoseNumberField(const QString& elementKey, const QString& label, const QString& suffix,
                    bool wholeNumber, const QString& text, const QString& lang,
                    QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    // Shows a text without reporting it as an edit.
    void showText(const QString& text);
    void setSuffix(const QString& suffix);

Q_SIGNALS:
    void edited(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showMark();
    void placeSuffix();
    void applyColors();

    TextLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    NumberInputGuard* m_guard = nullptr;
    TextLabel* m_mark = nullptr;
    QLabel* m_suffix = nullptr;
    QString m_lang;
};

// A drop-down list that never changes under the wheel while closed, never widens its page and
// shows a long entry cut with "…".
class DoseComboBox : public SelectBox {
public:
    explicit DoseComboBox(QWidget* parent = nullptr);
};

// A drop-down list under its label. chosen() reports the index of the entry the user picked.
class DoseChoiceField : public QWidget {
    Q_OBJECT
public:
    DoseChoiceField(const QString& elementKey, const QString& label, const QStringList& entries,
                    int current, QWidget* parent = nullptr);

    QComboBox* combo() const { return m_combo; }

Q_SIGNALS:
    void chosen(int index);

private:
    TextLabel* m_label = nullptr;
    DoseComboBox* m_combo = nullptr;
};

// A button of the mode switcher and the panels' form buttons.
ActionButton* filledButton(const QString& elementKey, const QString& text, const QString& icon,
                           const QColor& accent, const AppTheme& theme);
ActionButton* outlinedButton(const QString& elementKey, const QString& text, const QString& icon,
                             const QColor& accent, const AppTheme& theme);
// An outlined button whose text wraps instead of widening its page (Tab, Enter and Space).
QAbstractButton* wrappingButton(const QString& elementKey, const QString& text, const QString& icon,
                                const QColor& accent, const AppTheme& theme);
// The calculate button taking the remaining width beside the reset button.
QWidget* buttonRow(QAbstractButton* calculate, QAbstractButton* reset);

// A card title with an optional icon in the accent colour.
QWidget* sectionTitle(const QString& text, const QString& icon, const QColor& accent,
                      const AppTheme& theme);
// A tinted box with an icon and a text; its element key is its object name.
QWidget* noteBox(const DoseNote& note, const QString& icon, const AppTheme& theme);
// A box in the theme's error colours with an error icon.
QWidget* errorBox(const QString& elementKey, const QString& message, const AppTheme& theme);
// Empties `column` and, with a message, puts its error box there; the column's holder shows
// only while there is one.
void showErrorIn(QVBoxLayout* column, const QString& elementKey,
                 const std::optional<QString>& message, const AppTheme& theme);
// Moves the keyboard focus off a text field inside `root`, onto `to`.
void leaveTextField(QWidget* root, QWidget* to);
// The banner above a panel: an icon, a title with an optional pill, and a text, tinted with
// the panel's accent (stronger in the dark theme).
QWidget* safetyBanner(const QString& elementKey, const QString& icon, const QColor& accent,
                      const QString& title, const QString& badge, const QString& body,
                      const AppTheme& theme);
// The card shown while there is no result: a faded icon, a title and a text, centred.
QWidget* emptyResult(const QString& elementKey, const QString& icon, const QColor& accent,
                     const QString& title, const QString& body, const AppTheme& theme);
// Tiles of a label above its value, two to a row from 360 px, else one.
QWidget* metricGrid(const QList<DoseLabelledValue>& metrics, const QColor& accent,
                    const AppTheme& theme);
// "<label>: <value>" with an icon, the label in bold.
QWidget* detailLine(const QString& icon, const DoseLabelledValue& line, const AppTheme& theme);
// A small pill with a text in a colour.
QWidget* pill(const QString& text, const QColor& color, const AppTheme& theme);

} // namespace dose_ui
