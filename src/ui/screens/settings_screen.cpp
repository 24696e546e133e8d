#include "ui/screens/settings_screen.h"

#include "ui/kit/plain_text.h"
#include "ui/screens/settings_content_cards.h"

#include "core/data/l10n/i18n.h"
#include "system/providers/language_provider.h"
#include "system/providers/package_info_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/tap_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui/router.h"
#include "ui/routing/routes.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/settings_card.h"
#include "ui/widgets/site_footer.h"

#include <QAbstractButton>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int cardGap = 12;
constexpr int footerGap = 28;
constexpr int titleSmallSize = 14;

TextLabel* textLabel(const QString& text, double pixelSize, QFont::Weight weight,
                     const QColor& color, QWidget* parent) {
    return makeTextLabel(text, TextStyle{pixelSize, weight, color}, TextLabel::Wrap::wrapWords,
                         parent);
}

// True when the font (with the toolkit's fallbacks) draws every character of the text: a
// missing glyph (an empty box) gives false.
bool drawsAllOf(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            if (glyph == 0) {
                return false;
            }
        }
    }
    return !layout.glyphRuns().isEmpty();
}

// One language of the language card: the flag over the name. Its look moves between the
// plain and the current state over 150 ms.
class LangButton : public TapButton {
public:
    static constexpr int animationMs = 150;

    LangButton(QString code, QString name, QString flag, bool current, bool wasCurrent,
               QWidget* parent)
        : TapButton(parent), m_code(std::move(code)), m_flag(std::move(flag)), m_current(current),
          m_progress(wasCurrent ? 1.0 : 0.0) {
        setObjectName(QStringLiteral("languageButton_") + m_code);
        kit::setButtonText(this, name);
        setAccessibleName(name);
        setAccessibleDescription(current ? QStringLiteral("selected") : QString());
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(10 + flagSize() + 4 + nameHeight() + 10);
        const double target = current ? 1.0 : 0.0;
        if (m_progress != target) {
            auto* animation = new QVariantAnimation(this);
            animation->setDuration(animationMs);
            animation->setStartValue(m_progress);
            animation->setEndValue(target);
            connect(animation, &QVariantAnimation::valueChanged, this,
                    [this](const QVariant& value) {
                        m_progress = value.toDouble();
                        update();
                    });
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

    bool isCurrent() const { return m_current; }
    // What stands above the name: the flag, or the language code where no font draws it.
    QString shownMark() const {
        QFont flagFont = font();
        flagFont.setPixelSize(flagSize());
        return drawsAllOf(m_flag, flagFont) ? m_flag : m_code.toUpper();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(this);
        const double t = m_progress;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor plainFill = AppTheme::withOpacity(theme.surfaceContainerHighest, 0.5);
        const QColor currentFill = AppTheme::withOpacity(theme.primary, 0.12);
        const QColor plainBorder = AppTheme::withOpacity(theme.divider, 0.5);
        const QColor currentBorder = AppTheme::withOpacity(theme.primary, 0.5);
        const double borderWidth = 1.0 + 0.5 * t;
        const QRectF box = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2,
                                                   -borderWidth / 2, -borderWidth / 2);
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        painter.fillPath(path, AppTheme::mix(plainFill, currentFill, t));
        painter.setPen(QPen(AppTheme::mix(plainBorder, currentBorder, t), borderWidth));
        painter.drawPath(path);

        QFont flagFont = font();
        flagFont.setPixelSize(flagSize());
        const QString mark = shownMark();
        if (mark != m_flag) {
            // The code in place of a flag the fonts cannot draw.
            flagFont.setPixelSize(15);
            flagFont.setWeight(QFont::Black);
        }
        // The current language's texts in the primary hue, as readable as body text on the
        // tinted fill they stand on.
        const QColor currentInk =
            theme.readableOn(theme.primary, AppTheme::over(currentFill, theme.cardColor));
        painter.setFont(flagFont);
        painter.setPen(AppTheme::mix(theme.onSurface, currentInk, t));
        painter.drawText(QRectF(0, 10, width(), flagSize() + 4),
                         Qt::AlignHCenter | Qt::AlignVCenter, mark);

        QFont nameFont = AppTheme::fontWithPixelSize(font(), 11.5);
        nameFont.setWeight(t >= 0.5 ? QFont::Bold : QFont::Medium);
        painter.setFont(nameFont);
        painter.setPen(AppTheme::mix(AppTheme::withOpacity(theme.onSurface, 0.65), currentInk, t));
        const QRectF nameBox(2, 10 + flagSize() + 4, width() - 4, nameHeight());
        painter.drawText(
            nameBox, Qt::AlignHCenter | Qt::AlignTop,
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(nameBox.width())));
        paintFocus(painter, box, 12);
    }

private:
    static int flagSize() { return 20; }
    int nameHeight() const {
        return QFontMetrics(AppTheme::fontWithPixelSize(font(), 11.5)).height();
    }

