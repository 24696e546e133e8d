#pragma once

// What a user can see under a root widget: children found by type and object name that are
// visible (isVisibleTo the root), in the order findChildren gives them.

#include <QList>
#include <QString>
#include <QWidget>

template <class T> QList<T*> allShown(QWidget* root, const QString& name = {}) {
    QList<T*> out;
    if (root == nullptr) {
        return out;
    }
    for (T* child : root->findChildren<T*>(name)) {
        if (child->isVisibleTo(root)) {
            out.append(child);
        }
    }
    return out;
}

// The first visible child of the type with the name (any name when empty), else null (also
// for a null root).
template <class T> T* shown(QWidget* root, const QString& name = {}) {
    if (root == nullptr) {
        return nullptr;
    }
    for (T* child : root->findChildren<T*>(name)) {
        if (child->isVisibleTo(root)) {
            return child;
        }
    }
    return nullptr;
}
