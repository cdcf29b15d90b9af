/*
 * Redraws the recording line every half second while a recording runs. recordingStarted resets the
 * clock and the samples and starts the ticker, and each tick samples the file size and redraws.
 * recordingEnded stops the ticker and shows the stored end reason, which a single-shot timer
 * clears after five seconds. setEndReason must come before recordingEnded for its reason to show.
 */
#include "recordingstatus.h"

#include "clocktext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QStringList>
#include <QTimer>

namespace {

constexpr int tickMs = 500;
// Growth is measured over about five seconds, and the warning fires when the free space would last
// under a minute at that rate.
constexpr qint64 rateSpanMs = 5000;
constexpr double warningSeconds = 60;
constexpr int reasonMs = 5000;

} // namespace

RecordingStatus::RecordingStatus(QWidget *parent)
    : QLabel(parent)
    , ticker(new QTimer(this))
    , reasonShown(new QTimer(this))
{
    // It takes the room the frame size leaves, and never room from it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setIndent(12);
    ticker->setInterval(tickMs);
    connect(ticker, &QTimer::timeout, this, [this] {
        takeSample();
        showRecording();
    });
    reasonShown->setSingleShot(true);
    reasonShown->setInterval(reasonMs);
    connect(reasonShown, &QTimer::timeout, this, &QLabel::clear);
}

void RecordingStatus::recordingStarted(const QString &file)
{
    path = file;
    samples.clear();
    // Keeps a pending clear from the last end reason from blanking the new recording's line.
    reasonShown->stop();
    clock.start();
    ticker->start();
    takeSample();
    showRecording();
}

void RecordingStatus::recordingEnded()
{
    ticker->stop();
    path.clear();
    samples.clear();
    setText(endReason);
    if (!endReason.isEmpty())
        reasonShown->start();
    // A reason applies to one ending only.
    endReason.clear();
}

void RecordingStatus::setEndReason(const QString &reason)
{
    endReason = reason;
}

void RecordingStatus::setCameraLost(bool lost)
{
    cameraLost = lost;
    if (ticker->isActive())
        showRecording();
}

void RecordingStatus::takeSample()
{
    samples.append({clock.elapsed(), QFileInfo(path).size()});
    // At least two samples stay, and the oldest goes while the second already spans five seconds.
    // For example, ticks at 0 to 5500 ms drop the 0 sample and keep 500 to 5500.
    while (samples.size() > 2 && samples.last().msecs - samples.at(1).msecs >= rateSpanMs)
        samples.removeFirst();
}

bool RecordingStatus::roomRunsOut() const
{
    const Sample &first = samples.first();
    const Sample &last = samples.last();
    if (last.msecs <= first.msecs || last.bytes <= first.bytes)
        return false;
    // For example, 2,000,000 bytes over 5000 ms is 400,000 B/s, which warns below 24,000,000 bytes
    // free.
    const double bytesPerSecond = (last.bytes - first.bytes) * 1000.0 / (last.msecs - first.msecs);
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    return disk.isValid() && disk.bytesAvailable() < bytesPerSecond * warningSeconds;
}

void RecordingStatus::showRecording()
{
    const qint64 seconds = clock.elapsed() / 1000;
    QStringList parts{QCoreApplication::translate("MainWindow", "Recording: %1, %2")
                          .arg(clockText(seconds, seconds >= 3600),
                               locale().formattedDataSize(samples.last().bytes, 1,
                                                          QLocale::DataSizeSIFormat))};
    if (cameraLost)
        parts << QCoreApplication::translate(
            "MainWindow", "Waiting for the camera: the recording continues when it is back.");
    if (roomRunsOut())
        parts << QCoreApplication::translate(
            "MainWindow", "Less than a minute of room left on the video folder's disk.");
    setText(parts.join(QStringLiteral(" | ")));
}
