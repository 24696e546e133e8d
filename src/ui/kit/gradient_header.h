#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

struct AppTheme;

// A header band at the top of a page: a diagonal gradient between two colours of the theme
// (from the top left to the bottom right) with rounded lower corners. Its children stand on it;
// text and icons on it take the theme's onPrimary. The colours follow the application palette.
class GradientHeader : public QWidget {
    Q_OBJECT
public:
    struct Colors {
        QColor top;
        QColor bottom;
    };
    using ColorsFor = std::function<Colors(const AppTheme& theme)>;

    explicit GradientHeader(ColorsFor colorsFor, double cornerRadius = 24,
                            QWidget* parent = nullptr);

    Colors colors() const;
    double cornerRadius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    ColorsFor m_colorsFor;
    double m_radius;
};
