/*
 * Shows the state of the content catalog as one of three stacked views: loading, error with a
 * retry button, or an empty page. The constructor builds all three, then connects to the catalog
 * and theme providers; refresh() picks the view and applyTheme() colours it, each on its
 * provider's change signal. The retry button only invalidates the catalog, and any change of view
 * follows from the signal. The container is kept by reference and has to outlive the screen.
 */
#include "ui/screens/content_loading_screen.h"

#include "system/providers/content_catalog_provider.h"
#include "system/providers/theme_provider.h"
#include "ui/kit/action_button.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/text_label.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Equal stretches above and below keep the content in the vertical middle. The page is returned
// and the column to fill comes back through the pointer, which must not be null; both belong to
// the parent's widget tree.
QWidget* centredColumn(QWidget* parent, QVBoxLayout** column) {
    auto* page = new QWidget(parent);
    auto* outer = new QVBoxLayout(page);
    outer->addStretch(1);
    auto* inner = new QVBoxLayout();
    inner->setSpacing(16);
    outer->addLayout(inner);
    outer->addStretch(1);
    outer->setContentsMargins(32, 32, 32, 32);
    *column = inner;
    return page;
}

} // namespace

ContentLoadingScreen::ContentLoadingScreen(StateContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("contentLoadingScreen"));
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the page colour set in applyTheme() would not show.
    setAttribute(Qt::WA_StyledBackground, true);
    m_pages = new QStackedLayout(this);

    const AppTheme& theme = AppTheme::light();

    // Loading view.
    {
        QVBoxLayout* column = nullptr;
        m_loadingView = centredColumn(this, &column);
        auto* tile = new QFrame(m_loadingView);
        tile->setObjectName(QStringLiteral("loadingTile"));
        tile->setFixedSize(72, 72);
        auto* tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(0, 0, 0, 0);
        tileLayout->addWidget(
            material_icon::makeLabel(QStringLiteral("medical_services"), 40, theme.primary, tile),
            0, Qt::AlignCenter);
        column->addWidget(tile, 0, Qt::AlignHCenter);
        auto* progress = new CircularProgress(36, m_loadingView);
        progress->setObjectName(QStringLiteral("loadingProgress"));
        column->addWidget(progress, 0, Qt::AlignHCenter);
        // The text styles here name no colour, because applyTheme() gives every TextLabel its
        // colour once all views exist.
        auto* title =
            makeTextLabel(QString::fromUtf8("İçerik yükleniyor…"), TextStyle{18, QFont::Bold},
                          TextLabel::Wrap::wrapWords, m_loadingView);
        title->setObjectName(QStringLiteral("loadingTitle"));
        title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(title);
        auto* subtitle = makeTextLabel(QString::fromUtf8("Klinik veriler sunucudan alınıyor"),
                                       TextStyle{13}, TextLabel::Wrap::wrapWords, m_loadingView);
        subtitle->setObjectName(QStringLiteral("loadingSubtitle"));
        subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(subtitle);
        m_pages->addWidget(m_loadingView);
    }

    // Error view.
    {
        QVBoxLayout* column = nullptr;
        m_errorView = centredColumn(this, &column);
        column->addWidget(material_icon::makeLabel(QStringLiteral("wifi_off"), 56,
                                                   theme.smallBodyText, m_errorView),
                          0, Qt::AlignHCenter);
        auto* title =
            makeTextLabel(QString::fromUtf8("Bağlantı Hatası"), TextStyle{18, QFont::Bold},
                          TextLabel::Wrap::wrapWords, m_errorView);
        title->setObjectName(QStringLiteral("errorTitle"));
        title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(title);
        m_errorMessage =
            makeTextLabel(QString(), TextStyle{14}, TextLabel::Wrap::wrapWords, m_errorView);
        m_errorMessage->setObjectName(QStringLiteral("errorMessage"));
        m_errorMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_errorMessage->setMaximumWidth(520);
        // The message takes the column's width up to 520 pixels, centred beyond that.
        auto* messageRow = new QHBoxLayout();
        messageRow->addStretch(1);
        // The weights 1, 100 and 1 give the message nearly the whole row while it is narrow, about
        // 392 of 400 pixels. Once the message reaches its cap, the two side stretches share the
        // rest equally.
        messageRow->addWidget(m_errorMessage, 100);
        messageRow->addStretch(1);
        column->addLayout(messageRow);
        auto* retry = new ActionButton(ActionButton::Look::filled, QStringLiteral("refresh"),
                                       QString::fromUtf8("Tekrar Dene"), false, m_errorView);
        retry->setObjectName(QStringLiteral("retryButton"));
        connect(retry, &QAbstractButton::clicked, this,
                [this] { m_container.get(contentCatalogProvider).invalidate(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        m_pages->addWidget(m_errorView);
    }

    m_emptyView = new QWidget(this);
    m_pages->addWidget(m_emptyView);

    connect(&m_container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            &ContentLoadingScreen::refresh);
    connect(&m_container.get(themeProvider), &StateHolderBase::changed, this,
            &ContentLoadingScreen::applyTheme);
    // The signals report only later changes, so both methods run once by hand for the present
    // state. They come last because they need the labels and views created above.
    applyTheme();
    refresh();
}

// Takes out the first "Exception: ", which is 11 characters long, wherever it stands: "Exception:
// timeout" becomes "timeout". Text without it is returned unchanged.
QString ContentLoadingScreen::displayedErrorText(const QString& errorText) {
    QString text = errorText;
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0) {
        text.remove(at, 11);
    }
    return text;
}

void ContentLoadingScreen::refresh() {
    const auto& state = m_container.get(contentCatalogProvider).state();
    // An error is checked first and wins even if a value is present or a load is running. The
    // message is set before the view is switched, so an old one does not appear.
    if (state.error) {
        m_errorMessage->setText(displayedErrorText(*state.error));
        m_pages->setCurrentWidget(m_errorView);
    } else if (state.loading && !state.hasValue()) {
        // Only a load without any value shows the progress view; reloading over an existing value
        // falls through to the empty view.
        m_pages->setCurrentWidget(m_loadingView);
    } else {
        m_pages->setCurrentWidget(m_emptyView);
    }
}

void ContentLoadingScreen::applyTheme() {
    const AppTheme& theme =
        AppTheme::forMode(m_container.get(themeProvider).current() == ThemeMode::dark);
    // Writes the alpha into the colour name as well, which the translucent tile tint needs: an
    // alpha of 0.25 gives a name starting with "#40".
    const auto c = [](const QColor& color) {
        return color.name(QColor::HexArgb);
    };
    QColor tint = theme.primary;
    tint.setAlphaF(theme.isDark ? 0.25 : 0.12);
    if (auto* progress = findChild<CircularProgress*>()) {
        progress->setColor(theme.primary);
    }
    // Secondary texts are recognised by object name, so renaming one of these two labels, or
    // adding another muted text, means changing this test too.
    for (TextLabel* label : findChildren<TextLabel*>()) {
        const bool secondary = label->objectName() == QLatin1String("loadingSubtitle") ||
                               label->objectName() == QLatin1String("errorMessage");
        label->setColor(secondary ? theme.mutedOn(theme.pageBackground) : theme.titleText);
    }
    // The selectors also go by object name and must match the names set in the constructor. The
    // order of the arguments is page background, label text, tile tint.
    setStyleSheet(
        QStringLiteral("#contentLoadingScreen { background: %1; }"
                       "#contentLoadingScreen QLabel { color: %2; background: transparent; }"
                       "#loadingTile { background: %3; border-radius: 18px; }")
            .arg(c(theme.pageBackground), c(theme.titleText), c(tint)));
}
