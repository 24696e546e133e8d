#include "ui/kit/plain_text.h"

#include "core/text/display_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

namespace kit {

namespace {
// A plain tooltip stands on one line; a longer text goes as rich text, which wraps.
constexpr qsizetype oneLineToolTip = 80;
} // namespace

QString toolTipText(const QString& text) {
    const QString shown = display_text::cut(text, display_text::lineLength);
    if (shown.isEmpty()) {
        return QString();
    }
    // The tooltip shows a text as plain text unless it looks like rich text (the test is
    // Qt::mightBeRichText): such a text, and one too long for one line, is escaped.
    if (!Qt::mightBeRichText(shown) && shown.size() <= oneLineToolTip) {
        return shown;
    }
    return Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal);
}

void setToolTip(QWidget* widget, const QString& text) {
    widget->setToolTip(toolTipText(text));
}

void showToolTip(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect) {
    QToolTip::showText(globalPos, toolTipText(text), widget, rect);
}

QString mnemonicFree(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void setButtonText(QAbstractButton* button, const QString& text) {
    const bool styleDrawn = qobject_cast<QPushButton*>(button) != nullptr ||
                            qobject_cast<QToolButton*>(button) != nullptr ||
                            qobject_cast<QCheckBox*>(button) != nullptr ||
                            qobject_cast<QRadioButton*>(button) != nullptr;
    if (styleDrawn) {
        button->setText(mnemonicFree(text));
        return;
    }
    button->setText(text);
    button->setShortcut(QKeySequence());
}

} // namespace kit
