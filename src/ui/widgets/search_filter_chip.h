#pragma once

#include "ui/kit/tap_button.h"

#include <QString>

#include <optional>

class QVariantAnimation;

// One chip of the global search's kind strip: a pill with its label and, when a count above 0
// is set, a small bubble with the number after it. Selected, it is tinted in the primary
// colour; a tap emits chosen(). The owner sets the selection and the count; changes animate over
// 150 ms.
class SearchFilterChip : public TapButton {
    Q_OBJECT
public:
    static constexpr int animationMs = 150;
    static constexpr int chipHeight = 32;

    SearchFilterChip(QString label, bool selected, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    // The number in the bubble; none (or 0) shows no bubble.
    std::optional<int> count() const { return m_count; }
    bool showsCount() const { return m_count && *m_count > 0; }

    void setSelected(bool selected);
    void setCount(std::optional<int> count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void chosen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QFont countFont() const;
    QString countText() const;
    void updateAccessibleName();

    QString m_label;
    bool m_selected;
    std::optional<int> m_count;
    double m_selection; // 0 unselected .. 1 selected, animated
    QVariantAnimation* m_animation;
};
