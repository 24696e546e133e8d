#include "support/screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

QString grabToPng(QWidget* widget, const QString& name) {
    if (!widget) {
        ADD_FAILURE() << "grabToPng without a widget";
        return {};
    }
    QString fileName;
    for (const QChar c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.';
        fileName += plain ? c : QChar(u'_');
    }
    const QString dir = QStringLiteral(CORVELL_TEST_OUTPUT_DIR);
    const QString path = dir + u'/' + fileName + QStringLiteral(".png");
    widget->ensurePolished();
    if (!QDir().mkpath(dir) || !widget->grab().save(path, "PNG")) {
        ADD_FAILURE() << "Could not write " << path.toStdString();
        return {};
    }
    return path;
}
