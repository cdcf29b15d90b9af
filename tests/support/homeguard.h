#ifndef HOMEGUARD_H
#define HOMEGUARD_H

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

// Tests empty the settings store, write the lists and thumbnails and make
// capture folders, all under HOME and the XDG folders; run on their own
// (from an IDE, or as ./tst_name someCase) they would do so in the user's
// own. So a test that touches them stops first unless each lies in a
// temporary folder, as tests/isolated.sh makes them. An XDG folder that is
// not set lies under HOME, where Qt looks then.
inline void requireTemporaryHome()
{
    const QString temporary = QFileInfo(QDir::tempPath()).canonicalFilePath() + QLatin1Char('/');
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const bool isHome = qstrcmp(name, "HOME") == 0;
        if (!isHome && !qEnvironmentVariableIsSet(name))
            continue;
        const QString folder = qEnvironmentVariable(name);
        // Resolved, so that neither ".." nor a link leads out of it.
        const QString real = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        if (real.startsWith(temporary))
            continue;
        qFatal("%s=%s is no temporary folder: this test would change the settings and folders there. "
               "Run it through tests/isolated.sh (tests/isolated.sh ./tst_name [test function]), "
               "or with ctest (ctest --test-dir build -R tst_name).",
               name, qPrintable(folder));
    }
}

#endif
