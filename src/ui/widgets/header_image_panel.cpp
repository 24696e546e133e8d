/*
 * Paints a rounded panel and fills it with an image that may arrive later. The constructor takes
 * the image from the loader's cache if it is there; otherwise it starts loadInto(), which waits
 * for the load, hands the image to setImage() and emits loadFinished(). With no loader or a cached
 * image, the constructor returns before any load starts and no signal follows.
 */
#include "ui/widgets/header_image_panel.h"

#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

QCoro::Task<> loadInto(QPointer<HeaderImagePanel> panel, HeaderImageLoaderPtr loader,
                       QString address) {
    std::optional<QImage> image = co_await loader->load(std::move(address));
    // The panel may have been destroyed during the wait; the QPointer is null then and nothing is
    // touched.
    if (!panel) {
        co_return;
    }
    if (image) {
        panel->setImage(*image);
    }
    // Emitted after setImage(), so a receiver already finds the image in the panel.
    Q_EMIT panel->loadFinished(image.has_value());
}

} // namespace

HeaderImagePanel::HeaderImagePanel(HeaderImageLoaderPtr loader, QString address, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("checklistHeaderImage"));
    setFixedHeight(panelHeight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    if (!loader) {
        return;
    }
    if (std::optional<QImage> cached = loader->cached(address)) {
        m_image = *cached;
        return;
    }
    loadInto(QPointer<HeaderImagePanel>(this), std::move(loader), std::move(address));
}

void HeaderImagePanel::setImage(const QImage& image) {
    m_image = image;
    update();
}

void HeaderImagePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), radius, radius);
    // Painted before the image, so the fill is what shows while there is none.
    painter.fillPath(clip, AppTheme::of(this).surfaceContainerHighest);
    if (m_image.isNull()) {
        return;
    }
    painter.setClipPath(clip);
    const QRect source = HeaderImageLoader::coverSourceRect(m_image.size(), size());
    if (!source.isEmpty()) {
        painter.drawImage(QRectF(rect()), m_image, QRectF(source));
    }
}

void HeaderImagePanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
}
