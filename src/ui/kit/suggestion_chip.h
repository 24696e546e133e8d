#pragma once

#include "ui/kit/tap_button.h"

#include <QColor>

// A chip that offers one ready answer, question or page to pick: in the full form (an example
// question) a rounded outline of a faint primary tint, an icon in the primary colour and the
// text, 36 pixels high; in the compact form (a calculator a rule's message suggests, `compact`)
// 11-pixel text in a tone of its own on the surface, an outline of that tone, corners of 8
// pixels. It is as wide as its text and elides it when given less room. Tab reaches it; a click,
// Space or Enter emits clicked(). It paints with the theme it finds at paint time.
class SuggestionChip : public TapButton {
    Q_OBJECT
public:
    SuggestionChip(QString icon, const QString& text, QWidget* parent = nullptr);
    // The compact form in the tone.
    static SuggestionChip* compact(const QString& text, const QColor& tone,
                                   QWidget* parent = nullptr);

    QString iconName() const { return m_icon; }
    bool isCompact() const { return m_tone.isValid(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintCompact(QPainter& painter);

    QString m_icon;
    QColor m_tone; // the compact form's
};
