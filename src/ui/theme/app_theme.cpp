/*
 * Supplies the colours, fonts, palette and style sheet of a light and a dark theme. light() and
 * dark() each fill one shared theme on first use, and of() chooses between them by the stored
 * setting or by a widget's window colour. applyToApplication() sets the font, palette and style
 * sheet for the whole application; the palette's window colour is also what of() reads back from
 * widgets, so the two must agree. The colour helpers rest on mix() and on a contrast measure, with
 * which readableOn() shifts a colour until text in it can be read.
 */
#include "ui/theme/app_theme.h"

#include "system/providers/theme_provider.h"
#include "ui/theme/check_box_style.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
// Reads the value as 0xAARRGGBB and keeps its alpha: 0xF2323845 has alpha 242 of 255, about 95 %
// opaque. A value written without the leading FF would be fully clear.
QColor argb(quint32 value) {
    return QColor::fromRgba(value);
}

// Copies colours out of the theme, so it has to run after titleText, smallBodyText and
// appBarForeground are set. A colour changed afterwards would not reach the styles.
void setTextStyles(AppTheme& t) {
    t.titleLarge = {AppTheme::largeTitleSize, QFont::Bold, t.titleText};
    t.titleMedium = {AppTheme::mediumBodySize, QFont::DemiBold, t.titleText};
    t.bodyMedium = {AppTheme::mediumBodySize, QFont::Normal, t.titleText};
    t.bodySmall = {AppTheme::smallBodySize, QFont::Normal, t.smallBodyText};
    t.appBarTitle = {AppTheme::appBarTitleSize, QFont::Bold, t.appBarForeground};
}
} // namespace

