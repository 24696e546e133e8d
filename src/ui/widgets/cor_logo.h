#pragma once

#include <QIcon>
#include <QPointF>
#include <QWidget>

class QPainter;

// The application logo: a blue rounded square with a white heart-beat trace, drawn at a given
// side length (22 pixels in the app bars). The same in both themes.
class CorLogoIcon : public QWidget {
    Q_OBJECT
public:
    explicit CorLogoIcon(int size = 22, QWidget* parent = nullptr);

    int logoSize() const { return m_size; }

    // Draws the logo into the square of side `size` at `origin`.
    static void paintLogo(QPainter& painter, QPointF origin, double size);
    // The logo as the window and application icon, drawn at the sizes window systems ask for.
    static QIcon applicationIcon();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
};
