#ifndef UNFINISHEDRECORDINGS_H
#define UNFINISHEDRECORDINGS_H

#include <QStringList>
#include <QThread>

// Finishes, in a thread of its own, the recordings of the video folder that
// a crash cut off. A long one takes as long as copying its file, so the
// window does not wait for it: each arrives when it is done.
class UnfinishedRecordings : public QThread
{
    Q_OBJECT

public:
    // The folder's videos that were left unfinished, as they are now: files
    // that appear later are recordings of this run. Quick: the RIFF headers
    // tell them.
    static QStringList in(const QString &folder);

    explicit UnfinishedRecordings(const QStringList &videos, QObject *parent = nullptr);
    // A copy under way is given up, its original kept as it was.
    ~UnfinishedRecordings() override;

signals:
    void recordingFinished(const QString &path);

protected:
    void run() override;

private:
    QStringList videos;
};

#endif
