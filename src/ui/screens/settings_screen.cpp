#include "ui/screens/settings_screen.h"

#include "core/data/l10n/i18n.h"
#include "system/providers/language_provider.h"
#include "system/providers/package_info_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/kit/page_max_width.h"
#include "ui/kit/text_label.h"
#include "ui/router.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/cor_app_bar.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/settings_card.h"
#include "ui/widgets/site_footer.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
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

// The back arrow of the settings bar: back when there is somewhere to go back to, else home.
QToolButton* makeBackButton(const AppTheme& theme, Router& router, QWidget* parent) {
    auto* back = new QToolButton(parent);
    back->setObjectName(QStringLiteral("settingsBack"));
    back->setToolTip(QStringLiteral("Back"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setCursor(Qt::PointingHandCursor);
    back->setAutoRaise(true);
    back->setFixedSize(48, 48);
    back->setIconSize(QSize(24, 24));
    back->setIcon(material_icon::icon(QStringLiteral("arrow_back"), 24, theme.appBarForeground));
    back->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; border-radius: 24px; }"
                       "QToolButton:hover { background: %1; }")
            .arg(AppTheme::withOpacity(theme.appBarForeground, 0.08).name(QColor::HexArgb)));
    QPointer<Router> target(&router);
    QObject::connect(back, &QToolButton::clicked, back, [target] {
        if (!target) {
            return;
        }
        if (target->canPop()) {
            target->pop();
        } else {
            target->go(QStringLiteral("/"));
        }
    });
    return back;
}

// One language of the language card: the flag over the name. Its look moves between the
// plain and the current state over 150 ms.
class LangButton : public QAbstractButton {
public:
    static constexpr int animationMs = 150;

    LangButton(StateContainer& container, QString code, QString name, QString flag, bool current,
               bool wasCurrent, QWidget* parent)
        : QAbstractButton(parent), m_container(container), m_flag(std::move(flag)),
          m_current(current), m_progress(wasCurrent ? 1.0 : 0.0) {
        setObjectName(QStringLiteral("languageButton_") + code);
        setText(name);
        setAccessibleName(name);
        setAccessibleDescription(current ? QStringLiteral("selected") : QString());
        setCursor(Qt::PointingHandCursor);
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

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(m_container);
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
        painter.setFont(flagFont);
        painter.setPen(theme.onSurface);
        painter.drawText(QRectF(0, 10, width(), flagSize() + 4), Qt::AlignHCenter | Qt::AlignTop,
                         m_flag);

        QFont nameFont = AppTheme::fontWithPixelSize(font(), 11.5);
        nameFont.setWeight(t >= 0.5 ? QFont::Bold : QFont::Medium);
        painter.setFont(nameFont);
        painter.setPen(
            AppTheme::mix(AppTheme::withOpacity(theme.onSurface, 0.65), theme.primary, t));
        const QRectF nameBox(2, 10 + flagSize() + 4, width() - 4, nameHeight());
        painter.drawText(
            nameBox, Qt::AlignHCenter | Qt::AlignTop,
            painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(nameBox.width())));
    }

private:
    static int flagSize() { return 20; }
    int nameHeight() const {
        return QFontMetrics(AppTheme::fontWithPixelSize(font(), 11.5)).height();
    }

    StateContainer& m_container;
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
                              const QString& previousLang, QWidget* parent) {
    auto* selector = new QWidget(parent);
    selector->setObjectName(QStringLiteral("languageSelector"));
    auto* row = new QHBoxLayout(selector);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const LanguageEntry& entry : languageEntries()) {
        auto* button = new LangButton(container, entry.code, entry.name, entry.flag,
                                      entry.code == lang, entry.code == previousLang, selector);
        StateContainer* c = &container;
        const QString code = entry.code;
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [c, code] { c->get(languageProvider).setLang(code); });
        row->addWidget(button, 1);
    }
    return selector;
}

// The switch of the theme row: on in the dark theme.
class ThemeSwitch : public QAbstractButton {
public:
    ThemeSwitch(StateContainer& container, bool on, QWidget* parent)
        : QAbstractButton(parent), m_container(container) {
        setObjectName(QStringLiteral("themeSwitch"));
        setCheckable(true);
        setChecked(on);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(52, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = AppTheme::of(m_container);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
        const double r = track.height() / 2;
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.primary);
            painter.drawRoundedRect(track, r, r);
            const double d = 24;
            painter.setBrush(theme.onPrimary);
            painter.drawEllipse(QRectF(track.right() - 4 - d, track.center().y() - d / 2, d, d));
        } else {
            painter.setPen(QPen(AppTheme::withOpacity(theme.onSurface, 0.45), 2));
            painter.setBrush(AppTheme::withOpacity(theme.onSurface, 0.06));
            painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), r - 1, r - 1);
            const double d = 16;
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::withOpacity(theme.onSurface, 0.55));
            painter.drawEllipse(QRectF(track.left() + 8, track.center().y() - d / 2, d, d));
        }
    }