    QString m_code;
    QString m_flag;
    bool m_current;
    double m_progress;
};

struct LanguageEntry {
    QString code;
    QString name;
    QString flag;
};

const QList<LanguageEntry>& languageEntries() {
    static const QList<LanguageEntry> entries{
        {QStringLiteral("tr"), QStringLiteral("Türkçe"), QStringLiteral("🇹🇷")},
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("🇬🇧")},
        {QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("🇩🇪")},
    };
    return entries;
}

// The three languages sharing the row's width, 8 pixels apart. A tap hands the entry's code to
// the language setting, also for the current language.
QWidget* makeLanguageSelector(StateContainer& container, const QString& lang,
                              const QString& previousLang, QWidget* parent = nullptr) {
    auto* selector = new QWidget(parent);
    selector->setObjectName(QStringLiteral("languageSelector"));
    auto* row = new QHBoxLayout(selector);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const LanguageEntry& entry : languageEntries()) {
        auto* button = new LangButton(entry.code, entry.name, entry.flag, entry.code == lang,
                                      entry.code == previousLang, selector);
        StateContainer* c = &container;
        const QString code = entry.code;
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [c, code] { c->get(languageProvider).setLang(code); });
        row->addWidget(button, 1);
    }
    return selector;
}

// The theme row: the sun or the moon, the mode's name and the switch. Any change of the switch
// toggles the theme, whatever its new value.
QWidget* makeThemeRow(StateContainer& container, bool dark, const QString& lang,
                      QWidget* parent = nullptr) {
    const AppTheme& theme = AppTheme::of(container);
    auto* rowWidget = new QWidget(parent);
    rowWidget->setObjectName(QStringLiteral("themeRow"));
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new AccentIcon(dark ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"),
                                  AppTheme::accent(dark ? Accent::darkMode : Accent::lightMode), {},
                                  rowWidget));
    row->addSpacing(12);
    auto* label = textLabel(
        i18n::t(dark ? QStringLiteral("ui.darkMode") : QStringLiteral("ui.lightMode"), lang),
        titleSmallSize, QFont::DemiBold, theme.onSurface, rowWidget);
    label->setObjectName(QStringLiteral("themeLabel"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(label, 1);
    auto* toggle = new ToggleSwitch(dark, rowWidget);
    toggle->setObjectName(QStringLiteral("themeSwitch"));
    StateContainer* c = &container;
    QObject::connect(toggle, &QAbstractButton::toggled, toggle,
                     [c](bool) { c->get(themeProvider).toggle(); });
    row->addWidget(toggle);
    return rowWidget;
}

QString referencesSubtitle(const QString& lang) {
    if (lang == QLatin1String("tr")) {
        return QStringLiteral("Kaynak ve referanslar");
    }
    if (lang == QLatin1String("de")) {
        return QStringLiteral("Quellen und Referenzen");
    }
    return QStringLiteral("Sources and references");
}

// The whole card opens the references list on top of the settings.
SettingsCard* makeReferencesCard(StateContainer& container, Router& router, const QString& lang,
                                 QWidget* parent = nullptr) {
    const AppTheme& theme = AppTheme::of(container);
    auto* card = new SettingsCard({}, parent);
    card->setObjectName(QStringLiteral("referencesCard"));
    card->setClickable(true);
    card->setAccessibleName(i18n::t(QStringLiteral("ui.references"), lang));
    auto* rowWidget = new QWidget(card);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* icon =
        new AccentIcon(QStringLiteral("library_books"), AppTheme::accent(Accent::references),
                       QStringLiteral("verified"), rowWidget);
    row->addWidget(icon);
    // The badge's overhang already stands in the gap after the tile.
    row->addSpacing(12 - AccentIcon::badgeOverhang);
    auto* texts = new QVBoxLayout();
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* title = textLabel(i18n::t(QStringLiteral("ui.references"), lang), titleSmallSize,
                            QFont::DemiBold, theme.onSurface, rowWidget);
    title->setObjectName(QStringLiteral("referencesTitle"));
    auto* subtitle = textLabel(referencesSubtitle(lang), AppTheme::smallBodySize, QFont::Normal,
                               AppTheme::withOpacity(theme.onSurface, 0.5), rowWidget);
    subtitle->setObjectName(QStringLiteral("referencesSubtitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(material_icon::makeLabel(QStringLiteral("chevron_right"), 24,
                                            AppTheme::withOpacity(theme.onSurface, 0.35),
                                            rowWidget));
    // The labels must not take the clicks meant for the card.
    for (QWidget* child : rowWidget->findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    card->addWidget(rowWidget);
    QPointer<Router> target(&router);
    QObject::connect(card, &SettingsCard::clicked, card, [target] {
        if (target) {
            target->push(routes::references());
        }
    });
    return card;
}

// The version card: the version as the platform reports it, a small spinner while it is read,
// "--" when it cannot be read.
class AppVersionCard : public SettingsCard {
public:
    AppVersionCard(StateContainer& container, const QString& lang, QWidget* parent = nullptr)
        : SettingsCard({}, parent), m_container(container) {
        setObjectName(QStringLiteral("appVersionCard"));
        const AppTheme& theme = AppTheme::of(container);
        auto* rowWidget = new QWidget(this);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(new AccentIcon(QStringLiteral("info_outline"),
                                      AppTheme::accent(Accent::version), {}, rowWidget));
        row->addSpacing(12);
        auto* title = textLabel(i18n::t(QStringLiteral("ui.appVersion"), lang), titleSmallSize,
                                QFont::DemiBold, theme.onSurface, rowWidget);
        title->setObjectName(QStringLiteral("appVersionTitle"));
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(title, 1);

        m_spinner = new CircularProgress(16, rowWidget);
        m_spinner->setObjectName(QStringLiteral("versionSpinner"));
        m_spinner->setColor(theme.primary);
        row->addWidget(m_spinner, 0, Qt::AlignVCenter);
        // The scheme has no outline colour: the failure mark takes the on-background colour.
        m_failed = textLabel(QStringLiteral("--"), AppTheme::mediumBodySize, QFont::Normal,
                             theme.onBackground, rowWidget);
        m_failed->setObjectName(QStringLiteral("versionFailed"));
        row->addWidget(m_failed);
        m_version = textLabel(QString(), AppTheme::mediumBodySize, QFont::DemiBold,
                              AppTheme::withOpacity(theme.onSurface, 0.7), rowWidget);
        m_version->setObjectName(QStringLiteral("versionText"));
        row->addWidget(m_version);
        addWidget(rowWidget);

        connect(&container.get(packageInfoProvider), &StateHolderBase::changed, this,
                [this] { refresh(); });
        refresh();
    }

private:
    void refresh() {
        const AsyncValue<PackageInfo>& state = m_container.get(packageInfoProvider).state();
        const bool available = state.hasValue();
        const bool failed = !available && state.hasError();
        if (available) {
            m_version->setText(packageVersionLabel(*state.value));
        }
        m_version->setVisible(available);
        m_failed->setVisible(failed);
        m_spinner->setVisible(!available && !failed);
    }

    StateContainer& m_container;
    CircularProgress* m_spinner = nullptr;
    TextLabel* m_failed = nullptr;
    TextLabel* m_version = nullptr;
};

} // namespace

SettingsScreen::SettingsScreen(StateContainer& container, Router& router, QWidget* parent)
    : ScreenScaffold(container, router, parent) {
    setObjectName(QStringLiteral("settingsScreen"));
    refill();
}

bool SettingsScreen::hasBackAction() const {
    return true;
}

void SettingsScreen::goBack() {
    // Back when there is somewhere to go back to, else home.
    if (router().canPop()) {
        router().pop();
    } else {
        router().go(routes::home());
    }
}

void SettingsScreen::fill() {
    const QString language = lang();
    const bool dark = isDark();
    // The language buttons move from the language shown before to the new one.
    const QString previousLang = m_lang.isEmpty() ? language : m_lang;
    m_lang = language;
    const AppTheme& theme = this->theme();

    // The bar's own back arrow: there is always a way back (see goBack).
    CorAppBarOptions options;
    options.elevation = 0;
    options.scrolledUnderElevation = 0;
    options.backgroundColor = theme.surface;
    options.surfaceTintColor = QColor(Qt::transparent);
    setAppBar(makeAppBar(i18n::t(QStringLiteral("ui.settings"), language), options, false));

    QVBoxLayout* column = pageColumn(PageMaxWidth::maxWidth, QMargins(16, 20, 16, 32));
    column->parentWidget()->setObjectName(QStringLiteral("settingsContent"));

    auto* languageCard = new SettingsCard();
    languageCard->setObjectName(QStringLiteral("languageCard"));
    languageCard->addWidget(new CardHeader(QStringLiteral("language"),
                                           AppTheme::accent(Accent::language),
                                           QStringLiteral("Dil / Language")));
    languageCard->addSpacing(14);
    languageCard->addWidget(makeLanguageSelector(container(), language, previousLang));
    column->addWidget(languageCard);

    column->addSpacing(cardGap);
    auto* themeCard = new SettingsCard();
    themeCard->setObjectName(QStringLiteral("themeCard"));
    themeCard->addWidget(makeThemeRow(container(), dark, language));
    column->addWidget(themeCard);

    column->addSpacing(cardGap);
    column->addWidget(makeReferencesCard(container(), router(), language));

    column->addSpacing(cardGap);
    column->addWidget(new ContentSyncCard(container(), language));
    column->addSpacing(cardGap);
    column->addWidget(new MarketProductsCard(container(), language, m_marketUpdateChecked));

    column->addSpacing(cardGap);
    column->addWidget(new AppVersionCard(container(), language));

    column->addSpacing(footerGap);
    column->addWidget(makeFooter());
    column->addStretch(1);
    pageScroll()->setObjectName(QStringLiteral("settingsScroll"));
}
