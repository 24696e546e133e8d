#pragma once

#include "core/models/score_rule.h"

#include <QColor>
#include <QWidget>

class Navigator;

// Recommendation banner. With a navigator it also shows the suggested-calculator chips
// (combined assessment), each replacing the current page with its calculator; without one only
// the message (calculator screen's result panel). The message is in the severity colour,
// darkened or lightened until it reads on the banner.
class RuleBanner : public QWidget {
    Q_OBJECT
public:
    RuleBanner(const ScoreRule& rule, const QString& lang, Navigator* chipNavigator,
               QWidget* parent = nullptr);

    // The banner colour of the rule's severity.
    QColor bannerColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
