#ifndef RECORDINGSTATUS_H
#define RECORDINGSTATUS_H

#include <QElapsedTimer>
#include <QLabel>
#include <QVector>

class QTimer;

// The status bar's account of the recording under way: how long it has run
// and how large its file is, that it goes on while the camera is gone, and a
// warning when the disk of its folder has less than a minute of room left at
// the rate the file grows; and, for a while after its end, why it ended when
// the window ended it.
class RecordingStatus : public QLabel
{
    Q_OBJECT

public:
    explicit RecordingStatus(QWidget *parent = nullptr);

    void recordingStarted(const QString &path);
    void recordingEnded();
    // Said when the recording asked for now ends.
    void setEndReason(const QString &reason);
    void setCameraLost(bool lost);

private:
    struct Sample
    {
        qint64 msecs;
        qint64 bytes;
    };

    void takeSample();
    bool roomRunsOut() const;
    void showRecording();

    QString path;
    QElapsedTimer clock;
    QTimer *ticker = nullptr;
    QTimer *reasonShown = nullptr;
    // The last few seconds of the file's growth: the rate it grows at now.
    QVector<Sample> samples;
    QString endReason;
    bool cameraLost = false;
};

#endif
