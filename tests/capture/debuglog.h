#ifndef DEBUGLOG_H
#define DEBUGLOG_H

#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QVector>

// Collects the debug lines written while it lives, with the time of each,
// from any thread.
class DebugLog
{
public:
    struct Line
    {
        qint64 ms;
        QString text;
    };

    DebugLog();
    ~DebugLog();
    DebugLog(const DebugLog &) = delete;
    DebugLog &operator=(const DebugLog &) = delete;

    QVector<Line> lines() const;
    int count(const QString &text) const;
    // Times of the lines equal to text.
    QVector<qint64> times(const QString &text) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
    QtMessageHandler previous = nullptr;
    mutable QMutex mutex;
    QElapsedTimer clock;
    QVector<Line> collected;
};

#endif
