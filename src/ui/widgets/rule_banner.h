#pragma once

#include "core/models/score_rule.h"

#include <QColor>
#include <QWidget>

class Router;

// Recommendation banner. With a router it also shows the suggested-calculator chips (combined
// assessment); without one only the message (calculator screen's result panel).
class RuleBanner : public QWidget {
    Q_OBJECT
public:
    RuleBanner(const ScoreRule& rule, const QString& lang, Router* chipRouter,
               QWidget* parent = nullptr);

    // The banner colour of the rule's severity.
    QColor bannerColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};
