/*
 * Runs requireTemporaryHome in a child copy of this executable under different HOME and XDG
 * settings. The child must exit cleanly when every folder it checks lies in the temporary folder.
 * Otherwise it must die with a message that names the rejected variable. initTestCase makes the
 * folders inside one QTemporaryDir, guard_data describes each case, and guard builds the child's
 * environment and reads its standard error. main runs only the guard when given --guard-only, and
 * runs the test suite otherwise.
 */
#include "homeguard.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

namespace {

// Run by the test in a child process: the guard alone, as a rig calls it.
const char guardOnly[] = "--guard-only";

// Matched by index with the folders list in guard, so the two must stay in the same order.
const char *const folderNames[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};

} // namespace

class TestHomeGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void guard_data();
    void guard();

private:
    QTemporaryDir temporary;
};

void TestHomeGuard::initTestCase()
{
    QVERIFY(temporary.isValid());
    // These folder names must match those in guard, which points the variables at them.
    for (const QString folder : {"home", "config", "data", "cache", "runtime"})
        QVERIFY(QDir(temporary.path()).mkpath(folder));
}

void TestHomeGuard::guard_data()
{
    QTest::addColumn<QString>("home");       // "temporary": a folder in the temporary folder
    QTest::addColumn<QString>("variable");   // one XDG folder given the value below; empty: none
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("allSet");        // the other XDG folders set in the temporary folder
    QTest::addColumn<QString>("refused");    // the variable named by the fatal message; empty: it runs

    QTest::newRow("everything temporary, as isolated.sh makes it")
        << "temporary" << QString() << QString() << true << QString();
    // Unset XDG variables are skipped by the guard, so only HOME is checked here.
    QTest::newRow("a temporary home, the XDG folders unset")
        << "temporary" << QString() << QString() << false << QString();
    QTest::newRow("a real-looking home") << "/home/someone" << QString() << QString() << false << "HOME";
    QTest::newRow("a real-looking home, the XDG folders temporary")
        << "/home/someone" << QString() << QString() << true << "HOME";
    // With HOME removed, the guard reads an empty value, which resolves to no path and is refused.
    QTest::newRow("no home") << QString() << QString() << QString() << true << "HOME";
    // The child gets <temporary>/home/../.., which resolves to a folder above the temporary
    // folder. The canonical-path check therefore refuses it.
    QTest::newRow("a home that leads out of the temporary folder")
        << "temporary/../.." << QString() << QString() << true << "HOME";
    for (const char *name : folderNames) {
        QTest::addRow("%s in a real-looking home", name)
            << "temporary" << name << "/home/someone/.xdg" << true << name;
    }
    // An empty value is still set, so it is checked, and an empty path never starts with the
    // temporary prefix.
    QTest::newRow("an empty XDG_CONFIG_HOME") << "temporary" << "XDG_CONFIG_HOME" << "" << true
                                              << "XDG_CONFIG_HOME";
}

void TestHomeGuard::guard()
{
    QFETCH(QString, home);
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(bool, allSet);
    QFETCH(QString, refused);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A null home marks the "no home" row; every other row's home is non-null.
    if (home.isNull())
        environment.remove("HOME");
    else
        environment.insert("HOME", QString(home).replace("temporary", temporary.filePath("home")));
    const QStringList folders{"config", "data", "cache", "runtime"};
    for (int n = 0; n < folders.size(); ++n) {
        const QString name = QString::fromLatin1(folderNames[n]);
        if (allSet)
            environment.insert(name, temporary.filePath(folders.at(n)));
        else
            environment.remove(name);
    }
    // Inserted after the allSet loop, so this one variable overrides the temporary value given to
    // it there.
    if (!variable.isEmpty())
        environment.insert(variable, value);

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(guardOnly)});
    QVERIFY(child.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(child.readAllStandardError());

    if (refused.isEmpty()) {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(said, QString());
        return;
    }
    // qFatal aborts the child, so either a crash exit or a nonzero exit code counts as refused.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    QVERIFY2(said.contains(refused + "="), qPrintable(said));
    QVERIFY2(said.contains("is no temporary folder"), qPrintable(said));
    QVERIFY2(said.contains("tests/isolated.sh"), qPrintable(said));
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], guardOnly) == 0) {
        // The guard's abort leaves no core file behind.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        requireTemporaryHome();
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestHomeGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_homeguard.moc"
