#pragma once

#include "system/services/header_image_loader.h"

#include <QImage>
#include <QString>
#include <QWidget>

// The header image of a checklist: a 180-pixel panel with rounded corners in the theme's highest
// surface colour, the image cover-fitted into it once it has loaded. A failed load leaves the
// panel empty.
class HeaderImagePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelHeight = 180;
    static constexpr double radius = 12;

    HeaderImagePanel(HeaderImageLoaderPtr loader, QString address, QWidget* parent = nullptr);

    bool hasImage() const { return !m_image.isNull(); }
    void setImage(const QImage& image);

Q_SIGNALS:
    // The load ended, with or without an image.
    void loadFinished(bool loaded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QImage m_image;
};
