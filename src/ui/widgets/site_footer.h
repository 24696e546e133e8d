#pragma once

#include <QString>
#include <QWidget>

class QBoxLayout;
class StateContainer;

// The page footer: the disclaimer, the copyright line, the feedback and privacy-policy
// buttons and the feedback address for users whose mail program does not open.
class SiteFooter : public QWidget {
    Q_OBJECT
public:
    SiteFooter(StateContainer& container, QString lang, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StateContainer& m_container;
    QString m_lang;
};
