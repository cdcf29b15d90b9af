#include "globalsettings.h"
#include "photorecord.h"
#include "testfiles.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Generous: a child on a busy machine, under the sanitizers, takes its two
// seconds of start-up wait and more.
constexpr int startMs = 60000;
constexpr int endMs = 60000;

QString dataFile(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/" + name;
}

QString storeFile()
{
    return QSettings(QCoreApplication::applicationName(), "Settings").fileName();
}

QStringList listed(const QString &listName)
{
    QFile file(dataFile(listName + ".db"));
    QStringList paths;
    if (!file.open(QIODevice::ReadOnly))
        return paths;
    QDataStream in(&file);
    qint32 count = 0;
    in >> count;
    while (!in.atEnd() && in.status() == QDataStream::Ok) {
        PhotoRecord record;
        in >> record;
        if (in.status() == QDataStream::Ok)
            paths.append(record.filePath);
    }
    return paths;
}

// The real program over a scripted microscope, as a process of its own with
// this test's private folders; its standard output kept line by line.
class Program
{
public:
    explicit Program(const QStringList &arguments = {})
    {
        process.setProgram(SCRIPTED_MICROSCOPE);
        process.setArguments(QStringList{"--smooth", "--answer-boxes"} + arguments);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            while (process.canReadLine())
                lines.append(QString::fromLocal8Bit(process.readLine()).trimmed());
        });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(endMs);
        }
    }

    bool said(const QString &line) const { return lines.contains(line); }
    bool waitToSay(const QString &line)
    {
        return QTest::qWaitFor([this, &line] { return said(line); }, startMs);
    }
    bool waitToEnd() { return QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning; }, endMs); }
    // Ended on its own, not by a signal.
    bool endedNormally() const { return process.exitStatus() == QProcess::NormalExit; }
    int exitCode() const { return process.exitCode(); }
    qint64 pid() const { return process.processId(); }
    void kill() { process.kill(); }

    QStringList lines;

private:
    QProcess process;
};

} // namespace

// The program started as its user starts it: a second time while it runs,
// and ended from outside.
class TestRunningProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void secondStartEndsAndWritesNothing();

private:
    QString photo(const QString &name) const { return folders.path() + "/photos/" + name; }

    QTemporaryDir folders;
};

void TestRunningProgram::initTestCase()
{
    setApplicationNames();
    QVERIFY(folders.isValid());
}

// A store and a list as a day's work left them.
void TestRunningProgram::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
    QFile::remove(storeFile());
    QVERIFY(QDir().mkpath(folders.path() + "/photos"));
    QVERIFY(QDir().mkpath(folders.path() + "/videos"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(photo("taken.jpg")));
    {
        QSettings store(QCoreApplication::applicationName(), "Settings");
        store.setValue("Directorys/Photo", folders.path() + "/photos");
        store.setValue("Directorys/Video", folders.path() + "/videos");
    }
    QVERIFY(QDir().mkpath(dataFile(QString())));
    QFile list(dataFile("PhotolistView.db"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    QDataStream out(&list);
    out << qint32(1) << PhotoRecord(photo("taken.jpg"));
}

// The second copy says so and ends before it writes anything; once the first
// is gone, even killed, the next start runs.
void TestRunningProgram::secondStartEndsAndWritesNothing()
{
    auto first = std::make_unique<Program>();
    QVERIFY(first->waitToSay("started"));
    const QByteArray store = readFile(storeFile());
    const QByteArray photos = readFile(dataFile("PhotolistView.db"));
    const QByteArray videos = readFile(dataFile("VideolistView.db"));

    Program second;
    QVERIFY(second.waitToEnd());
    QVERIFY(second.endedNormally());
    QCOMPARE(second.exitCode(), 1);
    QCOMPARE(second.lines, QStringList{"message: Vevovad Rede is already running."});
    QCOMPARE(readFile(storeFile()), store);
    QCOMPARE(readFile(dataFile("PhotolistView.db")), photos);
    QCOMPARE(readFile(dataFile("VideolistView.db")), videos);
    QCOMPARE(listed("PhotolistView"), QStringList{photo("taken.jpg")});

    first->kill();
    QVERIFY(first->waitToEnd());
    first.reset();
    Program third;
    QVERIFY(third.waitToSay("started"));
}

QTEST_GUILESS_MAIN(TestRunningProgram)
#include "tst_runningprogram.moc"
