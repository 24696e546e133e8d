#pragma once

#include <QColor>
#include <QWidget>

// A thin progress line (a wizard's step, a checklist's share assessed): the share done in its
// colour over a track, square or with rounded ends. The track is a faint tint of the colour, or
// a neutral faint grey of the theme that follows the application palette. It takes no focus.
class ProgressLine : public QWidget {
    Q_OBJECT
public:
    enum class Track { tint, neutral };

    ProgressLine(QColor color, int thickness = 2, QWidget* parent = nullptr);

    // The share done, 0 .. 1 (kept as given; drawn clamped to the line).
    double value() const { return m_value; }
    void setValue(double value);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void setTrack(Track track);
    // Round ends of the track and of the share done (square by default).
    void setRounded(bool rounded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor m_color;
    double m_value = 0;
    Track m_track = Track::tint;
    bool m_rounded = false;
};
