#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;
class StateContainer;

// The named accent colours of single elements: icon tiles, bars, badges and fills. Screens use
// these names, never colour literals. Where an accent is used for text, pass it through
// AppTheme::readableOn, which keeps the hue but reaches 4.5:1 against the background.
enum class Accent {
    favorite,            // the favourite star, amber
    lightMode,           // the sun of the theme toggle
    darkMode,            // the moon of the theme toggle
    settings,            // the settings button, slate
    references,          // the references button and card, ochre
    version,             // the version card, teal
    language,            // the language card, the theme's light primary blue
    conditions,          // the clinical conditions section, red
    featured,            // the featured section, dark gold
    featuredBadge,       // the "Top 12" badge, amber
    drug,                // links to drugs and the drugs section, red
    calculator,          // links to calculators, blue
    assistant,           // links to checklists and wizards, the assistants section, green
    flowchart,           // links to flowcharts and the flowcharts section, purple
    marketProduct,       // the market-products section, orange
    platformGate,        // the platform-gate page, teal
    neutral,             // neutral grey links (the platform-gate page's settings link)
    marketSection,       // the market-products section link, purple
    flowchartsSection,   // the flowcharts section link, teal
    assistantsSection,   // the assistants section link, orange
    success,             // findings found normal, a success, green
    successStrong,       // their text in the light theme, dark green
    successIcon,         // the tick of a finished refresh, green
    danger,              // pathological findings and verdicts, red
    dangerStrong,        // their text in the light theme, dark red
    unassessed,          // findings not yet assessed, grey
    unassessedBar,       // the bar of a card not yet assessed, light grey
    unassessedStrong,    // the text of a finding not yet assessed, dark grey
    warning,             // a summary with pathological findings, orange
    info,                // information boxes of the assistants, blue
    infoStrong,          // their text in the light theme, dark blue
    wizard,              // the wizard type badge, purple
    wizardStrong,        // its text in the light theme, dark purple
    checklist,           // the checklist type badge, teal
    checklistStrong,     // its text in the light theme, dark teal
    triageFlowchart,     // a flowchart suggested by the triage, deep teal
    triageWizard,        // a wizard suggested by the triage, orange
    confidenceHigh,      // a confident triage match, green
    confidenceMedium,    // a match of middling confidence, amber
    sync,                // the content-sync card, blue
    marketCard,          // the market-products card of the settings, purple
    converter,           // the unit converter, blue
    copied,              // a copied converter result, green
    assistantEntry,      // the home screen's AI assistant row, blue
    brand,               // the application's blue: the logo's square, the default spinner
    logoTrace,           // the logo's heart-beat trace, white
    notice,              // the floating notice's translucent slate box
    searchDrugType,      // the search result badge of a drug, green
    searchFlowchartType, // of a flowchart, deep teal
    searchAssistantType, // of a checklist or wizard, purple
    searchMarketType,    // of a market product, indigo
};

// The named colours whose light and dark values differ (AppTheme::named).
enum class ThemeColor {
    spotNoteFill,       // the drug page's spot note: its warm fill
    spotNoteBorder,     // and its amber border
    brandNames,         // the drug page's brand names card: title, icon and tags, teal
    brandNamesSquare,   // its icon square
    drugMarketProducts, // the drug page's market-products card, purple
    drugSource,         // the drug page's source card, blue
    drugSourceSquare,   // its icon square
    converterChipText,  // a unit converter chip's text while not chosen
    searchFocusGlow,    // the glow around the focused search field
    footerBackground,   // the site footer's band
    triageHeaderTop,    // the triage header's gradient, top
    triageHeaderBottom, // and bottom
    triagePage,         // the triage page's background
};

// The named colours of the platform-gate page's background and panel (both themes).
struct GatePageColors {
    QColor gradientTop;
    QColor gradientMiddle;
    QColor panel;
    QColor panelBorder;
    QColor panelShadow;
};

// One text style of the theme: pixel size (fractions allowed), weight, colour and slant.
struct TextStyle {
    double pixelSize = 14;
    QFont::Weight weight = QFont::Normal;
    QColor color{}; // none: the label's tone gives it
    bool italic = false;
    bool underline = false;
    double letterSpacing = 0; // pixels added between letters (small capitals labels)

    // The same style in another colour.
    TextStyle in(const QColor& other) const {
        TextStyle style = *this;
        style.color = other;
        return style;
    }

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
    QColor onAccent;      // text, icons and knobs drawn on a filled accent colour (white)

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
    // The theme a widget shows: the one whose palette it follows (the application palette,
    // which the root view sets). Shared widgets read it in paintEvent and on PaletteChange.
    static const AppTheme& of(const QWidget* widget);

    // An accent colour by name, the same in both themes.
    static QColor accent(Accent accent);
    // A named colour of this theme (its light or dark value).
    QColor named(ThemeColor color) const;
    // The black of shadows and of the modal backdrop, at an alpha of 0..255.
    static QColor shadow(int alpha = 255);
    // The colour a share t (0..1) of the way towards white (tint) or black (shade).
    static QColor tint(const QColor& color, double t);
    static QColor shade(const QColor& color, double t);
    // Every accent, for checks that go through them all.
    static const QList<Accent>& accents();

    // The colour to draw text of `color` on the opaque `ground`: the colour itself when it
    // reaches a contrast of 4.5:1, else darkened (light theme) or lightened (dark theme) in
    // small steps until it does. Fills and bars keep the accent itself.
    QColor readableOn(const QColor& color, const QColor& ground) const;
    // The muted grey of small print and hints, as drawn on the opaque `ground`: the theme's
    // smallBodyText where it reaches 4.5:1 there, else darkened (light theme) or lightened
    // (dark theme) just enough.
    QColor mutedOn(const QColor& ground) const { return readableOn(smallBodyText, ground); }
    // The WCAG contrast ratio of two opaque colours (1 .. 21).
    static double contrastRatio(const QColor& a, const QColor& b);
    // The platform-gate page's own colours in this theme.
    GatePageColors gatePage() const;

    // A translucent colour laid over an opaque one.
    static QColor over(const QColor& top, const QColor& bottom);
    // The colour of the keyboard focus ring: the primary colour, readable on the page.
    QColor focusRing() const;

    // The application font: the toolkit's family at the medium body size.
    static QFont baseFont();

    QPalette palette() const;
    // The application-wide style sheet of this theme. It sets no font sizes (a style-sheet
    // font would override every widget's own font); cards are QFrames with the property
    // corCard set to true, and a text field with the property corBare set to true draws no box
    // of its own (it stands in one).
    QString styleSheet() const;

    // The font at a pixel size that may have a fraction (10.5 px and the like).
    static QFont fontWithPixelSize(QFont font, double pixels);

    // A severity or accent colour as text on this theme: in the dark theme a colour too dark to
    // read on the dark surfaces (the critical maroon) is mixed halfway towards white; other
    // colours are kept.
    QColor textAccent(const QColor& color) const;

    // Gives the whole application this theme: font, palette and style sheet. The root view calls
    // it on every theme change; shared widgets follow through their PaletteChange.
    static void applyToApplication(bool darkMode);

    // The colour a share t (0..1) of the way from `from` to `to`, alpha included.
    static QColor mix(const QColor& from, const QColor& to, double t);

    // The colour with the given opacity (0..1), its own alpha replaced.
    static QColor withOpacity(const QColor& color, double opacity);
};
