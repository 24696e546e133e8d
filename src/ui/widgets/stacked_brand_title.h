#pragma once

#include <QWidget>

// The two-line brand title of the narrow app bars: the logo at 24 pixels, 7 pixels, then
// "Cor" over "vell" at 13.5 pixels, weight 900. The whole shrinks to fit its width (never
// grows) and stays left aligned. The first line takes the palette's WindowText colour, the
// second its Highlight colour (the theme's primary colour under the application palette).
class StackedBrandTitle : public QWidget {
    Q_OBJECT
public:
    explicit StackedBrandTitle(QWidget* parent = nullptr);

    static constexpr int logoSize = 24;
    static constexpr int logoGap = 7;
    static constexpr double textPixelSize = 13.5;

    // The two lines as shown.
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
    double lineHeight() const;
    double textWidth() const;
};
