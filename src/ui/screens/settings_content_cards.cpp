/*
 * Builds the settings cards for downloaded content: the content sync with its refresh dialog, and
 * the optional market-products catalogue with its switch and buttons. Each card listens to its
 * providers and, on a change, discards its body and builds a new one from the current state, so no
 * pointer into a body may be kept across a change. Buttons start coroutines on the providers,
 * whose change signals lead back to rebuild. Those coroutines can outlast the card that started
 * them, so they hold it through a QPointer and test it after waiting. Keyboard focus is carried
 * over from the old body to the new one by hand.
 */
#include "ui/screens/settings_content_cards.h"

#include "core/data/l10n/i18n.h"
#include "core/services/market_product_view.h"
#include "system/providers/content_catalog_provider.h"
#include "system/providers/market_products_provider.h"
#include "ui/kit/action_button.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/painters.h"
#include "ui/kit/plain_text.h"
#include "ui/kit/round_icon_button.h"
#include "ui/kit/tap_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/toggle_switch.h"
#include "ui/platform/clock_provider.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/floating_notice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Only the exact code "tr" counts; every other language gets the second text of pick.
bool isTurkish(const QString& lang) {
    return lang == QLatin1String("tr");
}

// Both texts are read as UTF-8, which the Turkish letters and the ellipsis in the literals need.
QString pick(const QString& lang, const char* turkish, const char* other) {
    return QString::fromUtf8(isTurkish(lang) ? turkish : other);
}

QColor syncAccent() {
    return AppTheme::accent(Accent::sync);
}
QColor marketAccent() {
    return AppTheme::accent(Accent::marketCard);
}

// A box tinted with a colour, its children in a column.
class TintBox : public QWidget {
public:
    TintBox(QColor tint, QWidget* parent) : QWidget(parent), m_tint(std::move(tint)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(6);
    }
    // The cast holds because the constructor installs a QVBoxLayout; giving the box another layout
    // would break it.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tint);
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }

private:
    QColor m_tint;
};

