#pragma once

#include "ui/kit/tap_button.h"

// A chip that offers one ready answer or question to pick (an example question): a rounded
// outline of a faint primary tint, an icon in the primary colour and the text, 36 pixels high.
// It is as wide as its text and elides it when given less room. Tab reaches it; a click, Space or
// Enter emits clicked().
class SuggestionChip : public TapButton {
    Q_OBJECT
public:
    SuggestionChip(QString icon, const QString& text, QWidget* parent = nullptr);

    QString iconName() const { return m_icon; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
};
