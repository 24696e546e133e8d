/*
 * Dims a window while a dialog is shown over it, and rounds the corners of frameless windows. The
 * backdrop is a child of the host window and is driven by event filters: the dialog's show and
 * hide events switch it, the host's resize events fit it. Corner rounding uses translucency where
 * the platform blends windows, and otherwise a mask renewed at each resize.
 */
#include "ui/kit/modal_backdrop.h"

#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

ModalBackdrop::ModalBackdrop(QWidget* dialog, QWidget* host)
    : QWidget(host), m_dialog(dialog), m_host(host) {
    setObjectName(QStringLiteral("modalBackdrop"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // An explicit hide keeps the host from showing this child along with itself when the host is
    // first shown.
    hide();
    host->installEventFilter(this);
    dialog->installEventFilter(this);
    connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
    // A dialog already on screen sends no further show event, so it is covered here.
    if (dialog->isVisible()) {
        cover();
    }
}

ModalBackdrop* ModalBackdrop::attach(QWidget* dialog) {
    QWidget* parent = dialog ? dialog->parentWidget() : nullptr;
    if (!parent) {
        return nullptr;
    }
    QWidget* host = parent->window();
    // Attaching the same dialog again returns its backdrop instead of stacking a second one, which
    // would dim the window twice.
    for (auto* existing : host->findChildren<ModalBackdrop*>(Qt::FindDirectChildrenOnly)) {
        if (existing->m_dialog == dialog) {
            return existing;
        }
    }
    return new ModalBackdrop(dialog, host);
}

ModalBackdrop* ModalBackdrop::shownOver(const QWidget* window) {
    if (!window) {
        return nullptr;
    }
    for (auto* backdrop : window->findChildren<ModalBackdrop*>(Qt::FindDirectChildrenOnly)) {
        if (backdrop->isVisible()) {
            return backdrop;
        }
    }
    return nullptr;
}

void ModalBackdrop::cover() {
    // Set at every show, because resizes of the host are ignored while the backdrop is hidden.
    setGeometry(m_host->rect());
    raise();
    show();
    // The raise above has put the backdrop over all its siblings, including a dialog that is a
    // plain child of the host. A dialog with a window of its own is not among them.
    if (m_dialog->parentWidget() == m_host && !m_dialog->isWindow()) {
        m_dialog->raise(); // an in-window dialog stays above its backdrop
    }
}

void ModalBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::withOpacity(AppTheme::shadow(), dimOpacity));
}

bool ModalBackdrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(m_host->rect());
    } else if (watched == m_dialog) {
        if (event->type() == QEvent::Show) {
            cover();
        } else if (event->type() == QEvent::Hide) {
            hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace kit {

namespace {

// Cuts its window to a rounded rectangle whenever the window's size changes.
class RoundedMask : public QObject {
public:
    RoundedMask(QWidget* window, int radius) : QObject(window), m_window(window), m_radius(radius) {
        window->installEventFilter(this);
        // The filter sees only later resizes, so the present size is cut here.
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Resize) {
            apply();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void apply() {
        QPainterPath path;
        path.addRoundedRect(QRectF(m_window->rect()), m_radius, m_radius);
        // A region takes whole pixels, so the curve becomes an integer polygon and its edge is not
        // smoothed.
        m_window->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

    QWidget* m_window;
    int m_radius;
};

} // namespace

bool windowsBlend() {
    const QString platform = QGuiApplication::platformName();
    return platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("windows") ||
           platform == QLatin1String("cocoa");
}

void roundWindowCorners(QWidget* window, int radius) {
    if (windowsBlend()) {
        window->setAttribute(Qt::WA_TranslucentBackground);
        return;
    }
    window->setAttribute(Qt::WA_TranslucentBackground, false);
    // The window owns the mask object, which lives as long as it does.
    new RoundedMask(window, radius);
}

} // namespace kit