// One line of the sync box: icon, "Label:  " and the value.
QWidget* makeSyncRow(const QString& icon, const QString& name, const QString& value,
                     const QString& objectName, QWidget* parent) {
    const AppTheme& theme = AppTheme::of(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(
        material_icon::makeLabel(icon, 15, AppTheme::withOpacity(syncAccent(), 0.7), row));
    auto* nameLabel = makeTextLabel(name + QStringLiteral(":  "),
                                    TextStyle{AppTheme::smallBodySize, QFont::Normal,
                                              AppTheme::withOpacity(theme.onSurface, 0.6)},
                                    TextLabel::Wrap::elide, row);
    nameLabel->setObjectName(objectName + QStringLiteral("Label"));
    // The name takes no more than its own width, and the minimum set below keeps it from being
    // elided. The value gets the rest of the row and wraps there.
    nameLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    nameLabel->setMinimumWidth(nameLabel->sizeHint().width());
    layout->addWidget(nameLabel);
    auto* valueLabel =
        makeTextLabel(value, TextStyle{AppTheme::smallBodySize, QFont::DemiBold, theme.onSurface},
                      TextLabel::Wrap::wrapAnywhere, row);
    valueLabel->setObjectName(objectName + QStringLiteral("Value"));
    layout->addWidget(valueLabel, 1);
    return row;
}

// The error box: a warning icon and a line per failure (the cache's, then the code's), in the
// theme's error colour.
QWidget* makeErrorBox(const QList<std::pair<QString, QString>>& lines, QWidget* parent) {
    const AppTheme& theme = AppTheme::of(parent);
    auto* box = new TintBox(AppTheme::withOpacity(theme.error, 0.1), parent);
    box->setObjectName(QStringLiteral("syncError"));
    for (const auto& [objectName, text] : lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // Aligned to the top, so the icon stays beside the first line when the message wraps.
        row->addWidget(
            material_icon::makeLabel(QStringLiteral("warning_amber"), 16, theme.error, box), 0,
            Qt::AlignTop);
        auto* message =
            makeTextLabel(text, TextStyle{AppTheme::smallBodySize, QFont::DemiBold, theme.error},
                          TextLabel::Wrap::wrapWords, box);
        message->setObjectName(objectName);
        row->addWidget(message, 1);
        box->column()->addLayout(row);
    }
    return box;
}

// A user refresh that the screen does not wait for; its failure is shown by the dialog.
QCoro::Task<> runUserRefresh(ContentCatalogNotifier* notifier) {
    // Nobody awaits this task, so an exception has to end here; a caller would never see it.
    try {
        co_await notifier->refreshNow();
    } catch (...) {
        // The sync state carries the failure; the dialog shows it.
    }
}

// The 64-pixel emblem of the refresh dialog.
class Emblem : public QWidget {
public:
    Emblem(QColor tint, QWidget* parent) : QWidget(parent), m_tint(std::move(tint)) {
        setFixedSize(64, 64);
        // The layout has no margins and centres its content, so the icon or spinner that show()
        // adds stands in the middle of the circle.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tint);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_tint;
};

} // namespace

// --- Texts ---

namespace settings_content {

// Each unit is cut off, not rounded: 59 seconds give "Just now", 3599 seconds "59m ago", 7200
// seconds "2h ago" and 86400 seconds "1d ago". A time after now gives a negative count and so also
// reads "Just now".
QString ago(const QDateTime& now, const QDateTime& time, bool turkish) {
    const qint64 seconds = time.msecsTo(now) / 1000;
    if (seconds < 60) {
        return turkish ? QStringLiteral("Az önce") : QStringLiteral("Just now");
    }
    const qint64 minutes = seconds / 60;
    if (minutes < 60) {
        return QString::number(minutes) +
               (turkish ? QStringLiteral(" dk önce") : QStringLiteral("m ago"));
    }
    const qint64 hours = seconds / 3600;
    // Up to 23 whole hours are told in hours; from 24 on the text changes to days, so "0d ago"
    // cannot appear.
    if (hours <= 23) {
        return QString::number(hours) +
               (turkish ? QStringLiteral(" sa önce") : QStringLiteral("h ago"));
    }
    return QString::number(seconds / 86400) +
           (turkish ? QStringLiteral(" gün önce") : QStringLiteral("d ago"));
}

// Any moment already past reads "Pending". Otherwise the units are cut off as in ago: 30 seconds
// ahead give "in 0m", 90 minutes "in 1h" and 25 hours "in 1d".
QString nextCheck(const QDateTime& now, const QDateTime& time, bool turkish) {
    const qint64 ms = now.msecsTo(time);
    if (ms < 0) {
        return turkish ? QStringLiteral("Bekliyor") : QStringLiteral("Pending");
    }
    const qint64 seconds = ms / 1000;
    const qint64 hours = seconds / 3600;
    // English puts "in " before the number, while Turkish has only the unit after it, so the two
    // cannot share one pattern.
    auto ahead = [turkish](qint64 n, const char* trUnit, const char* unit) {
        return turkish ? QString::number(n) + QString::fromUtf8(trUnit)
                       : QStringLiteral("in ") + QString::number(n) + QString::fromUtf8(unit);
    };
    if (hours < 1) {
        return ahead(seconds / 60, " dk", "m");
    }
    if (hours > 23) {
        return ahead(seconds / 86400, " gün", "d");
    }
    return ahead(hours, " sa", "h");
}

// Counts in steps of 1024: 1572864 bytes give "1.5 MB" and 524288 bytes "512 KB". Below one
// megabyte the kilobytes are rounded to a whole number. The decimal sign is a point in either
// language, as QString::number ignores the locale.
QString formatMegabytes(qint64 bytes) {
    const double megabytes = double(bytes) / 1048576.0;
    if (megabytes >= 1) {
        return QString::number(megabytes, 'f', 1) + QStringLiteral(" MB");
    }
    return QString::number(qint64(std::round(double(bytes) / 1024.0))) + QStringLiteral(" KB");
}

RefreshDialog* showSyncRefreshDialog(QWidget* context, StateContainer& container,
                                     const QString& lang) {
    auto* dialog = new RefreshDialog(container, lang, context);
    // The dialog deletes itself when it closes, so the returned pointer is good only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setReturnFocus(context);
    dialog->open();
    return dialog;
}

void checkNow(QWidget* context, StateContainer& container, const QString& lang) {
    // The dialog comes first, because it learns of the end of the refresh only through a change
    // signal. A QCoro task starts running at the call, so a refresh that ended quickly could
    // otherwise finish before anyone listened.
    showSyncRefreshDialog(context, container, lang);
    runUserRefresh(&container.get(contentCatalogProvider));
}

} // namespace settings_content

// --- The sync card ---

ContentSyncCard::ContentSyncCard(StateContainer& container, QString lang, QWidget* parent)
    : SettingsCard({}, parent), m_container(container), m_lang(std::move(lang)) {
    setObjectName(QStringLiteral("contentSyncCard"));
    // The body draws on all three states, so a change of any of them builds it again. With the
    // card as receiver, the connections end with it.
    connect(&container.get(contentSyncStatusProvider), &StateHolderBase::changed, this,
            &ContentSyncCard::rebuild);
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            &ContentSyncCard::rebuild);
    connect(&container.get(firstDownloadRunningProvider), &StateHolderBase::changed, this,
            &ContentSyncCard::rebuild);
    rebuild();
}

