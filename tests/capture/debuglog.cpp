/*
 * Captures Qt log messages through a process-wide message handler: the constructor points a
 * file-level atomic at the instance and installs handle, keeping the earlier handler, which the
 * destructor puts back. Each message is stored with the milliseconds since construction and its
 * category, then passed on to the earlier handler. Every query copies or filters the stored lines
 * while holding the mutex.
 */
#include "debuglog.h"

#include <QMutexLocker>
#include <atomic>

namespace {

std::atomic<DebugLog *> activeLog{nullptr};

} // namespace

DebugLog::DebugLog(const QByteArray &category)
    : category(category)
{
    clock.start();
    activeLog = this;
    previous = qInstallMessageHandler(&DebugLog::handle);
}

DebugLog::~DebugLog()
{
    qInstallMessageHandler(previous);
    activeLog = nullptr;
}

void DebugLog::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    DebugLog *log = activeLog;
    // Messages that arrive after the destructor has cleared the pointer are dropped and are not
    // forwarded.
    if (!log)
        return;
    {
        QMutexLocker locker(&log->mutex);
        log->collected.append({log->clock.elapsed(), text,
                               QByteArray(context.category ? context.category : "default")});
    }
    // Forwarding happens after the locker's scope has ended, so the earlier handler never runs
    // while the mutex is held.
    if (log->previous)
        log->previous(type, context, text);
}

QVector<DebugLog::Line> DebugLog::lines() const
{
    QMutexLocker locker(&mutex);
    QVector<Line> result;
    for (const Line &line : collected) {
        if (line.category == category)
            result.append(line);
    }
    return result;
}

QVector<DebugLog::Line> DebugLog::allLines() const
{
    QMutexLocker locker(&mutex);
    return collected;
}

int DebugLog::count(const QString &text) const
{
    return times(text).size();
}

QVector<qint64> DebugLog::times(const QString &text) const
{
    QMutexLocker locker(&mutex);
    QVector<qint64> result;
    for (const Line &line : collected) {
        if (line.category == category && line.text == text)
            result.append(line.ms);
    }
    return result;
}

void DebugLog::clear()
{
    QMutexLocker locker(&mutex);
    collected.clear();
}
