#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QAbstractButton;
class QWidget;

// Texts from content, the translation overlay, the server or the user, handed to Qt's own
// sinks. A tooltip reads a text that looks like HTML as HTML (drawing markup, loading images),
// and a button, an action or a menu reads "&" as the mark of a keyboard mnemonic; every such
// text goes through these, so it is shown exactly as written and registers no key. Accessible
// names and descriptions need nothing: assistive technology reads them as plain text.
namespace kit {

// The tooltip form of a plain text, which the tooltip shows verbatim (cut to the length of a
// line of the interface): a short text that cannot be taken for rich text as it is, any other
// escaped as rich text (which also wraps); an empty text stays empty (no tooltip).
QString toolTipText(const QString& text);
// Sets the widget's tooltip to toolTipText(text).
void setToolTip(QWidget* widget, const QString& text);
// QToolTip::showText with toolTipText(text).
void showToolTip(const QPoint& globalPos, const QString& text, QWidget* widget,
                 const QRect& rect = QRect());

// The text with every "&" doubled: what QAction, QMenu and the style-drawn buttons (push, tool,
// check and radio buttons) show as the text itself, with no mnemonic.
QString mnemonicFree(const QString& text);

// Gives a button its text without a mnemonic: a style-drawn button gets mnemonicFree(text);
// a custom-painted one keeps the text as written (it paints it itself) and drops the shortcut
// that QAbstractButton::setText derives from an "&".
void setButtonText(QAbstractButton* button, const QString& text);

} // namespace kit
