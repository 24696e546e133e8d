#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class StateContainer;

// One text style of the theme: pixel size, weight and colour.
struct TextStyle {
    int pixelSize = 14;
    QFont::Weight weight = QFont::Normal;
    QColor color;

    QFont font(QFont base = QFont()) const;
    // Gives the label this style's font and colour.
    void applyTo(QLabel* label) const;
};

// The light and dark themes: colour scheme and the few metrics every screen shares. Each is
// built once at first use.
struct AppTheme {
    bool isDark = false;
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor error, onError;
    QColor surface, onSurface;
    QColor surfaceContainerHighest;
    QColor background, onBackground;
    QColor pageBackground;
    QColor divider;
    QColor cardColor, cardBorder;
    QColor inputFill, inputBorder, inputFocusBorder;
    QColor appBarBackground, appBarForeground;
    QColor titleText;     // large and medium titles, medium body
    QColor smallBodyText; // small body

    TextStyle titleLarge;  // 18 px bold
    TextStyle titleMedium; // semi-bold, the default size
    TextStyle bodyMedium;  // 14 px
    TextStyle bodySmall;   // 12 px, muted
    TextStyle appBarTitle; // 17 px bold

    static constexpr int cardRadius = 10;
    static constexpr double cardBorderWidth = 1.5;
    static constexpr int inputRadius = 6;
    static constexpr int appBarTitleSize = 17;
    static constexpr int largeTitleSize = 18;
    static constexpr int mediumBodySize = 14;
    static constexpr int smallBodySize = 12;

    static const AppTheme& light();
    static const AppTheme& dark();
    static const AppTheme& forMode(bool darkMode) { return darkMode ? dark() : light(); }
    // The theme that the theme setting selects (light while it has not loaded).
    static const AppTheme& of(StateContainer& container);

    // The application font: the toolkit's family at the medium body size.
    static QFont baseFont();

    QPalette palette() const;
    // The application-wide style sheet of this theme. It sets no font sizes (a style-sheet
    // font would override every widget's own font); cards are QFrames with the property
    // corCard set to true.
    QString styleSheet() const;

    // The font at a pixel size that may have a fraction (10.5 px and the like).
    static QFont fontWithPixelSize(QFont font, double pixels);

    // A severity or accent colour as text on this theme: in the dark theme a colour too dark to
    // read on the dark surfaces (the critical maroon) is mixed halfway towards white; other
    // colours are kept.
    QColor textAccent(const QColor& color) const;

    // The colour a share t (0..1) of the way from `from` to `to`, alpha included.
    static QColor mix(const QColor& from, const QColor& to, double t);

    // The colour with the given opacity (0..1), its own alpha replaced.
    static QColor withOpacity(const QColor& color, double opacity);
};
