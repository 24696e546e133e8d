#pragma once

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QWidget>

// The top-level windows and every dialog inside them: dialogs open inside the window they
// belong to, so a look for an open dialog goes through both.
inline QList<QWidget*> windowsAndDialogs() {
    QList<QWidget*> all;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        all.append(top);
        for (QDialog* dialog : top->findChildren<QDialog*>()) {
            if (!dialog->isWindow()) {
                all.append(dialog);
            }
        }
    }
    return all;
}
