/*
 * Builds a warning box from three translated texts and the native form of the data folder's path,
 * with one button that also serves as the default and the Escape button. closeWhenAnswered() ties
 * a repeated request to the window's life, and its callback closes the box. storedLanguage() is
 * separate from any window: it runs a short local event loop to turn the asynchronous store read
 * into a plain return value.
 */
#include "ui/second_start_notice.h"

#include "core/data/l10n/i18n.h"
#include "system/platform/preference_keys.h"
#include "system/platform/preference_store.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <optional>

SecondStartNotice::Texts SecondStartNotice::texts(const QString& language) {
    return {i18n::t(QStringLiteral("ui.secondStartMessage"), language),
            i18n::t(QStringLiteral("ui.secondStartAdvice"), language),
            i18n::t(QStringLiteral("ui.secondStartQuit"), language)};
}

SecondStartNotice::SecondStartNotice(const QString& language, const QString& dataFolder,
                                     QWidget* parent)
    : QMessageBox(parent) {
    const Texts t = texts(language);
    setObjectName(QStringLiteral("secondStartNotice"));
    setWindowTitle(QStringLiteral("Corvell"));
    setIcon(QMessageBox::Warning);
    setTextFormat(Qt::PlainText);
    setText(t.message);
    setInformativeText(t.advice + QStringLiteral("\n\n") + QDir::toNativeSeparators(dataFolder));
    QPushButton* quit = addButton(t.quit, QMessageBox::RejectRole);
    quit->setObjectName(QStringLiteral("secondStartQuit"));
    setDefaultButton(quit);
    setEscapeButton(quit);
}

void SecondStartNotice::closeWhenAnswered(SingleInstance::Claim& claim) {
    // The asking ends with the window (Quit).
    auto* asking = new QObject(this);
    connect(this, &QDialog::finished, asking, &QObject::deleteLater);
    SingleInstance::whenShown(claim, asking, [this] {
        // Set before done(), which emits finished() at once: a slot on that signal, or the code
        // after exec(), then already reads the right answered().
        m_answered = true;
        done(0);
    });
}

QString SecondStartNotice::storedLanguage(const QString& preferencePath) {
    struct Read {
        std::optional<QString> language;
        bool done = false;
        QEventLoop loop;
    };
    // Shared with the continuation, which may still run after the time limit has ended the wait
    // and this function has returned.
    const auto read = std::make_shared<Read>();
    auto opened = openPreferenceStore(preferencePath).then([read](PreferenceStorePtr store) {
        if (store) {
            read->language = store->getString(preference_keys::language);
        }
        read->done = true;
        read->loop.quit();
    });
    // The continuation may already have run inside then(). Its quit() had no running loop to end,
    // so entering exec() now would wait out the whole three seconds.
    if (!read->done) {
        // The store opens at once; the bound only keeps a stuck file system from keeping the
        // window away for long.
        QTimer::singleShot(3000, &read->loop, &QEventLoop::quit);
        read->loop.exec();
    }
    return read->language.value_or(QStringLiteral("tr"));
}
