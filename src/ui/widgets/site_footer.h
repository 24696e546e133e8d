#pragma once

#include "system/platform/launcher.h"

#include <QList>
#include <QString>
#include <QWidget>

class TextLabel;

// The page footer: the disclaimer, the copyright line, the feedback and privacy-policy
// buttons and the feedback address for users whose mail program does not open. The buttons open
// their addresses through the launcher it is given. It follows the application palette.
class SiteFooter : public QWidget {
    Q_OBJECT
public:
    SiteFooter(QString lang, LauncherPtr launcher, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTextColors();

    QString m_lang;
    LauncherPtr m_launcher;
    TextLabel* m_disclaimer = nullptr;
    QList<TextLabel*> m_smallPrint;
};