// Family and other traits come from `base`, while size, weight, italic and underline are
// overwritten. A letter spacing of 0 means "leave as is": spacing that `base` already has stays.
QFont TextStyle::font(QFont base) const {
    base = AppTheme::fontWithPixelSize(base, pixelSize);
    base.setWeight(weight);
    base.setItalic(italic);
    base.setUnderline(underline);
    if (letterSpacing != 0) {
        base.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return base;
}

// Starts from the label's own font and palette and changes only the text colour there, so its
// other palette roles survive.
void TextStyle::applyTo(QLabel* label) const {
    label->setFont(font(label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Asks the stored setting, not what is on screen; the overload below works without a container and
// judges by the colours a widget really has.
const AppTheme& AppTheme::of(StateContainer& container) {
    return forMode(container.get(themeProvider).current() == ThemeMode::dark);
}

const AppTheme& AppTheme::of(const QWidget* widget) {
    // A style sheet's "background: transparent" leaves a clear window colour: the theme is then
    // the one of the nearest widget that has a colour, else the application's.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QColor window = w->palette().color(QPalette::Window);
        if (window.alpha() > 0) {
            // Lightness runs from 0 to 255 as the mean of the largest and smallest channel. The
            // light page colour 0xFFF0F4F8 gives 244 and the dark one 0xFF0F1117 gives 19, so 128
            // separates them with a wide margin.
            return forMode(window.lightness() < 128);
        }
    }
    // Also reached for a null widget, since the loop then has no step.
    return forMode(QApplication::palette().color(QPalette::Window).lightness() < 128);
}

// The colours don't depend on the mode; textAccent() and readableOn() adapt one to a dark theme or
// a given ground. There is no default label, so a compiler that checks switches over enums can
// point out an accent without a case. platformGate leaves the switch and takes the colour after
// it, as would a value outside the enum.
QColor AppTheme::accent(Accent accent) {
    switch (accent) {
    case Accent::favorite:
        return argb(0xFFFFC107);
    case Accent::lightMode:
        return argb(0xFFD69E2E);
    case Accent::darkMode:
        return argb(0xFF4C51BF);
    case Accent::settings:
        return argb(0xFF718096);
    case Accent::references:
        return argb(0xFFB7791F);
    case Accent::version:
        return argb(0xFF319795);
    case Accent::language:
        return argb(0xFF2B6CB0);
    case Accent::conditions:
        return argb(0xFFC0392B);
    case Accent::featured:
        return argb(0xFF856404);
    case Accent::featuredBadge:
        return argb(0xFFFFC107);
    case Accent::drug:
        return argb(0xFFE53E3E);
    case Accent::calculator:
        return argb(0xFF3182CE);
    case Accent::assistant:
        return argb(0xFF38A169);
    case Accent::flowchart:
        return argb(0xFF9F7AEA);
    case Accent::marketProduct:
        return argb(0xFFDD6B20);
    case Accent::neutral:
        return argb(0xFF6B7280);
    case Accent::marketSection:
        return argb(0xFF805AD5);
    case Accent::flowchartsSection:
        return argb(0xFF319795);
    case Accent::assistantsSection:
        return argb(0xFFE67E22);
    case Accent::success:
        return argb(0xFF4CAF50);
    case Accent::successStrong:
        return argb(0xFF388E3C);
    case Accent::successIcon:
        return argb(0xFF43A047);
    case Accent::danger:
        return argb(0xFFF44336);
    case Accent::dangerStrong:
        return argb(0xFFD32F2F);
    case Accent::unassessed:
        return argb(0xFF9E9E9E);
    case Accent::unassessedBar:
        return argb(0xFFE0E0E0);
    case Accent::unassessedStrong:
        return argb(0xFF616161);
    case Accent::warning:
        return argb(0xFFFF9800);
    case Accent::info:
        return argb(0xFF2196F3);
    case Accent::infoStrong:
        return argb(0xFF1976D2);
    case Accent::wizard:
        return argb(0xFF9C27B0);
    case Accent::wizardStrong:
        return argb(0xFF7B1FA2);
    case Accent::checklist:
        return argb(0xFF009688);
    case Accent::checklistStrong:
        return argb(0xFF00796B);
    case Accent::triageFlowchart:
        return argb(0xFF0F766E);
    case Accent::triageWizard:
        return argb(0xFFE67E22);
    case Accent::confidenceHigh:
        return argb(0xFF16A34A);
    case Accent::confidenceMedium:
        return argb(0xFFD97706);
    case Accent::sync:
        return argb(0xFF2B6CB0);
    case Accent::marketCard:
        return argb(0xFF805AD5);
    case Accent::converter:
        return argb(0xFF2B6CB0);
    case Accent::copied:
        return argb(0xFF38A169);
    case Accent::assistantEntry:
        return argb(0xFF2B6CB0);
    case Accent::brand:
        return argb(0xFF2B6CB0);
    case Accent::logoTrace:
        return QColor(Qt::white);
    case Accent::notice:
        return argb(0xF2323845);
    case Accent::searchDrugType:
        return argb(0xFF2E7D32);
    case Accent::searchFlowchartType:
        return argb(0xFF00695C);
    case Accent::searchAssistantType:
        return argb(0xFF6A1B9A);
    case Accent::searchMarketType:
        return argb(0xFF4527A0);
    case Accent::platformGate:
        break;
    }
    return argb(0xFF0F766E);
}

// Kept by hand beside the enum and the switch in accent(): a new accent has to be entered here
// too, or code that walks this list passes over it. The list is built once, so the reference stays
// valid.
const QList<Accent>& AppTheme::accents() {
    static const QList<Accent> all{
        Accent::favorite,
        Accent::lightMode,
        Accent::darkMode,
        Accent::settings,
        Accent::references,
        Accent::version,
        Accent::language,
        Accent::conditions,
        Accent::featured,
        Accent::featuredBadge,
        Accent::drug,
        Accent::calculator,
        Accent::assistant,
        Accent::flowchart,
        Accent::marketProduct,
        Accent::platformGate,
        Accent::neutral,
        Accent::marketSection,
        Accent::flowchartsSection,
        Accent::assistantsSection,
        Accent::success,
        Accent::successStrong,
        Accent::successIcon,
        Accent::danger,
        Accent::dangerStrong,
        Accent::unassessed,
        Accent::unassessedBar,
        Accent::unassessedStrong,
        Accent::warning,
        Accent::info,
        Accent::infoStrong,
        Accent::wizard,
        Accent::wizardStrong,
        Accent::checklist,
        Accent::checklistStrong,
        Accent::triageFlowchart,
        Accent::triageWizard,
        Accent::confidenceHigh,
        Accent::confidenceMedium,
        Accent::sync,
        Accent::marketCard,
        Accent::converter,
        Accent::copied,
        Accent::assistantEntry,
        Accent::brand,
        Accent::logoTrace,
        Accent::notice,
        Accent::searchDrugType,
        Accent::searchFlowchartType,
        Accent::searchAssistantType,
        Accent::searchMarketType,
    };
    return all;
}

// Unlike accent(), this depends on the theme it is called on. Some dark variants reuse `surface`
// instead of a fixed value and so follow it when it changes. A value without a case falls back to
// `primary`.
QColor AppTheme::named(ThemeColor color) const {
    // The light value comes first, the dark one second; swapped arguments would compile without a
    // word.
    const auto pick = [this](quint32 light, quint32 dark) {
        return argb(isDark ? dark : light);
    };
    switch (color) {
    case ThemeColor::spotNoteFill:
        return pick(0xFFFFF8F0, 0xFF2D1800);
    case ThemeColor::spotNoteBorder:
        // The dark border is 70 % opaque, so the fill or page under it shows through and shifts
        // the colour seen.
        return isDark ? withOpacity(argb(0xFF6D3A00), 0.7) : argb(0xFFFFCC80);
    case ThemeColor::brandNames:
        return pick(0xFF00796B, 0xFF4DB6AC);
    case ThemeColor::brandNamesSquare:
        return pick(0xFFE0F2F1, 0xFF002925);
    case ThemeColor::drugMarketProducts:
        return pick(0xFF805AD5, 0xFFB794F4);
    case ThemeColor::drugSource:
        return pick(0xFF1565C0, 0xFF90CAF9);
    case ThemeColor::drugSourceSquare:
        return pick(0xFFE3F2FD, 0xFF1A2D3A);
    case ThemeColor::converterChipText:
        return isDark ? argb(0xFFBFD7F2) : accent(Accent::converter);
    case ThemeColor::searchFocusGlow:
        return pick(0xFFEBF4FF, 0xFF1A2A4A);
    case ThemeColor::footerBackground:
        return isDark ? surface : argb(0xFFF8FAFC);
    case ThemeColor::triageHeaderTop:
        return pick(0xFF2B6CB0, 0xFF1E3A5F);
    case ThemeColor::triageHeaderBottom:
        return pick(0xFF0F766E, 0xFF134E4A);
    case ThemeColor::triagePage:
        return isDark ? surface : argb(0xFFF4F6F9);
    }
    return primary;
}

QColor AppTheme::shadow(int alpha) {
    return QColor(0, 0, 0, alpha);
}

// A `t` of 0 keeps the colour and 1 gives white. Since mix() blends alpha too, a translucent
// colour also grows more opaque on the way; shade() does the same towards black.
QColor AppTheme::tint(const QColor& color, double t) {
    return mix(color, QColor(Qt::white), t);
}

QColor AppTheme::shade(const QColor& color, double t) {
    return mix(color, QColor(Qt::black), t);
}

namespace {
double channel(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored; a translucent colour
// has to be laid on its ground with over() first to be measured as seen.
double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

// The order of the two colours makes no difference. The result runs from 1 for equal luminance to
// 21 for black and white, (1 + 0.05) / (0 + 0.05).
double AppTheme::contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Treats `bottom` as opaque whatever its alpha, and returns an opaque colour. Black at 25 % over
// white leaves 0.75 in each channel.
QColor AppTheme::over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)), 1.0f);
}

// Returns the colour itself when it already reaches the ratio, otherwise the first of 40 equal
// steps towards black or white that does, so the hue changes as little as needed. 0xFFFF9800 on
// white starts at about 2.2 and passes at step 14, a mix of 0.35, with about 4.8. The alpha of
// both arguments is dropped.
QColor AppTheme::readableOn(const QColor& color, const QColor& ground) const {
    constexpr double wanted = 4.5;
    // Measured as drawn: eight bits a channel, so that rounding never takes a colour that just
    // reaches the ratio below it.
    const QColor drawnGround = QColor::fromRgb(ground.rgb());
    const QColor opaque = QColor::fromRgb(color.rgb());
    if (contrastRatio(opaque, drawnGround) >= wanted) {
        return opaque;
    }
    // Towards black on light grounds, towards white on dark ones.
    const QColor target = luminance(ground) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 40; ++step) {
        const QColor candidate = QColor::fromRgb(mix(opaque, target, step / 40.0).rgb());
        if (contrastRatio(candidate, drawnGround) >= wanted) {
            return candidate;
        }
    }
    return target;
}