// Reads the states first, then replaces the body: the header with a spinner or a refresh button,
// the box of known facts or a line in its place, the download line, and the failures. It can run
// several times in a row, when several providers change together.
void ContentSyncCard::rebuild() {
    const ContentSyncStatus status = m_container.get(contentSyncStatusProvider).value();
    const bool downloading = m_container.get(firstDownloadRunningProvider).value();
    // A first download that goes on after the start shows like a refresh that runs.
    const bool loading = m_container.get(contentCatalogProvider).state().loading || downloading;
    const bool turkish = isTurkish(m_lang);
    const AppTheme& theme = AppTheme::of(m_container);
    // One reading of the clock serves both time rows, so "Last check" and "Next" are told from the
    // same moment.
    const QDateTime now = m_container.get(clockProvider).value()->now();

    // Asked before the old body is hidden, since hiding a widget takes the focus from it.
    const bool hadFocus = m_body != nullptr && m_body->isAncestorOf(focusWidget());
    if (m_body != nullptr) {
        m_body->hide();
        // Not deleted at once: a click on the refresh button can change the sync state, and this
        // method then runs while that button is still sending its signal.
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new AccentIcon(QStringLiteral("cloud_sync"), syncAccent(), {}, m_body));
    auto* title = makeTextLabel(
        pick(m_lang, "İçerik Senkronizasyonu", "Content Sync"),
        TextStyle{14, QFont::Bold,
                  theme.readableOn(syncAccent(), SettingsCard::fillColor(theme.isDark))},
        TextLabel::Wrap::wrapWords, m_body);
    title->setObjectName(QStringLiteral("syncTitle"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->addWidget(title, 1, Qt::AlignVCenter);
    // While a check or the first download runs, the spinner takes the button's place, so no second
    // refresh can be started from here.
    if (loading) {
        auto* progress = new CircularProgress(20, m_body);
        progress->setObjectName(QStringLiteral("syncProgress"));
        progress->setColor(syncAccent());
        header->addWidget(progress);
    } else {
        auto* refresh = new RoundIconButton(
            QStringLiteral("refresh"), pick(m_lang, "Şimdi Kontrol Et", "Check Now"),
            theme.readableOn(syncAccent(), SettingsCard::fillColor(theme.isDark)), m_body);
        refresh->setObjectName(QStringLiteral("syncRefresh"));
        // The lambda holds the container's address and its own copy of the language, and so needs
        // nothing of the card's members.
        StateContainer* c = &m_container;
        const QString lang = m_lang;
        connect(refresh, &QAbstractButton::clicked, this,
                [c, lang, refresh] { settings_content::checkNow(refresh, *c, lang); });
        header->addWidget(refresh);
        if (hadFocus) {
            // Waits a turn because the new body joins the card only at the end of this method.
            // With the button as context, the call is dropped if another rebuild deletes the
            // button first.
            QTimer::singleShot(0, refresh, [refresh] { refresh->setFocus(Qt::OtherFocusReason); });
        }
    }
    column->addLayout(header);

    // Either fact is enough to open the box, and each row is added only for a value that exists. A
    // next check alone does not open it.
    if (status.contentVersion() || status.lastCheckedAt()) {
        column->addSpacing(12);
        auto* box = new TintBox(AppTheme::withOpacity(syncAccent(), 0.08), m_body);
        box->setObjectName(QStringLiteral("syncBox"));
        if (status.contentVersion()) {
            box->column()->addWidget(
                makeSyncRow(QStringLiteral("sell"), pick(m_lang, "Sürüm", "Version"),
                            *status.contentVersion(), QStringLiteral("syncVersion"), box));
        }
        if (status.lastCheckedAt()) {
            box->column()->addWidget(makeSyncRow(
                QStringLiteral("access_time"), pick(m_lang, "Son kontrol", "Last check"),
                settings_content::ago(now, *status.lastCheckedAt(), turkish),
                QStringLiteral("syncLastCheck"), box));
        }
        if (status.nextCheckAt() && !downloading) { // the check is running now
            box->column()->addWidget(
                makeSyncRow(QStringLiteral("schedule"), pick(m_lang, "Sonraki", "Next"),
                            settings_content::nextCheck(now, *status.nextCheckAt(), turkish),
                            QStringLiteral("syncNextCheck"), box));
        }
        column->addWidget(box);
    } else if (!downloading) {
        column->addSpacing(8);
        auto* line =
            makeTextLabel(loading ? pick(m_lang, "Bağlanıyor…", "Connecting…")
                                  : pick(m_lang, "Henüz kontrol edilmedi", "Not checked yet"),
                          TextStyle{AppTheme::smallBodySize, QFont::Normal,
                                    AppTheme::withOpacity(theme.onSurface, 0.6)},
                          TextLabel::Wrap::wrapWords, m_body);
        line->setObjectName(QStringLiteral("syncNotChecked"));
        column->addWidget(line);
    }
    // Stands below the box when there is one, so a known version stays readable during the
    // download.
    if (downloading) {
        column->addSpacing(8);
        auto* line = makeTextLabel(i18n::t(QStringLiteral("ui.sync.downloading"), m_lang),
                                   TextStyle{AppTheme::smallBodySize, QFont::DemiBold},
                                   TextLabel::Wrap::wrapWords, m_body);
        line->setObjectName(QStringLiteral("syncDownloading"));
        column->addWidget(line);
    }

    // The cache that could not be read is named beside the result of the sync that followed
    // (which is then the code's line): "could not be loaded", then "could not reach server".
    QList<std::pair<QString, QString>> failures;
    const std::optional<ContentSyncErrorCode> code = status.errorCode();
    // When the sync's own code is the cache error, the line added below says it already. A cache
    // fault with another code gives two lines; with the cache error itself, one.
    if (status.cacheFault() && code != ContentSyncErrorCode::cacheError) {
        failures.append(
            {QStringLiteral("syncCacheErrorText"),
             i18n::t(content_sync_error::messageKey(ContentSyncErrorCode::cacheError), m_lang)});
    }
    if (code) {
        failures.append({QStringLiteral("syncErrorText"),
                         i18n::t(content_sync_error::messageKey(*code), m_lang)});
    }
    // An earlier failure is kept back while a new try runs, and shows again only if that try
    // leaves it in the state.
    if (!loading && !failures.isEmpty()) {
        column->addSpacing(10);
        column->addWidget(makeErrorBox(failures, m_body));
    }
    // Added only when complete, so the card's layout never holds a half-built body.
    addWidget(m_body);
    // In a card on screen, at once, not on the next turn of the event loop; in one not shown yet,
    // with the card (showing it now would lay it out at a size it will not have).
    if (isVisible()) {
        m_body->show();
    }
}

// --- The refresh dialog ---

RefreshDialog::RefreshDialog(StateContainer& container, QString lang, QWidget* parent)
    : DialogFrame(parent), m_container(container), m_lang(std::move(lang)) {
    setObjectName(QStringLiteral("syncRefreshDialog"));
    setWindowTitle(pick(m_lang, "İçerik Senkronizasyonu", "Content Sync"));
    setAccessibleName(windowTitle());
    setWidthRange(300, 380);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(28, 28, 28, 20);
    // Changes only: the state at opening is the start of the refresh.
    connect(&container.get(contentCatalogProvider), &StateHolderBase::changed, this,
            &RefreshDialog::catalogChanged);
    // This is the dialog's own show(Phase), which fills in the content. Opening the window is left
    // to the caller.
    show(Phase::loading);
}

QString RefreshDialog::message() const {
    return m_text ? m_text->text() : QString();
}

// QDialog sends Escape and the window's close button through here, so ignoring the call keeps the
// dialog open until the result is known. accept() does not pass this test.
void RefreshDialog::reject() {
    if (m_phase == Phase::loading) {
        return; // the refresh has not ended yet
    }
    DialogFrame::reject();
}

// Waits for the first change that finds the catalogue no longer loading. The phase test makes that
// result final: a later background refresh does not alter what the dialog says.
void RefreshDialog::catalogChanged() {
    if (m_container.get(contentCatalogProvider).state().loading || m_phase != Phase::loading) {
        return;
    }
    const ContentSyncStatus status = m_container.get(contentSyncStatusProvider).value();
    // Both members must be set before show(), which takes the error's text from m_errorCode and
    // the success text from m_newContent.
    m_errorCode = status.errorCode();
    m_newContent = status.newContentAvailable();
    show(m_errorCode ? Phase::error : Phase::success);
    if (m_phase == Phase::success) {
        // The user can close the dialog during the delay, and it may then be deleted; the guarded
        // pointer tells the coroutine so.
        QPointer<RefreshDialog> self(this);
        const ClockPtr clock = m_container.get(clockProvider).value();
        // The lambda captures nothing on purpose: it is a temporary that is gone at the first
        // suspension, and captures would go with it. Parameters are copied into the coroutine's
        // frame and live as long as it does.
        [](QPointer<RefreshDialog> dialog, ClockPtr c) -> QCoro::Task<> {
            co_await c->delay(closeAfterSuccessMs);
            if (dialog) {
                dialog->accept();
            }
        }(self, clock);
    }
}

// Replaces the whole content for the phase: emblem, text and, once the refresh has ended, the
// close button. The error phase needs m_errorCode to hold a value.
void RefreshDialog::show(Phase phase) {
    m_phase = phase;
    const AppTheme& theme = AppTheme::of(m_container);
    if (m_content != nullptr) {
        m_content->hide();
        // Deleted later, since a phase change comes from a provider's signal and the old content
        // may still have events waiting.
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignHCenter);

    QColor tint;
    QString key;
    switch (phase) {
    case Phase::loading:
        tint = AppTheme::withOpacity(syncAccent(), 0.1);
        key = QStringLiteral("ui.sync.dialog.checking");
        break;
    case Phase::success:
        tint = AppTheme::withOpacity(AppTheme::accent(Accent::success), 0.1);
        // A successful check that brought nothing new is told apart from one that did.
        key = m_newContent ? QStringLiteral("ui.sync.dialog.updated")
                           : QStringLiteral("ui.sync.dialog.upToDate");
        break;
    case Phase::error:
        tint = AppTheme::withOpacity(theme.error, 0.1);
        key = content_sync_error::messageKey(*m_errorCode);
        break;
    }
    auto* emblem = new Emblem(tint, m_content);
    emblem->setObjectName(QStringLiteral("syncDialogEmblem"));
    if (phase == Phase::loading) {
        auto* progress = new CircularProgress(28, emblem);
        progress->setColor(syncAccent());
        emblem->layout()->addWidget(progress);
    } else if (phase == Phase::success) {
        emblem->layout()->addWidget(material_icon::makeLabel(
            QStringLiteral("check_circle"), 32, AppTheme::accent(Accent::successIcon), emblem));
    } else {
        emblem->layout()->addWidget(
            material_icon::makeLabel(QStringLiteral("warning_amber"), 32, theme.error, emblem));
    }
    column->addWidget(emblem, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_text = makeTextLabel(i18n::t(key, m_lang),
                           TextStyle{AppTheme::mediumBodySize, QFont::DemiBold, theme.titleText},
                           TextLabel::Wrap::wrapWords, m_content);
    m_text->setObjectName(QStringLiteral("syncDialogText"));
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_text);
    // No button while loading, in step with reject(), which refuses to close the dialog in that
    // phase.
    if (phase != Phase::loading) {
        column->addSpacing(14);
        auto* close = new ActionButton(ActionButton::Look::text, QString(),
                                       i18n::t(QStringLiteral("ui.sync.dialog.close"), m_lang),
                                       false, m_content);
        close->setObjectName(QStringLiteral("syncDialogClose"));
        connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
        column->addWidget(close, 0, Qt::AlignHCenter);
        // As the default button, it lets Enter close the dialog too.
        setDefaultButton(close);
        kit::moveFocus(close); // a ring only where the refresh was asked for with a key
    }
    m_column->addWidget(m_content);
    // A widget added to a window already on screen would otherwise appear only on a later turn of
    // the event loop.
    m_content->show();
}

// --- The market-products card ---

// The card's operations, run without the screen waiting for them.
struct MarketCardActions {
    // Runs a first download, an update, or the repair of a damaged catalogue; isUpdate only
    // chooses the starting text. The card must exist at the call, as it is used before the first
    // wait. The arguments are taken by value because the coroutine outlives the click that started
    // it.
    static QCoro::Task<> download(QPointer<MarketProductsCard> card, StateContainer* c,
                                  bool isUpdate, QString lang) {
        // Set before the download starts, because the notifier's first change rebuilds the card
        // and busyLabel reads this text.
        card->m_startLabel = isUpdate ? pick(lang, "Güncelleniyor…", "Updating…")
                                      : pick(lang, "İndiriliyor…", "Downloading…");
        auto& notifier = c->get(marketProductsDownloadProvider);
        // Stays empty only when the download threw, which keeps that case apart from a result that
        // reports a failure.
        std::optional<OptionalContentResult> result;
        try {
            result = co_await notifier.download(nullptr);
        } catch (...) {
            // No notice: the state shows what is stored.
        }
        // The download goes on when the screen is closed or filled again, so the card may be gone
        // by now; its state stays with the provider.
        if (!card) {
            co_return;
        }
        // Cleared before any rebuild below, so a later operation does not start with this one's
        // text.
        card->m_startLabel.clear();
        if (!result) {
            card->rebuild();
            co_return;
        }
        if (result->success()) {
            FloatingNotice::show(
                card, pick(lang, "Piyasa ilaçları güncellendi.", "Market products updated."));
        } else {
            // The result's own message goes first; the general text stands in where it has none.
            FloatingNotice::show(card, result->message().value_or(
                                           pick(lang, "İşlem başarısız.", "Operation failed.")));
        }
        card->rebuild();
    }

    static QCoro::Task<> remove(QPointer<MarketProductsCard> card, StateContainer* c,
                                QString lang) {
        // busyLabel names a running removal before it looks at this text, so it shows only if the
        // card is busy and the notifier does not report a removal.
        card->m_startLabel = pick(lang, "Siliniyor…", "Removing…");
        try {
            // A failed removal gives no notice; the card is simply built again from what the
            // provider holds.
            co_await c->get(marketProductsDownloadProvider).remove();
        } catch (...) {
        }
        if (card) {
            card->m_startLabel.clear();
            card->rebuild();
        }
    }

    static QCoro::Task<> setEnabled(QPointer<MarketProductsCard> card, StateContainer* c,
                                    bool enabled, QString lang) {
        // An exception counts as not saved, just like a returned false.
        bool saved = false;
        try {
            saved = co_await c->get(marketProductsEnabledProvider).setEnabled(enabled);
        } catch (...) {
        }
        // A saved change needs nothing here, as the provider's signal rebuilds the card. After a
        // failure the switch already shows the user's choice, and only a rebuild puts it back to
        // the stored value.
        if (card && !saved) {
            FloatingNotice::show(card, pick(lang, "İşlem başarısız.", "Operation failed."));
            card->rebuild();
        }
    }
};

MarketProductsCard::MarketProductsCard(StateContainer& container, QString lang,
                                       std::shared_ptr<bool> updateChecked, QWidget* parent)
    : SettingsCard({}, parent), m_container(container), m_lang(std::move(lang)),
      m_updateChecked(std::move(updateChecked)) {
    setObjectName(QStringLiteral("marketProductsCard"));
    // The switch decides whether there are controls at all, and the download state decides which
    // ones, so either change rebuilds the card.
    connect(&container.get(marketProductsEnabledProvider), &StateHolderBase::changed, this,
            &MarketProductsCard::rebuild);
    connect(&container.get(marketProductsDownloadProvider), &StateHolderBase::changed, this,
            &MarketProductsCard::rebuild);
    rebuild();
}

// Asks for an update check at most once per shared flag, however often the card is rebuilt. The
// flag is shared through a pointer, so a card that replaces this one with the same flag does not
// ask again.
void MarketProductsCard::maybeCheckForUpdate() {
    const bool enabled = m_container.get(marketProductsEnabledProvider).isEnabled();
    const auto& state = m_container.get(marketProductsDownloadProvider).state();
    // hasValue() has to be tested before the value is read. While the state is still loading the
    // flag stays unset, so the rebuild that follows the load gets another chance. It is set before
    // the check is requested, so a change caused by the request cannot ask twice.
    if (!enabled || *m_updateChecked || !state.hasValue() || !state.value->installed()) {
        return;
    }
    *m_updateChecked = true;
    // The check belongs to this opening of the screen, not to this card: a refill may replace
    // the card before the next turn of the event loop, and the check must still happen.
    m_container.get(marketProductsDownloadProvider).checkForUpdateSoon();
}

// A removal has no phases and is named first. Otherwise the phase decides: an update reads
// "Updating…", then "Verifying…", then "Saving…" as the phases go by.
QString MarketProductsCard::busyLabel() const {
    const auto& notifier = m_container.get(marketProductsDownloadProvider);
    if (notifier.runningOperation() == MarketProductsDownloadNotifier::Operation::remove) {
        return pick(m_lang, "Siliniyor…", "Removing…");
    }
    // An operation that reports no phase yet counts as downloading.
    switch (notifier.currentPhase().value_or(OptionalContentPhase::downloading)) {
    case OptionalContentPhase::verifying:
        return pick(m_lang, "Doğrulanıyor…", "Verifying…");
    case OptionalContentPhase::storing:
        return pick(m_lang, "Kaydediliyor…", "Saving…");
    case OptionalContentPhase::downloading:
        break;
    }
    // The start text is empty in a card built while a download already ran, for instance after a
    // refill, so the plain downloading text stands in.
    return m_startLabel.isEmpty() ? pick(m_lang, "İndiriliyor…", "Downloading…") : m_startLabel;
}

void MarketProductsCard::rebuild() {
    // Comes first on each rebuild, because the conditions for the check may be met only once a
    // state has loaded or the switch was turned on.
    maybeCheckForUpdate();
    const AppTheme& theme = AppTheme::of(m_container);
    const bool enabled = m_container.get(marketProductsEnabledProvider).isEnabled();
    // The focused control is remembered by object name, since the widget itself goes with the old
    // body. When the focus is elsewhere, a name kept from an earlier rebuild stays, as that focus
    // may not have been given back yet.
    if (m_body != nullptr && m_body->isAncestorOf(focusWidget())) {
        m_focusToRestore = focusWidget()->objectName();
    }
    if (m_body != nullptr) {
        m_body->hide();
        // Out of the card at once, deleted on the next turn of the event loop: until then the
        // card would hold two bodies, and whatever walks its children would meet the old one.
        m_body->setParent(nullptr);
        // Deletion waits because a rebuild can begin inside a signal of a control in this very
        // body, such as the switch. Having no parent now, the body is freed by this call alone.
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->addWidget(new CardHeader(QStringLiteral("local_pharmacy"), marketAccent(),
                                     i18n::tFallback(QStringLiteral("ui.marketProducts"),
                                                     QStringLiteral("Piyasa İlaçları"), m_lang),
                                     m_body),
                      1);
    // Built with the stored value and connected only afterwards, so building the card never
    // reports a change by the user.
    auto* toggle = new ToggleSwitch(enabled, m_body);
    toggle->setObjectName(QStringLiteral("marketProductsSwitch"));
    toggle->setOnColor(marketAccent());
    toggle->setAccessibleName(i18n::tFallback(QStringLiteral("ui.marketProducts"),
                                              QStringLiteral("Piyasa İlaçları"), m_lang));
    // The connection ends with the card, but the coroutine it starts does not, so the coroutine
    // gets a guarded pointer instead of this.
    QPointer<MarketProductsCard> self(this);
    StateContainer* c = &m_container;
    const QString lang = m_lang;
    connect(toggle, &QAbstractButton::toggled, this,
            [self, c, lang](bool on) { MarketCardActions::setEnabled(self, c, on, lang); });
    header->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addLayout(header);

    column->addSpacing(6);
    auto* hint =
        makeTextLabel(i18n::tFallback(QStringLiteral("ui.marketProductsSettingsHint"),
                                      QStringLiteral("Türkiye piyasasındaki ticari isimler. "
                                                     "Kapalıyken sekme görünmez."),
                                      m_lang),
                      TextStyle{AppTheme::smallBodySize, QFont::Normal,
                                AppTheme::withOpacity(theme.onSurface, 0.65)},
                      TextLabel::Wrap::wrapWords, m_body);
    hint->setObjectName(QStringLiteral("marketProductsHint"));
    column->addWidget(hint);

    // While the switch is off there are no controls, and an operation still running is not shown
    // either.
    if (enabled) {
        column->addSpacing(14);
        column->addWidget(makeControls(m_body));
    }
    addWidget(m_body);
    // In a card on screen, at once, not on the next turn of the event loop; in one not shown yet,
    // with the card (showing it now would lay it out at a size it will not have).
    if (isVisible()) {
        m_body->show();
    }
    // Takes effect only if a rebuild, this one or an earlier one, replaced a body that held the
    // focus. Lookup goes by object name, so a control needs the same name in every rebuild to get
    // its focus back.
    if (m_focusToRestore) {
        // The control that had the focus, built again; where it is gone (the buttons while the
        // card is busy, Remove after the removal), the first of the new buttons, else the
        // switch: the focus stays in the card, never jumps to whatever follows it on the page.
        QWidget* again =
            m_focusToRestore->isEmpty() ? nullptr : m_body->findChild<QWidget*>(*m_focusToRestore);
        if (again == nullptr) {
            if (auto* controls =
                    m_body->findChild<QWidget*>(QStringLiteral("marketProductsControls"))) {
                // After a removal, "marketProductsRemove" is not found and the Download button
                // gets the focus. The reading, error and busy forms have no buttons, so there the
                // search ends without one.
                for (auto* button : controls->findChildren<QAbstractButton*>()) {
                    if (button->isEnabled() && button->focusPolicy() != Qt::NoFocus) {
                        again = button;
                        break;
                    }
                }
            }
        }
        if (again == nullptr) {
            again = toggle;
        }
        QPointer<MarketProductsCard> card(this);
        // The chosen control is the timer's context: if another rebuild deletes it first, the call
        // is dropped and m_focusToRestore keeps the name for that rebuild to use. Only a focus
        // actually moved clears it.
        QTimer::singleShot(0, again, [card, again] {
            kit::moveFocus(again);
            if (card) {
                card->m_focusToRestore.reset();
            }
        });
    }
}

// Chooses one of five forms, in this order: reading the stored state, reading failed, an operation
// running, nothing installed, installed. The first two return before the value is read, so the
// code after them may rely on it.
QWidget* MarketProductsCard::makeControls(QWidget* parent) {
    const AppTheme& theme = AppTheme::of(m_container);
    const auto& notifier = m_container.get(marketProductsDownloadProvider);
    const auto& state = notifier.state();
    auto* controls = new QWidget(parent);
    controls->setObjectName(QStringLiteral("marketProductsControls"));
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Only a first read shows this bar. A state that loads again while it still has a value keeps
    // its normal controls.
    if (!state.hasValue() && state.loading) {
        column->addSpacing(8);
        auto* bar = new QProgressBar(controls);
        bar->setObjectName(QStringLiteral("marketProductsReading"));
        // An empty range makes QProgressBar show a moving bar without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(3);
        column->addWidget(bar);
        column->addSpacing(8);
        return controls;
    }
    if (!state.hasValue()) {
        auto* error = makeTextLabel(state.error.value_or(QString()),
                                    TextStyle{AppTheme::smallBodySize, QFont::Normal, theme.error},
                                    TextLabel::Wrap::wrapWords, controls);
        error->setObjectName(QStringLiteral("marketProductsError"));
        column->addWidget(error);
        return controls;
    }
    // The buttons are not built during an operation, so the card cannot start a second one beside
    // it.
    if (notifier.isBusy()) {
        auto* busy = makeTextLabel(
            busyLabel(),
            TextStyle{12, QFont::Bold,
                      theme.readableOn(marketAccent(), SettingsCard::fillColor(theme.isDark))},
            TextLabel::Wrap::wrapWords, controls);
        busy->setObjectName(QStringLiteral("marketProductsBusy"));
        column->addWidget(busy);
        column->addSpacing(8);
        auto* bar = new QProgressBar(controls);
        bar->setObjectName(QStringLiteral("marketProductsProgress"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        column->addWidget(bar);
        return controls;
    }
    QPointer<MarketProductsCard> self(this);
    StateContainer* c = &m_container;
    const QString lang = m_lang;
    // A copy, so the rest of the method works on one unchanging state.
    const OptionalContentState value = *state.value;
    if (!value.installed()) {
        auto* download = new ActionButton(ActionButton::Look::filled, QStringLiteral("download"),
                                          pick(m_lang, "İndir", "Download"), false, controls);
        download->setObjectName(QStringLiteral("marketProductsDownload"));
        connect(download, &QAbstractButton::clicked, this,
                [self, c, lang] { MarketCardActions::download(self, c, false, lang); });
        column->addWidget(download, 0, Qt::AlignLeft);
    } else {
        // Installed: the size, or, for a damaged catalogue (none of it in use), the line that
        // says so; then Update, or Download for a damaged one (a download writes every entry
        // that does not verify again), and Remove.
        const bool damaged = value.damaged();
        QString line = settings_content::formatMegabytes(value.bytes());
        QColor tone = AppTheme::withOpacity(theme.onSurface, 0.6);
        // Damage goes before an available update: the line then gives neither a size nor the
        // update, as the download offered below replaces the bad entries anyway.
        if (damaged) {
            line = market_product_view::catalogueDamagedText(m_lang);
            tone = theme.error;
        } else if (value.updateAvailable()) {
            // Added to the size, giving for example "1.5 MB · update available".
            line += pick(m_lang, " · güncelleme var", " · update available");
            tone = theme.readableOn(marketAccent(), SettingsCard::fillColor(theme.isDark));
        }
        auto* lineLabel =
            makeTextLabel(line,
                          damaged ? TextStyle{AppTheme::smallBodySize, QFont::DemiBold, tone}
                                  : TextStyle{12, QFont::Bold, tone},
                          TextLabel::Wrap::wrapWords, controls);
        lineLabel->setObjectName(damaged ? QStringLiteral("marketProductsDamaged")
                                         : QStringLiteral("marketProductsSize"));
        column->addWidget(lineLabel);
        column->addSpacing(10);
        // 8 pixels between the buttons, their focus rings' room included; they wrap when narrow.
        auto* row = new QWidget(controls);
        row->setObjectName(QStringLiteral("marketProductsButtons"));
        // The spacing is reduced by the ring room of the two neighbours: if ringGap were 3, it
        // would be 8 - 6 = 2, and 3 + 2 + 3 make 8 between the visible edges.
        auto* buttons = new FlowLayout(row, 8 - 2 * ActionButton::ringGap);
        buttons->setContentsMargins(0, 0, 0, 0);
        auto* again =
            damaged ? new ActionButton(ActionButton::Look::filled, QStringLiteral("download"),
                                       pick(m_lang, "İndir", "Download"), false, row)
                    : new ActionButton(ActionButton::Look::outlined, QStringLiteral("refresh"),
                                       pick(m_lang, "Güncelle", "Update"), false, row);
        // A damaged catalogue uses the name of the first-download button, so after a removal the
        // focus finds the Download button again under that name.
        again->setObjectName(damaged ? QStringLiteral("marketProductsDownload")
                                     : QStringLiteral("marketProductsUpdate"));
        // Repairing a damaged catalogue starts with "Downloading…", in step with its button; the
        // download itself is the same call.
        const bool isUpdate = !damaged;
        connect(again, &QAbstractButton::clicked, this, [self, c, lang, isUpdate] {
            MarketCardActions::download(self, c, isUpdate, lang);
        });
        auto* remove = new ActionButton(ActionButton::Look::text, QStringLiteral("delete_outline"),
                                        pick(m_lang, "Kaldır", "Remove"), true, row);
        remove->setObjectName(QStringLiteral("marketProductsRemove"));
        connect(remove, &QAbstractButton::clicked, this,
                [self, c, lang] { MarketCardActions::remove(self, c, lang); });
        buttons->addWidget(again);
        buttons->addWidget(remove);
        column->addWidget(row);
    }
    return controls;
}
