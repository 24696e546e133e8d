#pragma once

#include <QColor>
#include <QWidget>

// A line one pixel thick between parts of a page or a card: across the width it gets
// (horizontal) or down the height (vertical). It draws the divider colour of the theme it
// finds at paint time, at a share of its strength (setStrength), or a tone of its own (an
// accent: setTone); faded out towards both ends when asked (setFading).
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

    // The share (0..1) of the colour's strength the line is drawn with (1 by default).
    void setStrength(double strength);
    // A colour of its own instead of the theme's divider colour.
    void setTone(const QColor& tone);
    // Fades out from the middle towards both ends.
    void setFading(bool fading);

    QColor lineColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Qt::Orientation m_orientation;
    double m_strength = 1.0;
    QColor m_tone;
    bool m_fading = false;
};
