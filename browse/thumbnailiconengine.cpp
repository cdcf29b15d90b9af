/*
 * Every paint, size and null query goes through icon(), which builds the QIcon from the thumbnail
 * file on first use and reuses it afterwards; the engine only forwards each call to that icon.
 */
#include "thumbnailiconengine.h"

ThumbnailIconEngine::ThumbnailIconEngine(const QString &file)
    : file(file)
{
}

const QIcon &ThumbnailIconEngine::icon()
{
    // An optional, not an empty QIcon, marks "not read yet", so a file that gives a null icon is
    // still read only once.
    if (!loaded)
        loaded = QIcon(file);
    return *loaded;
}

void ThumbnailIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                                QIcon::State state)
{
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize ThumbnailIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().actualSize(size, mode, state);
}

QPixmap ThumbnailIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return icon().pixmap(size, mode, state);
}

QIconEngine *ThumbnailIconEngine::clone() const
{
    return new ThumbnailIconEngine(*this);
}

void ThumbnailIconEngine::virtual_hook(int id, void *data)
{
    switch (id) {
    // Answered from the built icon, so even asking whether it is null reads the file.
    case QIconEngine::IsNullHook:
        *static_cast<bool *>(data) = icon().isNull();
        break;
    case QIconEngine::AvailableSizesHook: {
        auto *argument = static_cast<QIconEngine::AvailableSizesArgument *>(data);
        argument->sizes = icon().availableSizes(argument->mode, argument->state);
        break;
    }
    default:
        QIconEngine::virtual_hook(id, data);
        break;
    }
}
