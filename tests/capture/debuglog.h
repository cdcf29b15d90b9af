#ifndef DEBUGLOG_H
#define DEBUGLOG_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QString>
#include <QVector>

// Collects the log lines written while it lives, with the time and logging
// category of each, from any thread. Its queries look at one category: by
// default "default", that of the system's own uncategorised debug lines.
class DebugLog
{
public:
    struct Line
    {
        qint64 ms;
        QString text;
        QByteArray category;
    };

    explicit DebugLog(const QByteArray &category = "default");
    ~DebugLog();
    DebugLog(const DebugLog &) = delete;
    DebugLog &operator=(const DebugLog &) = delete;

    // Of the category.
    QVector<Line> lines() const;
    // Of every category.
    QVector<Line> allLines() const;
    int count(const QString &text) const;
    // Times of the lines equal to text.
    QVector<qint64> times(const QString &text) const;
    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);
    const QByteArray category;
    QtMessageHandler previous = nullptr;
    mutable QMutex mutex;
    QElapsedTimer clock;
    QVector<Line> collected;
};

#endif