// Both lists fill the result by position, so a change to the order of its members has to be made
// in both branches. The dark second colour lies 13 % of the way from `surface` to `primary`: its
// red goes from 30 towards 66 and lands near 35.
GatePageColors AppTheme::gatePage() const {
    if (isDark) {
        return {argb(0xFF08111F), mix(surface, primary, 0.13),
                withOpacity(surfaceContainerHighest, 0.24), withOpacity(QColor(Qt::white), 0.08),
                withOpacity(QColor(Qt::black), 0.40)};
    }
    return {argb(0xFFEEF5FF), argb(0xFFF7FBFF), argb(0xFFF2F7FD), withOpacity(primary, 0.12),
            withOpacity(primary, 0.12)};
}

// Both primaries already pass against their page, with about 4.9 in the light theme and 6.2 in the
// dark one, so the ring is `primary` itself. The check takes effect once either colour is changed.
QColor AppTheme::focusRing() const {
    return readableOn(primary, pageBackground);
}

// Can be called again at each change of mode: the font comes out the same, and palette and style
// sheet are replaced as a whole. The two have to change together, because the sheet carries
// colours of its own as text and doesn't follow the palette.
void AppTheme::applyToApplication(bool darkMode) {
    const AppTheme& theme = forMode(darkMode);
    CheckBoxStyle::install();
    QApplication::setFont(baseFont());
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(theme.styleSheet());
}

