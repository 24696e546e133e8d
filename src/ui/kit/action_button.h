#pragma once

#include "ui/kit/tap_button.h"

#include <QColor>

// The text button of dialogs, cards and forms, with an optional icon of size 18 before the
// text, in one of four looks: filled in its tone (the primary colour, or the error colour for a
// dangerous action), tonal (a light tint of the tone), outlined in the tone, or plain text in the
// tone. Tab reaches it and draws the focus ring 3 pixels around it; a mouse click leaves no ring.
// The text elides when the button is narrower than it, or, for a button that wraps its label
// (setWrapsLabel: a section header's action that must not be clipped in a narrow window), goes
// on to a second line, cut with "…" after that. A dense button (a link in a band of a fixed
// height, a header's action) is 30 pixels high with 12-pixel text. It paints with the theme it
// finds at paint time, so a theme switch repaints it.
class ActionButton : public TapButton {
    Q_OBJECT
public:
    enum class Look { filled, tonal, outlined, text };
    static constexpr int ringGap = 3;
    static constexpr double radius = 8;

    ActionButton(Look look, QString icon, const QString& text, bool danger = false,
                 QWidget* parent = nullptr);

    Look look() const { return m_look; }
    // A new label (another language): the text, the accessible name and the size it asks for.
    void setLabel(const QString& text);
    // A tone of its own instead of the primary colour (an accent of the theme).
    void setTone(const QColor& tone);
    void setDense(bool dense);
    bool isDense() const { return m_dense; }
    // The chosen one of a row of tonal buttons (a finding's state, a mode): its tint gets an
    // outline of its tone and its accessible description is "selected". It is no check state: a
    // click on it only emits clicked().
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    // Given less width than it asks for, the label wraps onto a second line (the button grows
    // in height) instead of eliding on one.
    void setWrapsLabel(bool wraps);
    bool wrapsLabel() const { return m_wraps; }
    // The label's lines as drawn at a width of the whole button.
    QStringList labelLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    int padding() const;
    int bodyHeight() const;
    int labelRoom(int width) const;

    Look m_look;
    QString m_icon;
    bool m_danger;
    QColor m_tone;
    bool m_dense = false;
    bool m_chosen = false;
    bool m_wraps = false;
};
