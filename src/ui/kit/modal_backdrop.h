#pragma once

#include <QWidget>

// The dimmed layer under a modal dialog: it covers the dialog's parent window while the dialog
// is shown, so the page behind reads as out of reach. It follows the window's size and goes
// away with the dialog.
class ModalBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr double dimOpacity = 0.45;

    // Keeps a backdrop over the window of the dialog's parent while the dialog is visible and
    // returns it; nothing for a dialog without a parent.
    static ModalBackdrop* attach(QWidget* dialog);
    // The backdrop shown over the window now, or none.
    static ModalBackdrop* shownOver(const QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ModalBackdrop(QWidget* dialog, QWidget* host);
    void cover();

    QWidget* m_dialog;
    QWidget* m_host;
};

namespace kit {

// True where the window system blends the edges of translucent windows with what lies behind
// (Wayland, Windows, macOS). An X11 desktop may run without a compositor, and the offscreen
// and framebuffer platforms never have one.
bool windowsBlend();

// Rounded corners for a frameless top-level window that paints its own rounded box: where
// windows blend it becomes translucent, elsewhere it is cut to the rounded shape, so no corner
// shows black.
void roundWindowCorners(QWidget* window, int radius);

} // namespace kit