// Keeps the family of the current application font and fixes only the size, so repeated calls
// don't add up.
QFont AppTheme::baseFont() {
    QFont font = QApplication::font();
    font.setPixelSize(mediumBodySize);
    return font;
}

QFont AppTheme::fontWithPixelSize(QFont font, double pixels) {
    // setPixelSize() takes whole numbers only, so a size without a fraction goes there and the
    // others go through points: 13.5 pixels at 96 dpi become 13.5 * 72 / 96 = 10.125 points.
    if (pixels == double(int(pixels))) {
        font.setPixelSize(int(pixels));
        return font;
    }
    // Point sizes take fractions; at the toolkit's logical 96 dpi a point is 4/3 pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Before a screen is known, 96 dpi stands in, which keeps the division defined.
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(pixels * 72.0 / dpi);
    return font;
}

// Moves each channel, alpha included, in a straight line from `from` at 0 to `to` at 1. Nothing
// here limits `t`, so callers keep it in that range.
QColor AppTheme::mix(const QColor& from, const QColor& to, double t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// Replaces the alpha instead of scaling it: a colour that was half clear and is given 0.7 ends at
// 0.7, not 0.35.
QColor AppTheme::withOpacity(const QColor& color, double opacity) {
    QColor result = color;
    result.setAlphaF(float(opacity));
    return result;
}

// Built on the first call and kept until the program ends, so callers may hold the reference. A
// switch of mode doesn't alter this object; code that kept it has to ask of() again.
const AppTheme& AppTheme::light() {
    static const AppTheme theme = [] {
        AppTheme t;
        t.isDark = false;
        t.primary = argb(0xFF2B6CB0);
        t.onPrimary = Qt::white;
        t.secondary = argb(0xFF03DAC6);
        t.onSecondary = Qt::black;
        t.error = argb(0xFFB00020);
        t.onError = Qt::white;
        t.surface = Qt::white;
        t.onSurface = argb(0xFF1A202C);
        t.surfaceContainerHighest = argb(0xFFF0F4F8);
        t.background = Qt::white;
        t.onBackground = Qt::black;
        t.pageBackground = argb(0xFFF0F4F8);
        t.divider = argb(0xFFCBD5E0);
        t.cardColor = Qt::white;
        t.cardBorder = argb(0xFFCBD5E0);
        t.inputFill = argb(0xFFF0F4F8);
        t.inputBorder = argb(0xFFCBD5E0);
        t.inputFocusBorder = argb(0xFF2B6CB0);
        t.appBarBackground = Qt::white;
        t.appBarForeground = argb(0xFF1A202C);
        t.titleText = argb(0xFF1A202C);
        t.smallBodyText = argb(0xFF718096);
        t.onAccent = Qt::white;
        setTextStyles(t);
        return t;
    }();
    return theme;
}

// As in light(), cards are lighter than the page. The input fill differs: here it is lighter still
// than the cards, while light() gives it the page's own colour. onError is black here because the
// error colour is paler.
const AppTheme& AppTheme::dark() {
    static const AppTheme theme = [] {
        AppTheme t;
        t.isDark = true;
        t.primary = argb(0xFF4299E1);
        t.onPrimary = Qt::white;
        t.secondary = argb(0xFF03DAC6);
        t.onSecondary = Qt::black;
        t.error = argb(0xFFCF6679);
        t.onError = Qt::black;
        t.surface = argb(0xFF1E2130);
        t.onSurface = argb(0xFFE2E8F0);
        t.surfaceContainerHighest = argb(0xFF0F1117);
        t.background = argb(0xFF121212);
        t.onBackground = Qt::white;
        t.pageBackground = argb(0xFF0F1117);
        t.divider = argb(0xFF2D3748);
        t.cardColor = argb(0xFF1E2130);
        t.cardBorder = argb(0xFF2D3748);
        t.inputFill = argb(0xFF252840);
        t.inputBorder = argb(0xFF2D3748);
        t.inputFocusBorder = argb(0xFF4299E1);
        t.appBarBackground = argb(0xFF1E2130);
        t.appBarForeground = argb(0xFFE2E8F0);
        t.titleText = argb(0xFFE2E8F0);
        t.smallBodyText = argb(0xFF8899AA);
        t.onAccent = Qt::white;
        setTextStyles(t);
        return t;
    }();
    return theme;
}

// setColor() without a group sets the active, inactive and disabled state alike, so disabled text
// is not greyed by this palette. Roles not named here keep the default palette's colours.
QPalette AppTheme::palette() const {
    QPalette p;
    // of() tells the themes apart by this role, so the page colour has to stay below 128 in
    // lightness for the dark theme and at or above it for the light one.
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, onSurface);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, surfaceContainerHighest);
    p.setColor(QPalette::Text, onSurface);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, onSurface);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, onPrimary);
    p.setColor(QPalette::PlaceholderText, smallBodyText);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, onSurface);
    p.setColor(QPalette::Link, primary);
    p.setColor(QPalette::Mid, divider);
    return p;
}

