#include "photorecord.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace {

const quint32 nullStringLength = 0xFFFFFFFFu;

// A damaged list file may claim a string far longer than what is left of it;
// such a string is refused before any room is reserved for it.
bool lengthFitsDevice(QDataStream &in)
{
    QIODevice *device = in.device();
    if (!device || device->isSequential())
        return true;
    const QByteArray head = device->peek(sizeof(quint32));
    if (head.size() != int(sizeof(quint32)))
        return true;
    const quint32 length = in.byteOrder() == QDataStream::BigEndian
                               ? qFromBigEndian<quint32>(head.constData())
                               : qFromLittleEndian<quint32>(head.constData());
    return length == nullStringLength
           || length <= quint64(device->bytesAvailable()) - sizeof(quint32);
}

void readString(QDataStream &in, QString &text)
{
    if (in.status() != QDataStream::Ok) {
        text.clear();
        return;
    }
    if (!lengthFitsDevice(in)) {
        text.clear();
        in.device()->seek(in.device()->size());
        in.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    in >> text;
}

} // namespace

PhotoRecord::PhotoRecord(const QString &path)
    : filePath(path)
{
}

QDataStream &operator<<(QDataStream &out, const PhotoRecord &record)
{
    return out << record.filePath << record.caption;
}

QDataStream &operator>>(QDataStream &in, PhotoRecord &record)
{
    readString(in, record.filePath);
    readString(in, record.caption);
    return in;
}
