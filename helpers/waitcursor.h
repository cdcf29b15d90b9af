#ifndef WAITCURSOR_H
#define WAITCURSOR_H

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

// The wait cursor for as long as the object lives, where there is a cursor
// at all (not in a program without a GUI).
class WaitCursor
{
public:
    WaitCursor()
        : shown(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (shown)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    const bool shown;
};

#endif
