/*
 * Takes the folder's lower-case ".avi" files that CutRecording reports as cut, then repairs each
 * on this thread through RecordingRepair, emitting recordingFinished for a repaired one and
 * logging a failure. The destructor requests interruption and waits; the same request reaches each
 * repair through its callback, so one under way stops too.
 */
#include "unfinishedrecordings.h"

#include "cutrecording.h"
#include "recordingrepair.h"

#include "recordinglog.h"

#include <QDir>

QStringList UnfinishedRecordings::in(const QString &folder)
{
    const QDir dir(folder);
    QStringList found;
    for (const QString &name :
         dir.entryList({QStringLiteral("*.avi")}, QDir::Files | QDir::CaseSensitive, QDir::Name)) {
        if (CutRecording::isCut(dir.filePath(name)))
            found.append(dir.filePath(name));
    }
    return found;
}

UnfinishedRecordings::UnfinishedRecordings(const QStringList &videos, QObject *parent)
    : QThread(parent), videos(videos)
{
    setObjectName(QStringLiteral("RecordingRepair"));
}

UnfinishedRecordings::~UnfinishedRecordings()
{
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
            qCWarning(recordingLog).noquote() << "can not finish video file" << video << ":" << repair.error();
            break;
        default:
            break;
        }
    }
}
