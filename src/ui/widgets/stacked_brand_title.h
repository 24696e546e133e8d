#pragma once

#include <QWidget>

// The brand title of the narrow app bars: the logo at 24 pixels, 7 pixels, then the name on one
// line at 13.5 pixels, weight 900, its first part ("Cor") in the palette's WindowText colour and
// the rest ("vell") in its Highlight colour (the theme's primary colour under the application
// palette). The word never breaks: the whole shrinks to fit its width (never grows) and stays
// left aligned.
class StackedBrandTitle : public QWidget {
    Q_OBJECT
public:
    explicit StackedBrandTitle(QWidget* parent = nullptr);

    static constexpr int logoSize = 24;
    static constexpr int logoGap = 7;
    static constexpr double textPixelSize = 13.5;

    // The two parts of the name, as coloured.
    static QString firstLine();
    static QString secondLine();

    // The scale the title is drawn at in its current width: 1, or less when it is too narrow.
    double scale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont lineFont() const;
    double textWidth() const;
};
