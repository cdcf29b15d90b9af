#include "singleinstance.h"

#include "applog.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

SingleInstance::SingleInstance(QObject *parent)
    : QObject(parent)
    , lock(lockPath())
{
    // Held for the whole run, so never old enough to count as left behind;
    // only a lock whose copy no longer runs is.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        first = true;
    } else if (lock.error() != QLockFile::LockFailedError) {
        // A folder where no lock can be made says nothing about other copies.
        qCWarning(appLog).noquote() << "Cannot make the lock file" << lockPath();
        first = true;
    }
}

QString SingleInstance::lockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder, beside the lists it keeps whole.
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".lock");
}
