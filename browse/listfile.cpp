/*
 * Reads and writes the list file through QDataStream: a qint32 count, then one streamed
 * PhotoRecord per entry. write builds all the bytes in memory first and hands them to
 * replaceFileWhole in one call, which gives the reason when it fails.
 */
#include "listfile.h"

#include "photorecord.h"
#include "wholefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

ListFile::ListFile(const QString &path)
    : file(path)
{
}

std::vector<std::unique_ptr<PhotoRecord>> ListFile::read() const
{
    std::vector<std::unique_ptr<PhotoRecord>> records;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return records;

    QDataStream stream(&in);
    qint32 count = 0;
    // The count is read only to step past it; the loop goes by the end of the file instead.
    stream >> count;
    while (!in.atEnd() && stream.status() == QDataStream::Ok) {
        auto record = std::make_unique<PhotoRecord>();
        stream >> *record;
        if (stream.status() != QDataStream::Ok)
            break;
        if (QFile::exists(record->filePath))
            records.push_back(std::move(record));
    }
    return records;
}

bool ListFile::write(const QList<PhotoRecord *> &records, QString *error) const
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        // The count covers all records, including those skipped below for a missing file, so it
        // can be larger than the number of records that follow.
        out << qint32(records.size());
        for (const PhotoRecord *record : records) {
            if (QFile::exists(record->filePath))
                out << *record;
        }
    }
    // The folder of the list file is made first, since it need not exist yet.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString reason;
    if (replaceFileWhole(file, bytes, &reason))
        return true;
    *error = QCoreApplication::translate("PhotoView", "Cannot write file %1: %2.").arg(file, reason);
    return false;
}
