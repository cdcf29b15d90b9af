#ifndef THUMBNAILICONENGINE_H
#define THUMBNAILICONENGINE_H

#include <QIcon>
#include <QIconEngine>
#include <QString>

#include <optional>

// An icon that reads its thumbnail file only when it is first needed, so a
// list of thousands of entries starts without decoding them all: the view
// draws the visible ones only.
class ThumbnailIconEngine : public QIconEngine
{
public:
    explicit ThumbnailIconEngine(const QString &file);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    void virtual_hook(int id, void *data) override;

private:
    const QIcon &icon();

    QString file;
    std::optional<QIcon> loaded;
};

#endif
