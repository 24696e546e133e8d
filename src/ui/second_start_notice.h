#pragma once

#include "system/platform/single_instance.h"

#include <QMessageBox>
#include <QString>

// The window a later start shows when another Corvell holds its data folder and does not answer
// (stopped, hung, or still building its window): it says so in the chosen language, names the
// folder, and offers Quit. It closes by itself when the running one answers after all.
class SecondStartNotice : public QMessageBox {
    Q_OBJECT
public:
    struct Texts {
        QString message;
        QString advice;
        QString quit;
    };
    // The texts in `language` ("tr", "en" or "de"; Turkish for anything else).
    static Texts texts(const QString& language);

    SecondStartNotice(const QString& language, const QString& dataFolder,
                      QWidget* parent = nullptr);

    // Keeps asking the holder of `claim` (a claim that ended in noAnswer) to bring its window
    // forward while this window is open, and closes it once the holder did, whatever the holder
    // was doing when the claim gave up (stopped, hung, still starting, its socket gone). The
    // asking ends when the window closes.
    void closeWhenAnswered(SingleInstance::Claim& claim);
    // The holder answered and this window closed for it (not for Quit).
    bool answered() const { return m_answered; }

    // The stored interface language, read from the application's preference store as the
    // language setting reads it; "tr" when none is stored or the store cannot be read.
    static QString storedLanguage(const QString& preferencePath);

private:
    bool m_answered = false;
};
