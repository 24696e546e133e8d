/*
 * Builds the page that stands in for a calculator on the iOS gate: a bar, a card with a message,
 * and ways out to the web site, the flowcharts and the settings. The page object owns one layout
 * and fills it in rebuild(), which creates the whole widget tree for the current language and
 * theme. The widgets take both at construction and do not update themselves; their controls write
 * to the language and theme providers, whose change signals lead back to rebuild(). Shadows are
 * painted by the parent of the widget that casts them, and the side margins follow the width of
 * the body.
 */
#include "ui/screens/ios_gate_page.h"

#include "core/data/l10n/i18n.h"
#include "system/config/legal_urls.h"
#include "system/providers/language_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/kit/card.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/tap_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/transparent_scroll_area.h"
#include "ui/platform/uri_helper.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/accent_icon_button.h"
#include "ui/widgets/lang_selector.h"
#include "ui/widgets/site_footer.h"
#include "ui/widgets/stacked_brand_title.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// One hue serves both themes; the places that use it adapt it through opacity, a mix or a tint.
const QColor teal = AppTheme::accent(Accent::platformGate);
constexpr int heroMaxWidth = 720;
// The first width that counts as wide: sideInsetFor gives 14 at 429 pixels and 22 at 430.
constexpr int narrowBodyWidth = 430;

QColor opacity(const QColor& color, double alpha) {
    return AppTheme::withOpacity(color, alpha);
}

void drawGlyph(QPainter& painter, const QRectF& box, const QString& iconName, int size,
               const QColor& color) {
    kit::paintGlyph(painter, box, iconName, size, color);
}

// A soft shadow under a rounded box, spreading `spread` pixels, offset downwards.
void paintSoftShadow(QPainter& painter, const QRectF& box, double radius, const QColor& color,
                     double offsetY, double spread) {
    // The shared helper receives twice the spread: 26 for the hero card goes in as 52, 12 for the
    // site button as 24.
    kit::paintSoftShadow(painter, box, radius, color, offsetY, 2 * spread);
}