// Lifts an accent that is too dark for text on a dark theme halfway to white: 0xFF0F766E has a
// lightness of about 0.26, and its red goes from 15 to 135. Alpha stays as it was, which tint()
// would not do. It is a fixed step with no contrast measured; readableOn() is the one that
// guarantees a ratio.
QColor AppTheme::textAccent(const QColor& color) const {
    if (!isDark || color.lightnessF() >= 0.4) {
        return color;
    }
    return QColor::fromRgbF(float(color.redF() + (1 - color.redF()) * 0.5),
                            float(color.greenF() + (1 - color.greenF()) * 0.5),
                            float(color.blueF() + (1 - color.blueF()) * 0.5),
                            float(color.alphaF()));
}

// Several rules match on properties such as corCard or filled. Qt evaluates these when it polishes
// a widget, so a property set after that needs the widget's style to be polished again before the
// look changes.
QString AppTheme::styleSheet() const {
    const auto c = [](const QColor& color) {
        // Written as #AARRGGBB, which style sheets read with alpha first, so translucent colours
        // survive: `primary` of the light theme at 0.08 becomes #142b6cb0.
        return color.name(QColor::HexArgb);
    };
    // Each arg() call fills the lowest numbers still open, so the calls must follow the numbering:
    // two borders and fills for %1 and %2, the radius for %3, four colours for %4 to %7, the card
    // radius for %8, the last two for %9 and %10. A new placeholder in the middle shifts all that
    // follow. The button rules are a second string with numbers of their own, filled before the
    // two are joined.
    return QStringLiteral(
               "QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QDateEdit, QSpinBox,"
               " QDoubleSpinBox {"
               " background: %1; border: 1.5px solid %2; border-radius: %3px;"
               " padding: 10px 12px; color: %4; selection-background-color: %5; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus,"
               " QDateEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus { border-color: %5; }"
               // A text field that stands in a box drawn around it (corBare set to true).
               "QPlainTextEdit[corBare=\"true\"] { background: transparent; border: none;"
               " padding: 0; }"
               // An input whose value is out of its range or unreadable.
               "QLineEdit[inputWarning=\"true\"] { border-color: %10; }"
               "QFrame[corCard=\"true\"] { background: %6; border: 1.5px solid %7;"
               " border-radius: %8px; }"
               "QToolTip { background: %9; color: %4; border: 1px solid %2; }"
               // The open list of a drop-down: a plain list under the box (kit/select_box.h
               // draws the closed box).
               "QComboBox { combobox-popup: 0; }"
               "QComboBox QAbstractItemView { background: %9; color: %4; border: 1px solid %2;"
               " outline: 0; selection-background-color: %5; }"
               "QComboBox QAbstractItemView::item { padding: 8px 12px; }")
               .arg(c(inputFill), c(inputBorder))
               .arg(inputRadius)
               .arg(c(onSurface), c(inputFocusBorder), c(cardColor), c(cardBorder))
               .arg(cardRadius)
               .arg(c(surface), c(error)) +
           // Buttons that ask for the filled or outlined look through a property.
           QStringLiteral("QPushButton[filled=\"true\"] { background: %1; color: %2; border: none;"
                          " border-radius: 8px; padding: 10px 18px; font-weight: 600; }"
                          "QPushButton[filled=\"true\"]:hover { background: %3; }"
                          "QPushButton[filled=\"true\"]:disabled { background: %4; color: %5; }"
                          "QPushButton[outlined=\"true\"] { background: transparent; color: %1;"
                          " border: 1.5px solid %1; border-radius: 8px; padding: 9px 16px;"
                          " font-weight: 600; }"
                          "QPushButton[outlined=\"true\"]:hover { background: %6; }")
               .arg(c(primary), c(onPrimary), c(primary.darker(112)),
                    c(withOpacity(onSurface, 0.12)), c(withOpacity(onSurface, 0.38)),
                    c(withOpacity(primary, 0.08)));
}
