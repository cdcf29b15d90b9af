#ifndef ITEMIMAGE_H
#define ITEMIMAGE_H

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QScreen>
#include <QGuiApplication>

// An item's scene painted on a transparent image that covers the given scene
// area, at the screen's resolution so that text has the size it has on the
// screen.
inline QImage renderScene(QGraphicsScene *scene, const QRect &area)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene->render(&painter, QRectF(image.rect()), QRectF(area));
    painter.end();
    return image;
}

// The scene-area pixels of the image that hold any ink, as a bounding box.
inline QRect inkBounds(const QImage &image, const QPoint &origin)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                ink |= QRect(origin.x() + x, origin.y() + y, 1, 1);
        }
    }
    return ink;
}

#endif
