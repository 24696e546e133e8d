#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// Small rounded labels in an accent colour, drawn on a faint tint of it with the text in the
// accent made readable on that tint (the step number: filled). None takes the mouse or the focus.
namespace kit {

// What the marks below share: a short text in an accent colour, in small bold type, drawn
// again when the palette changes.
class TextMark : public QWidget {
    Q_OBJECT
public:
    QString text() const { return m_text; }
    QColor color() const { return m_color; }

protected:
    TextMark(QString text, QColor color, QWidget* parent);
    void changeEvent(QEvent* event) override;

    QString m_text;
    QColor m_color;
};

// A pill: a short kind or state ("Calculator", "92%"), 20 pixels high, with an optional icon
// before the text.
class Pill : public TextMark {
    Q_OBJECT
public:
    Pill(QString text, QColor color, QString icon = {}, QWidget* parent = nullptr);

    // A shrinkable pill (a category beside a title) takes less than its width where the row is
    // short and cuts its text with "…"; its tooltip gives the whole text.
    void setShrinkable(bool shrinkable);
    // An outlined pill (a featured mark) draws a line of its colour around its tint.
    void setOutlined(bool outlined);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    bool m_shrinkable = false;
    bool m_outlined = false;
};

// A badge: a count beside a title, 18 pixels high and at least as wide.
class Badge : public TextMark {
    Q_OBJECT
public:
    Badge(QString text, QColor color, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A step's number on a filled rounded mark of the accent (the steps of a flowchart, the path a
// wizard took), 22 pixels high and at least as wide, in the text colour for a filled accent.
class StepNumber : public TextMark {
    Q_OBJECT
public:
    StepNumber(QString number, QColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kit
