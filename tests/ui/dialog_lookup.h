#pragma once

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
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

// Deletes the dialogs among `widgets` (the top-level ones when none are given), those a test
// opened and left. Deleting a dialog deletes the dialogs it owns, which may come later in the
// list: each is held by a guard and passed over once gone.
inline void deleteDialogs(const QList<QWidget*>& widgets = QApplication::topLevelWidgets()) {
    QList<QPointer<QDialog>> dialogs;
    for (QWidget* widget : widgets) {
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            dialogs.append(dialog);
        }
    }
    for (const QPointer<QDialog>& dialog : dialogs) {
        delete dialog.data();
    }
}
