#pragma once

#include "ui/kit/round_icon_button.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QVariantAnimation;

// The query a screen filters by, owned by the screen. The editable search field writes it on
// every edit by the user; the screen listens to valueChanged.
class QueryNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& value() const { return m_value; }
    // Publishes a new value; the same value again publishes nothing.
    void setValue(const QString& value);

signals:
    void valueChanged(const QString& value);

private:
    QString m_value;
};

// The one search field of the application, a 38 px pill, in two forms.
//
// Tap form (made with a tap action): read-only; a search icon and the placeholder text. A click
// anywhere on it, or Enter or Space while it has the focus, runs the action once; no text can
// be entered. Hovering lightens the fill and tints the border.
//
// Editable form (made with a query): a single-line text field. Every edit by the user sets the
// query to the field's whole text, unchanged; nothing else writes it (not focus changes, not
// Enter, not text set from code). While the query is not empty a clear button shows; it empties
// the text and the query and leaves the focus where it was. The focused field has a primary
// border, the surface fill and a glow around the pill, so the widget keeps a glow margin around
// the 38 px pill.
//
// Both follow the application palette; Tab reaches them with a focus ring; their looks change
// over 200 ms.
class CorSearchBar : public QWidget {
    Q_OBJECT
public:
    // The tap form.
    CorSearchBar(QString lang, std::function<void()> onTap,
                 QString placeholderKey = QStringLiteral("ui.searchPlaceholder"),
                 QWidget* parent = nullptr);
    // The editable form; the query must outlive the field. With `autofocus` the field takes the
    // keyboard focus when it is first shown.
    CorSearchBar(QString lang, QueryNotifier& query,
                 QString placeholderKey = QStringLiteral("ui.searchPlaceholder"),
                 bool autofocus = false, QWidget* parent = nullptr);
    ~CorSearchBar() override;

    static constexpr int barHeight = 38;
    static constexpr int hoverMs = 200;
    // Space kept around the pill of the editable form for the focus glow.
    static constexpr int glowSpread = 3;
    // The longest query the editable form takes: no clinical search needs more, and a longer
    // pasted text is cut to it.
    static constexpr int maxQueryLength = 200;

    // The placeholder as shown.
    QString placeholderText() const;

    // The text field of the editable form (null in the tap form). A screen that resets its query
    // from outside clears this field as well.
    QLineEdit* lineEdit() const { return m_edit; }
    // The clear button of the editable form (null in the tap form).
    RoundIconButton* clearButton() const { return m_clear; }
    bool isEditable() const { return m_edit != nullptr; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setUp();
    void buildField();
    void animateTo(double emphasis);
    void updateClearButton();
    void applyFieldColors();
    void paintTapForm(QPainter& painter);
    void paintFieldFrame(QPainter& painter);

    QString m_lang;
    std::function<void()> m_onTap;
    QString m_placeholderKey;
    QueryNotifier* m_query = nullptr;
    bool m_autofocus = false;
    bool m_shownOnce = false;
    QLabel* m_icon = nullptr;
    QLineEdit* m_edit = nullptr;
    RoundIconButton* m_clear = nullptr;
    bool m_pressed = false;
    // 0 at rest .. 1 hovered (tap form) or focused (editable form), animated.
    double m_emphasis = 0;
    QVariantAnimation* m_animation = nullptr;
};
