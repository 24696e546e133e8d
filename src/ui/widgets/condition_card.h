#pragma once

#include "core/models/condition.h"

#include "ui/kit/tap_button.h"

#include <QColor>

#include <memory>

// A home-screen tile for one clinical condition: its icon and name in the condition's colour
// (darkened or lightened until the name reads on the tile), in the language its owner gives it.
// A tap anywhere on the tile, or Space or Enter once Tab has reached it, emits tapped(). It
// follows the application palette.
class ConditionCard : public TapButton {
    Q_OBJECT
public:
    ConditionCard(ClinicalCondition condition, QString lang, QWidget* parent = nullptr);
    ~ConditionCard() override;

    void setLang(const QString& lang);
    const ClinicalCondition& condition() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What the tile shows, for tests.
    QString shownName() const;
    QColor nameColor() const;
    QColor backgroundColor() const;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