private:
    StateContainer& m_container;
};

// The theme row: the sun or the moon, the mode's name and the switch. Any change of the switch
// toggles the theme, whatever its new value.
QWidget* makeThemeRow(StateContainer& container, bool dark, const QString& lang, QWidget* parent) {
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
    row->addWidget(label, 1);
    auto* toggle = new ThemeSwitch(container, dark, rowWidget);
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
                                 QWidget* parent) {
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
            target->push(QStringLiteral("/references"));
        }
    });
    return card;
}

// The version card: the version as the platform reports it, a small spinner while it is read,
// "--" when it cannot be read.
class AppVersionCard : public SettingsCard {
public:
    AppVersionCard(StateContainer& container, const QString& lang, QWidget* parent)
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
    : QWidget(parent), m_container(container), m_router(router) {
    setObjectName(QStringLiteral("settingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&container.get(languageProvider), &StateHolderBase::changed, this,
            &SettingsScreen::rebuild);
    connect(&container.get(themeProvider), &StateHolderBase::changed, this,
            &SettingsScreen::rebuild);
    rebuild();
}

void SettingsScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::of(m_container).pageBackground);
}

void SettingsScreen::rebuild() {
    const QString lang = m_container.get(languageProvider).current();
    const bool dark = m_container.get(themeProvider).current() == ThemeMode::dark;
    if (m_body && lang == m_lang && int(dark) == m_dark) {
        return;
    }
    const QString previousLang = m_body ? m_lang : lang;
    m_lang = lang;
    m_dark = int(dark);
    const AppTheme& theme = AppTheme::of(m_container);
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;

    // The old views may be running the handler that caused this rebuild: they go later.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    for (QPointer<QWidget>* old : {&m_appBar, &m_body}) {
        if (*old) {
            layout->removeWidget(*old);
            (*old)->hide();
            (*old)->deleteLater();
        }
    }

    CorAppBarOptions options;
    options.leading = makeBackButton(theme, m_router, nullptr);
    options.elevation = 0;
    options.scrolledUnderElevation = 0;
    options.backgroundColor = theme.surface;
    options.surfaceTintColor = QColor(Qt::transparent);
    auto* appBar = new CorAppBar(
        m_container, &m_router,
        CorAppBar::makeTitle(m_container, i18n::t(QStringLiteral("ui.settings"), lang)), options,
        this);
    m_appBar = appBar;

    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("settingsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 20, 16, 32);
    column->setSpacing(0);

    auto* languageCard = new SettingsCard({}, content);
    languageCard->setObjectName(QStringLiteral("languageCard"));
    languageCard->addWidget(new CardHeader(QStringLiteral("language"),
                                           AppTheme::accent(Accent::language),
                                           QStringLiteral("Dil / Language"), languageCard));
    languageCard->addSpacing(14);
    languageCard->addWidget(makeLanguageSelector(m_container, lang, previousLang, languageCard));
    column->addWidget(languageCard);

    column->addSpacing(cardGap);
    auto* themeCard = new SettingsCard({}, content);
    themeCard->setObjectName(QStringLiteral("themeCard"));
    themeCard->addWidget(makeThemeRow(m_container, dark, lang, themeCard));
    column->addWidget(themeCard);

    column->addSpacing(cardGap);
    column->addWidget(makeReferencesCard(m_container, m_router, lang, content));

    // The content-sync card and the market-products card take their places here, in that
    // order, each after a gap of cardGap, between the references and the version.

    column->addSpacing(cardGap);
    column->addWidget(new AppVersionCard(m_container, lang, content));

    column->addSpacing(footerGap);
    column->addWidget(new SiteFooter(m_container, lang, content));
    column->addStretch(1);

    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on; the screen paints
    m_scroll = scroll;

    auto* body = new PageMaxWidth(scroll, this);
    m_body = body;
    layout->addWidget(appBar);
    layout->addWidget(body, 1);
    if (isVisible()) {
        appBar->show();
        body->show();
    }
    if (scrolled > 0) {
        // Once the new list has its size, it goes back to where the old one was.
        QPointer<QScrollArea> guard(scroll);
        QMetaObject::invokeMethod(
            scroll,
            [guard, scrolled] {
                if (guard) {
                    guard->verticalScrollBar()->setValue(scrolled);
                }
            },
            Qt::QueuedConnection);
    }
}
