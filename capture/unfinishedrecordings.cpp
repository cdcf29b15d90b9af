/*
 * Hands every lower-case ".avi" file of a folder, in name order, to RecordingRepair on its own
 * thread, announcing each repaired one with recordingFinished and writing each failure to the
 * debug log.
 */
#include "unfinishedrecordings.h"

#include "recordingrepair.h"

#include <QDebug>
#include <QDir>

UnfinishedRecordings::UnfinishedRecordings(const QString &folder, QObject *parent)
    : QThread(parent)
{
    setObjectName(QStringLiteral("RecordingRepair"));
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.avi")}, QDir::Files | QDir::CaseSensitive, QDir::Name))
        videos.append(dir.filePath(name));
}

UnfinishedRecordings::~UnfinishedRecordings()
{
    // Stops the loop before the next file and, through the callback each repair gets, the repair
    // under way; wait keeps the thread from outliving the object.
    requestInterruption();
    wait();
}

void UnfinishedRecordings::run()
{
    for (const QString &video : qAsConst(videos)) {
        if (isInterruptionRequested())
            return;
        RecordingRepair repair(video);
        switch (repair.run([this] { return isInterruptionRequested(); })) {
        case RecordingRepair::Repaired:
            emit recordingFinished(video);
            break;
        case RecordingRepair::Failed:
            qDebug().noquote() << "can not finish video file" << video << ":" << repair.error();
            break;
        default:
            break;
        }
    }
}