// Centred text wrapped at blanks with its own line height.
TextLabel* spacedText(const QString& text, const QFont& font, const QColor& color,
                      double lineHeight, QWidget* parent) {
    auto* label = new TextLabel(text, parent);
    label->setFont(font);
    label->setColor(color);
    label->setLineHeight(lineHeight);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// One line of text shortened with "…" when it does not fit.
TextLabel* elidedText(const QString& text, const QFont& font, const QColor& color,
                      QWidget* parent) {
    auto* label = new TextLabel(text, parent);
    label->setWrap(TextLabel::Wrap::elide);
    label->setFont(font);
    label->setColor(color);
    return label;
}

// The pill with the platform's name at the top of the card.
class PlatformBadge : public QWidget {
public:
    // Keeps a reference to the theme, not a copy, so the theme object has to outlive the badge.
    // The same holds for the other widgets here with a reference member m_theme.
    PlatformBadge(const AppTheme& theme, bool dark, QWidget* parent)
        : QWidget(parent), m_theme(theme), m_dark(dark) {
        setObjectName(QStringLiteral("iosGateBadge"));
        setAccessibleName(text());
        m_font = font();
        m_font.setPixelSize(12);
        m_font.setWeight(QFont::Black);
        m_font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        // Measured only after size, weight and letter spacing are set, since all three change the
        // width. The fixed size then holds the text plus 12 pixels at each side and 6 above and
        // below.
        const QFontMetrics metrics(m_font);
        setFixedSize(metrics.horizontalAdvance(text()) + 2 * 12, metrics.height() + 2 * 6);
    }
    // The constructor measures this string and paintEvent draws it, so the size and the drawing
    // cannot drift apart.
    static QString text() { return QStringLiteral("iOS"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its outline, so the box moves in by half the 1-pixel border;
        // otherwise the outer half would be clipped at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = box.height() / 2;
        painter.setBrush(opacity(m_theme.primary, m_dark ? 0.20 : 0.08));
        painter.setPen(QPen(opacity(m_theme.primary, m_dark ? 0.36 : 0.18), 1));
        painter.drawRoundedRect(box, r, r);
        painter.setFont(m_font);
        painter.setPen(m_theme.primary);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    const AppTheme& m_theme;
    bool m_dark;
    QFont m_font;
};

// The round emblem: a calculator with a small "blocked" mark at its lower right.
class BlockedCalculatorEmblem : public QWidget {
public:
    BlockedCalculatorEmblem(const AppTheme& theme, bool dark, QWidget* parent)
        : QWidget(parent), m_theme(theme), m_dark(dark) {
        setObjectName(QStringLiteral("iosGateEmblem"));
        setFixedSize(86, 86);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Matches the fixed size of 86 set in the constructor; the position of the mark below is
        // worked out from the same number, so the three change together.
        const QRectF circle(0, 0, 86, 86);
        QLinearGradient shade(circle.topLeft(), circle.bottomRight());
        shade.setColorAt(0, opacity(m_theme.primary, m_dark ? 0.38 : 0.20));
        shade.setColorAt(1, opacity(teal, m_dark ? 0.26 : 0.14));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawEllipse(circle);
        drawGlyph(painter, circle, QStringLiteral("calculate"), 38, m_theme.primary);
        // The scheme has no error-container colours: the error pair stands in.
        const QRectF mark(86 - 19 - 23, 86 - 18 - 23, 23, 23);
        painter.setBrush(m_theme.error);
        painter.setPen(QPen(m_theme.surface, 2));
        // The mark covers 44 to 67 across and 45 to 68 down. Moving the ellipse in by 1 lets the
        // 2-pixel ring end exactly on that box, and the ring's surface colour sets the mark off
        // from the emblem.
        painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
        drawGlyph(painter, mark, QStringLiteral("block"), 14, m_theme.onError);
    }

private:
    const AppTheme& m_theme;
    bool m_dark;
};

// The outlined pill that switches between the light and the dark theme.
class ThemeModeButton : public TapButton {
public:
    ThemeModeButton(const AppTheme& theme, bool dark, const QString& lang, QWidget* parent)
        : TapButton(parent), m_dark(dark) {
        setObjectName(QStringLiteral("iosGateThemeButton"));
        // Colour, icon and label show the mode a tap leads to, not the current one: in the dark
        // theme the button offers the light mode.
        m_color = AppTheme::accent(dark ? Accent::lightMode : Accent::language);
        m_icon = dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode");
        const QString label =
            i18n::t(dark ? QStringLiteral("ui.lightMode") : QStringLiteral("ui.darkMode"), lang);
        kit::setButtonText(this, label);
        setAccessibleName(label);
        m_font = font();
        m_font.setPixelSize(14);
        m_font.setWeight(QFont::Medium);
        Q_UNUSED(theme);
        const QFontMetrics metrics(m_font);
        // Across: 14 padding, 18 icon, 8 gap, the label, 14 padding, so a label 60 pixels wide
        // gives 114. The height is at least 12 + 18 + 12 = 42 and grows with a taller font.
        // paintEvent repeats these offsets, so change both together.
        setFixedSize(14 + 18 + 8 + metrics.horizontalAdvance(label) + 14,
                     12 + std::max(18, metrics.height()) + 12);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half of the 1.2-pixel outline, so that the stroke stays inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        const double r = box.height() / 2;
        if (isHovered() || isDown()) {
            // A held button is usually hovered too, so the pressed state is tested here and wins
            // with the stronger tint.
            painter.setBrush(opacity(m_color, isDown() ? 0.14 : 0.07));
        } else {
            painter.setBrush(Qt::NoBrush);
        }
        painter.setPen(QPen(opacity(m_color, 0.45), 1.2));
        painter.drawRoundedRect(box, r, r);
        const double iconTop = (height() - 18) / 2.0;
        drawGlyph(painter, QRectF(14, iconTop, 18, 18), m_icon, 18, m_color);
        painter.setFont(m_font);
        painter.setPen(m_color);
        // The text starts at 40, after padding, icon and gap, and leaves 14 at the right. It needs
        // no ellipsis because the constructor sized the button to the whole label.
        painter.drawText(QRectF(14 + 18 + 8, 0, width() - (14 + 18 + 8) - 14, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocus(painter, box, r);
    }

private:
    bool m_dark;
    QColor m_color;
    QString m_icon;
    QFont m_font;
};

// The wide filled button that opens the product's web site.
class SiteButton : public TapButton {
public:
    SiteButton(const AppTheme& theme, const QString& lang, QWidget* parent)
        : TapButton(parent), m_theme(theme) {
        setObjectName(QStringLiteral("iosGateSiteButton"));
        const QString label = i18n::t(QStringLiteral("iosGate.openSite"), lang);
        kit::setButtonText(this, label);
        setAccessibleName(label);
        setFixedHeight(56);
        // Ignored makes the layout disregard the width hint, so a long translation cannot widen
        // the card. The button takes the width it is given and paintEvent shortens the label.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_font = font();
        m_font.setPixelSize(14);
        m_font.setWeight(QFont::Black);
    }
    // Public because HeroCard rounds the button's shadow with the same radius.
    static constexpr double radius = 18;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        QLinearGradient fill(box.topLeft(), box.topRight());
        fill.setColorAt(0, m_theme.primary);
        fill.setColorAt(1, AppTheme::mix(m_theme.primary, teal, 0.34));
        painter.fillPath(path, fill);
        if (isHovered() || isDown()) {
            // The state is a translucent layer over the gradient, so the gradient's colours stay
            // visible beneath it.
            painter.fillPath(path, opacity(m_theme.onPrimary, isDown() ? 0.14 : 0.07));
        }
        const QFontMetrics metrics(m_font);
        const int iconSize = 20;
        const int gap = 10;
        // The width left for the label after 16 pixels at each side, the icon and the gap: a
        // button of 300 leaves 238. The floor of 0 keeps a very narrow button from asking for a
        // negative width.
        const int room = std::max(0, width() - 2 * 16 - iconSize - gap);
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
        // Icon and label are centred as one group. In a button of 300 a label of 120 makes a total
        // of 150, so the icon starts at 75 and the text at 105.
        const int total = iconSize + gap + metrics.horizontalAdvance(shown);
        const double x = (width() - total) / 2.0;
        drawGlyph(painter, QRectF(x, (height() - iconSize) / 2.0, iconSize, iconSize),
                  QStringLiteral("open_in_new"), iconSize, m_theme.onPrimary);
        painter.setFont(m_font);
        painter.setPen(m_theme.onPrimary);
        // This rectangle runs past the right edge, which does no harm: the label was already cut
        // to the room available, and the alignment is to the left.
        painter.drawText(QRectF(x + iconSize + gap, 0, width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
        paintFocus(painter, box, radius);
    }

private:
    const AppTheme& m_theme;
    QFont m_font;
};

// The data for one GateNavCard. The card keeps its own copy, so the list it comes from may go once
// the cards are built.
struct GateNavItem {
    QString icon;
    QString label;
    QString route;
    QColor accent;
};

// One way out of the page: a tinted card with its icon tile and label.
class GateNavCard : public TapButton {
public:
    GateNavCard(const GateNavItem& item, bool dark, QWidget* parent)
        : TapButton(parent), m_item(item), m_dark(dark) {
        // Drops the first character of the route, its slash, from the object name: a route "/ai"
        // would give "iosGateNav_ai".
        setObjectName(QStringLiteral("iosGateNav_") + item.route.mid(1));
        kit::setButtonText(this, item.label);
        setAccessibleName(item.label);
        // With the width hint ignored, the equal stretch factors in the row decide the width, and
        // a longer label does not take space from the other card.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_font = font();
        m_font.setPixelSize(14);
        m_font.setWeight(QFont::Black);
        // The tile of 28 sets the least height, 13 + 28 + 13 = 54; a taller font raises it.
        setFixedHeight(13 + std::max(28, QFontMetrics(m_font).height()) + 13);
    }
    QString route() const { return m_item.route; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor& accent = m_item.accent;
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, 16, 16);
        painter.fillPath(path, opacity(accent, m_dark ? 0.16 : 0.07));
        if (isHovered() || isDown()) {
            painter.fillPath(path, opacity(accent, isDown() ? 0.12 : 0.06));
        }
        painter.setPen(QPen(opacity(accent, m_dark ? 0.36 : 0.20), 1));
        painter.drawPath(path);

        const QFontMetrics metrics(m_font);
        // Takes off 14 at each side, the tile of 28 and the gap of 10: a card of 160 leaves 94 for
        // the label.
        const int room = std::max(0, width() - 2 * 14 - 28 - 10);
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
        const int total = 28 + 10 + metrics.horizontalAdvance(shown);
        // Centres tile and label together. A label that fills its 94 pixels in a card of 160 makes
        // a total of 132 and starts at 14; the lower bound keeps that padding on cards too narrow
        // for the group.
        const double x = std::max(14.0, (width() - total) / 2.0);
        const QRectF tile(x, (height() - 28) / 2.0, 28, 28);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, 9, 9);
        painter.fillPath(tilePath, opacity(accent, m_dark ? 0.22 : 0.12));
        drawGlyph(painter, tile, m_item.icon, 17, accent);
        painter.setFont(m_font);
        painter.setPen(m_dark ? AppTheme::tint(accent, 0.80) : accent);
        painter.drawText(QRectF(x + 28 + 10, 0, width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, shown);
        paintFocus(painter, box, 16);
    }

private:
    GateNavItem m_item;
    bool m_dark;
    QFont m_font;
};

// The page's bar: the brand title, then the language pill and the theme button.
class GateAppBar : public QWidget {
public:
    // The bar has no update path of its own. A change of language or theme replaces it along with
    // the rest of the page.
    GateAppBar(StateContainer& container, const AppTheme& theme, bool dark, const QString& lang,
               QWidget* parent)
        : QWidget(parent), m_theme(theme) {
        setObjectName(QStringLiteral("iosGateAppBar"));
        setFixedHeight(56);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 0, 0);
        row->setSpacing(0);
        auto* title = new StackedBrandTitle(this);
        // Starts from the title's own palette, so that only the two roles set here change.
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, theme.onSurface);
        palette.setColor(QPalette::Highlight, theme.primary);
        title->setPalette(palette);
        // The title is the one stretching item, so it takes the width that the two controls leave
        // and pushes them to the right.
        row->addWidget(title, 1);
        row->addSpacing(16);
        auto* language = new LangSelector(lang, true, this);
        // The handler only writes the provider; the new language reaches the widgets through the
        // page's rebuild(). The selector is the context object, so the connection ends with it,
        // while the container has to live as long as the selector does.
        QObject::connect(
            language, &LangSelector::languageChosen, language,
            [&container](const QString& code) { container.get(languageProvider).setLang(code); });
        row->addWidget(language, 0, Qt::AlignVCenter);
        row->addSpacing(4);
        // Follows the same rule as ThemeModeButton: icon, accent and label belong to the mode that
        // a tap switches to.
        auto* toggle = new AccentIconButton(
            dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"),
            AppTheme::accent(dark ? Accent::lightMode : Accent::language),
            i18n::t(dark ? QStringLiteral("ui.lightMode") : QStringLiteral("ui.darkMode"), lang),
            true, this);
        toggle->setObjectName(QStringLiteral("iosGateBarTheme"));
        StateContainer* c = &container;
        connect(toggle, &QAbstractButton::clicked, toggle, [c] { c->get(themeProvider).toggle(); });
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_theme.appBarBackground);
    }

private:
    const AppTheme& m_theme;
};

// The card in the middle of the page.
class HeroCard : public QWidget {
public:
    // Fills the column from top to bottom, so the order of the statements is the order on screen.
    // The spacing is 0 and each gap is added by hand, because the gaps differ.
    HeroCard(StateContainer& container, Router& router, const AppTheme& theme, bool dark,
             const QString& lang, QWidget* parent)
        : QWidget(parent), m_theme(theme), m_dark(dark) {
        setObjectName(QStringLiteral("iosGateHeroCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 22);
        column->setSpacing(0);

        column->addWidget(new PlatformBadge(theme, dark, this), 0, Qt::AlignHCenter);
        column->addSpacing(18);
        column->addWidget(new BlockedCalculatorEmblem(theme, dark, this), 0, Qt::AlignHCenter);
        column->addSpacing(20);

        QFont titleFont = font();
        titleFont.setPixelSize(24);
        titleFont.setWeight(QFont::Black);
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.45);
        auto* title = spacedText(i18n::t(QStringLiteral("iosGate.title"), lang), titleFont,
                                 theme.onSurface, 1.12, this);
        title->setObjectName(QStringLiteral("iosGateTitle"));
        column->addWidget(title);
        column->addSpacing(12);

        QFont messageFont = font();
        messageFont.setPixelSize(16);
        auto* message = spacedText(i18n::t(QStringLiteral("iosGate.message"), lang), messageFont,
                                   opacity(theme.onSurface, dark ? 0.74 : 0.66), 1.45, this);
        message->setObjectName(QStringLiteral("iosGateMessage"));
        column->addWidget(message);
        column->addSpacing(20);

        column->addWidget(makeControlPanel(container, theme, dark, lang));
        column->addSpacing(22);

        auto* siteButton = new SiteButton(theme, lang, this);
        m_site = siteButton;
        QPointer<QWidget> site(siteButton);
        StateContainer* c = &container;
        // The lambda copies lang, since the parameter refers to a local variable of rebuild() that
        // is gone by the time of a click. The container is held by pointer and has to outlive the
        // button.
        connect(siteButton, &QAbstractButton::clicked, siteButton, [c, site, lang] {
            if (site) {
                UriHelper::launchWithFallback(site, *c, legal_urls::websiteUri(), lang,
                                              UriHelper::LaunchMode::externalApplication);
            }
        });
        column->addWidget(m_site);
        column->addSpacing(14);

        const QList<GateNavItem> items{
            {QStringLiteral("account_tree"), i18n::t(QStringLiteral("ui.flowcharts"), lang),
             routes::flowcharts(), teal},
            {QStringLiteral("settings"), i18n::t(QStringLiteral("ui.settings"), lang),
             routes::settings(), AppTheme::accent(Accent::neutral)},
        };
        auto* navRow = new QHBoxLayout();
        navRow->setContentsMargins(0, 0, 0, 0);
        navRow->setSpacing(10);
        // A guarded pointer becomes null when the router is destroyed, and a later tap then does
        // nothing.
        QPointer<Router> target(&router);
        for (const GateNavItem& item : items) {
            auto* card = new GateNavCard(item, dark, this);
            // Copied for the handler, because the list of items ends with the constructor.
            const QString route = item.route;
            connect(card, &QAbstractButton::clicked, card, [target, route] {
                if (target) {
                    target->go(route);
                }
            });
            // Equal stretch gives equal widths: a hero card 360 pixels wide loses 48 to the
            // margins and 10 to the gap, which leaves 151 for each card.
            navRow->addWidget(card, 1);
        }
        column->addLayout(navRow);
    }

    // Public because GateContent draws the card's shadow with the same corners.
    static constexpr double radius = 30;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double border = 1.2;
        const QRectF box =
            QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        // The fill is not fully opaque, so a little of what lies behind the card shows through,
        // more of it in the dark theme.
        painter.fillPath(path, opacity(m_theme.surface, m_dark ? 0.82 : 0.96));
        painter.setPen(QPen(m_theme.gatePage().panelBorder, border));
        painter.drawPath(path);
        // The site button's shadow lies on the card, under the button.
        if (m_site) {
            // The button is a direct child of the card, so its geometry is already in the card's
            // coordinates. The shadow starts 6 pixels in at the sides and 4 down, then moves 8
            // down, so that it shows mainly below the button.
            paintSoftShadow(painter, QRectF(m_site->geometry()).adjusted(6, 4, -6, 0),
                            SiteButton::radius, opacity(m_theme.primary, 0.24), 8, 12);
        }
    }

private:
    QWidget* makeControlPanel(StateContainer& container, const AppTheme& theme, bool dark,
                              const QString& lang) {
        // The scheme's highest surface container stands for the dark panel's fill.
        CardLook look;
        look.fill = theme.gatePage().panel;
        look.border = opacity(theme.divider, dark ? 0.50 : 0.75);
        look.radius = 18;
        auto* panel = new Card(look, this);
        panel->setObjectName(QStringLiteral("iosGateControlPanel"));
        panel->column()->setContentsMargins(0, 0, 0, 0);
        // The panel already has a column layout and a widget can hold only one, so the flow layout
        // gets a host of its own.
        auto* flowHost = new QWidget(panel);
        panel->column()->addWidget(flowHost);
        auto* flow = new FlowLayout(flowHost, 12, Qt::AlignHCenter | Qt::AlignVCenter, 10);
        flow->setContentsMargins(12, 10, 12, 10);

        // Label and selector share one widget and count as a single item of the flow, so a line
        // break can fall before the theme button but not between these two.
        auto* language = new QWidget(panel);
        language->setObjectName(QStringLiteral("iosGateLanguage"));
        auto* languageRow = new QHBoxLayout(language);
        languageRow->setContentsMargins(0, 0, 0, 0);
        languageRow->setSpacing(0);
        QFont labelFont = font();
        labelFont.setPixelSize(14);
        labelFont.setWeight(QFont::ExtraBold);
        auto* label = elidedText(i18n::t(QStringLiteral("ui.language"), lang), labelFont,
                                 theme.onSurface, language);
        label->setObjectName(QStringLiteral("iosGateLanguageLabel"));
        languageRow->addWidget(label, 0, Qt::AlignVCenter);
        languageRow->addSpacing(8);
        auto* selector = new LangSelector(lang, false, language);
        StateContainer* owner = &container;
        // Writes to the same provider as the selector in the bar. The two need no link between
        // them, since rebuild() creates both anew with the chosen language.
        QObject::connect(
            selector, &LangSelector::languageChosen, selector,
            [owner](const QString& code) { owner->get(languageProvider).setLang(code); });
        selector->setObjectName(QStringLiteral("iosGateLangSelector"));
        languageRow->addWidget(selector, 0, Qt::AlignVCenter);
        flow->addWidget(language);

        auto* themeButton = new ThemeModeButton(theme, dark, lang, panel);
        StateContainer* c = &container;
        connect(themeButton, &QAbstractButton::clicked, themeButton,
                [c] { c->get(themeProvider).toggle(); });
        flow->addWidget(themeButton);
        return panel;
    }

    const AppTheme& m_theme;
    bool m_dark;
    // Set in the constructor and used by paintEvent to place the shadow. The card owns the button
    // as its parent.
    QWidget* m_site = nullptr;
};

// The scrolling content: the hero card, 24 pixels, the footer, centred vertically in at least
// the body's height. It paints the card's shadow.
class GateContent : public QWidget {
public:
    GateContent(const AppTheme& theme, bool dark, QWidget* parent)
        : QWidget(parent), m_theme(theme), m_dark(dark) {
        setObjectName(QStringLiteral("iosGateContent"));
    }
    // Separate from the constructor because the hero card is created with this widget as its
    // parent, so the content has to exist first.
    void setHero(QWidget* hero) { m_hero = hero; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_hero) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The card may sit inside a wrapper that limits its width, so its position is mapped to
        // this widget; its plain geometry would be relative to its direct parent.
        const QRectF card(QPointF(m_hero->mapTo(this, QPoint(0, 0))), QSizeF(m_hero->size()));
        // Drawn here because a widget cannot paint outside its own rectangle. A parent paints
        // before its children, so the card then covers the middle of the shadow.
        paintSoftShadow(painter, card.adjusted(8, 10, -8, 0), HeroCard::radius,
                        m_theme.gatePage().panelShadow, 18, 26);
    }

private:
    const AppTheme& m_theme;
    bool m_dark;
    QPointer<QWidget> m_hero;
};

// The body: the background gradient, two soft glows behind the content and the scroll view.
class GateBody : public QWidget {
public:
    GateBody(const AppTheme& theme, bool dark, QWidget* parent)
        : QWidget(parent), m_theme(theme), m_dark(dark) {
        setObjectName(QStringLiteral("iosGateBody"));
    }

    // To be called once, since it installs the body's layout. It takes the layout inside the
    // scrolled content as well, because the body is what sets that layout's margins.
    void setContent(QScrollArea* scroll, QLayout* contentLayout) {
        m_scroll = scroll;
        m_contentLayout = contentLayout;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        applyInsets();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The side margin depends on the body's width and may change when a resize crosses 430
        // pixels.
        applyInsets();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient background =
            IosCalculatorUnsupportedPage::backgroundGradient(m_theme, m_dark);
        // The gradient arrives with coordinates from 0 to 1 relative to the painted shape. These
        // calls restate it in pixels and keep its colour stops: in a body 800 high the middle
        // colour lies at 400.
        background.setStart(0, 0);
        background.setFinalStop(0, height());
        background.setCoordinateMode(QGradient::LogicalMode);
        painter.fillRect(rect(), background);
        // The circle reaches 78 pixels past the right edge and 92 above the top, so only part of
        // it shows. In a body 400 wide it runs from 238 to 478.
        paintGlow(painter, QRectF(width() - 240 + 78, -92, 240, 240), m_theme.primary,
                  m_dark ? 0.18 : 0.12);
        // The counterpart at the lower left, 88 pixels past the left edge and 96 below the bottom:
        // in a body 800 high it spans 676 to 896.
        paintGlow(painter, QRectF(-88, height() - 220 + 96, 220, 220), teal, m_dark ? 0.15 : 0.10);
    }

private:
    static void paintGlow(QPainter& painter, const QRectF& circle, const QColor& color,
                          double alpha) {
        QRadialGradient glow(circle.center(), circle.width() / 2);
        glow.setColorAt(0, opacity(color, alpha));
        // Fades to nothing exactly at the rim of the ellipse, so that no edge is visible.
        glow.setColorAt(1, opacity(color, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(circle);
    }

    void applyInsets() {
        // A resize can arrive before setContent has supplied the layout.
        if (!m_contentLayout) {
            return;
        }
        const int side = IosCalculatorUnsupportedPage::sideInsetFor(width());
        m_contentLayout->setContentsMargins(side, 28, side, 24);
    }

    const AppTheme& m_theme;
    bool m_dark;
    QScrollArea* m_scroll = nullptr;
    QLayout* m_contentLayout = nullptr;
};

} // namespace

// The layout has to exist before rebuild() runs, which fetches it and casts it to QVBoxLayout.
// Both connections use the page as receiver and end with it. The first rebuild() finds no content
// yet, so its check for unchanged values cannot stop it.
IosCalculatorUnsupportedPage::IosCalculatorUnsupportedPage(StateContainer& container,
                                                           Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router) {
    setObjectName(QStringLiteral("iosCalculatorUnsupportedPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&container.get(languageProvider), &StateHolderBase::changed, this,
            &IosCalculatorUnsupportedPage::rebuild);
    connect(&container.get(themeProvider), &StateHolderBase::changed, this,
            &IosCalculatorUnsupportedPage::rebuild);
    rebuild();
}

// The upper two colours are chosen by dark and the lowest comes from theme, so both arguments have
// to describe the same mode. The coordinates are relative to the painted shape, which lets a
// caller use the result at any size.
QLinearGradient IosCalculatorUnsupportedPage::backgroundGradient(const AppTheme& theme, bool dark) {
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    const GatePageColors colors = AppTheme::forMode(dark).gatePage();
    gradient.setColorAt(0, colors.gradientTop);
    gradient.setColorAt(0.5, colors.gradientMiddle);
    gradient.setColorAt(1, theme.surface);
    return gradient;
}

int IosCalculatorUnsupportedPage::sideInsetFor(int bodyWidth) {
    return bodyWidth >= narrowBodyWidth ? 22 : 14;
}

// Replaces the whole page content with one built for the current language and theme. State held by
// the old widgets, such as the scroll position, is not carried over.
void IosCalculatorUnsupportedPage::rebuild() {
    const QString lang = m_container.get(languageProvider).current();
    const bool dark = m_container.get(themeProvider).current() == ThemeMode::dark;
    // A change signal that leaves both values as they were keeps the present widgets. The test for
    // content lets the first call through.
    if (m_content && lang == m_lang && int(dark) == m_dark) {
        return;
    }
    m_lang = lang;
    m_dark = int(dark);
    const AppTheme& theme = AppTheme::of(m_container);

    // The old views may be running the handler that caused this rebuild: they go later.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (m_content) {
        layout->removeWidget(m_content);
        // Deletion waits for the event loop, so the old page is taken out of the layout and hidden
        // now; otherwise it would stay visible beside the new one until then.
        m_content->hide();
        m_content->deleteLater();
    }

    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("iosGatePageContent"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new GateAppBar(m_container, theme, dark, lang, page));

    auto* body = new GateBody(theme, dark, page);
    auto* scroll = new TransparentScrollArea(body);
    scroll->setObjectName(QStringLiteral("iosGateScroll"));

    // Created without a parent; the scroll area takes ownership in setWidget below.
    auto* content = new GateContent(theme, dark, nullptr);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setSpacing(0);
    // This stretch and its twin at the end share the spare height equally, which centres card and
    // footer. When the content is taller than the view, both shrink to nothing.
    contentColumn->addStretch(1);
    auto* hero = new HeroCard(m_container, m_router, theme, dark, lang, content);
    content->setHero(hero);
    // Limits the hero card to 720 pixels on wide windows.
    contentColumn->addWidget(new PageMaxWidth(hero, content, heroMaxWidth));
    contentColumn->addSpacing(24);
    contentColumn->addWidget(
        new SiteFooter(lang, m_container.get(launcherProvider).value(), content));
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on; the body paints
    // Sets the content's margins at once for the body's present width; later resizes adjust them.
    body->setContent(scroll, contentColumn);
    column->addWidget(body, 1);

    layout->addWidget(page);
    m_content = page;
    // A child added to a window already on screen starts out hidden, so it is shown here to take
    // the old page's place at once. During construction the page is not visible yet, and the
    // content appears together with it.
    if (isVisible()) {
        page->show();
    }
}
