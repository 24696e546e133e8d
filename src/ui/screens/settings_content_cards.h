#pragma once

#include "core/models/content_sync_status.h"
#include "ui/kit/dialog_frame.h"
#include "ui/widgets/settings_card.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class StateContainer;
class QVBoxLayout;
class TextLabel;

// The settings screen's cards about downloaded content: the content sync card with its refresh
// dialog, and the market-products card. Their own texts are fixed, Turkish for "tr" and English
// for every other language; the error lines, the dialog and the market card's title and hint
// come from the translation tables.
namespace settings_content {

// Elapsed time since `time`: "Just now", "5m ago", "1h ago", "3d ago" (Turkish: "Az önce",
// "5 dk önce", "1 sa önce", "3 gün önce"); whole units, cut, never rounded.
QString ago(const QDateTime& now, const QDateTime& time, bool turkish);
// Time left until `time`: "Pending" once it has passed, else "in 30m", "in 5h", "in 7d"
// (Turkish: "Bekliyor", "30 dk", "5 sa", "7 gün").
QString nextCheck(const QDateTime& now, const QDateTime& time, bool turkish);
// A size: "1.5 MB" from one MiB on (one decimal, a full stop), else whole KiB, halves away from
// zero ("1 KB" for 512 bytes), in every language.
QString formatMegabytes(qint64 bytes);

} // namespace settings_content

// Content sync: the version in use, the last and the next check, the last failure (hidden while
// a refresh runs), and the refresh button, which opens the refresh dialog and starts a user
// refresh. While a first download runs (also after the start stopped waiting for it) a line
// says so ("ui.sync.downloading") and a progress indicator stands for the button. Follows the
// sync state, whether the catalog is loading and whether a first download runs.
class ContentSyncCard : public SettingsCard {
    Q_OBJECT
public:
    ContentSyncCard(StateContainer& container, QString lang, QWidget* parent = nullptr);

private:
    void rebuild();

    StateContainer& m_container;
    QString m_lang;
    QWidget* m_body = nullptr;
};

// Follows one user refresh: checking, then the outcome. It closes itself 1,500 ms after a
// success (by the container's clock); Escape closes it only once the refresh has ended.
class RefreshDialog : public DialogFrame {
    Q_OBJECT
public:
    enum class Phase { loading, success, error };
    static constexpr int closeAfterSuccessMs = 1500;

    RefreshDialog(StateContainer& container, QString lang, QWidget* parent = nullptr);

    Phase phase() const { return m_phase; }
    // The text shown now.
    QString message() const;

    void reject() override;

private:
    void catalogChanged();
    void show(Phase phase);

    StateContainer& m_container;
    QString m_lang;
    Phase m_phase = Phase::loading;
    bool m_newContent = false;
    std::optional<ContentSyncErrorCode> m_errorCode;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    TextLabel* m_text = nullptr;
};

namespace settings_content {
// Opens the refresh dialog in the window of `context` (modal; a click outside does not close it)
// and returns it; it deletes itself when closed and gives the focus back to `context` (the
// control that asked for it), or the nearest control around it that still exists.
RefreshDialog* showSyncRefreshDialog(QWidget* context, StateContainer& container,
                                     const QString& lang);
// The sync card's Check Now: the refresh dialog over `context` and a user refresh, which runs
// on without being awaited; the dialog shows how it ended.
void checkNow(QWidget* context, StateContainer& container, const QString& lang);
} // namespace settings_content

// Market products: the switch of the offering and, while it is on, the download, update and
// removal of the market catalogue. While the catalogue is installed and the switch is on, it
// asks once for a newer catalogue: the first time it sees that state while `updateChecked` is
// false, which it then sets (the screen keeps the flag for one opening, across refills).
class MarketProductsCard : public SettingsCard {
    Q_OBJECT
public:
    MarketProductsCard(StateContainer& container, QString lang, std::shared_ptr<bool> updateChecked,
                       QWidget* parent = nullptr);

private:
    friend struct MarketCardActions;
    void rebuild();
    QWidget* makeControls(QWidget* parent);
    QString busyLabel() const;
    void maybeCheckForUpdate();

    StateContainer& m_container;
    QString m_lang;
    std::shared_ptr<bool> m_updateChecked;
    QWidget* m_body = nullptr;
    // The name of the control that had the focus when the body was last rebuilt, until the
    // focus is back in the card (a second rebuild may come first).
    std::optional<QString> m_focusToRestore;
    // The label given when this card started the running operation.
    QString m_startLabel;
};
