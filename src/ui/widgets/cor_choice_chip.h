#pragma once

#include "ui/kit/tap_button.h"
#include <QString>

class QVariantAnimation;

// A selectable chip of the category and filter rows. A tap emits selectionRequested with the
// negation of its selected flag; the chip does not change itself, its owner sets the flag.
class CorChoiceChip : public TapButton {
    Q_OBJECT
public:
    CorChoiceChip(QString label, bool selected, bool square = false, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    bool isSquare() const { return m_square; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

Q_SIGNALS:
    void selectionRequested(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont(bool selected) const;
    QString m_label;
    bool m_selected;
    bool m_square;
    double m_selection; // 0 unselected .. 1 selected, animated
    QVariantAnimation* m_animation;
};
