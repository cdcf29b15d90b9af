#include "enginerig.h"
#include "globalsettings.h"
#include "homeguard.h"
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

#include <csignal>
#include <memory>
#include <opencv2/videoio.hpp>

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
    explicit Program(const QStringList &arguments = {},
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        process.setProcessEnvironment(environment);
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

// An X server of its own, without a screen, for a program to lose.
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        if (QTest::qWaitFor([this] { return server.canReadLine() || server.state() == QProcess::NotRunning; },
                            startMs)
            && server.canReadLine())
            name = ":" + QString::fromLocal8Bit(server.readLine()).trimmed();
    }
    ~PrivateDisplay()
    {
        server.kill();
        server.waitForFinished(endMs);
    }

    // Empty when the server did not start.
    QString name;
    void end() { server.terminate(); }

private:
    QProcess server;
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
    void endedFromOutsideEndsAsClosed_data();
    void endedFromOutsideEndsAsClosed();

private:
    QString photo(const QString &name) const { return folders.path() + "/photos/" + name; }
    QString videoFolder() const { return folders.path() + "/videos"; }
    // The recording's file once frames have reached it; empty when none did.
    QString recordingUnderWay() const;

    QTemporaryDir folders;
};

void TestRunningProgram::initTestCase()
{
    requireTemporaryHome();
    setApplicationNames();
    QVERIFY(folders.isValid());
}

// A store and a list as a day's work left them.
void TestRunningProgram::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
    QFile::remove(storeFile());
    QVERIFY(QDir().mkpath(folders.path() + "/photos"));
    QVERIFY(QDir(videoFolder()).removeRecursively());
    QVERIFY(QDir().mkpath(videoFolder()));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(photo("taken.jpg")));
    {
        QSettings store(QCoreApplication::applicationName(), "Settings");
        store.setValue("Directorys/Photo", folders.path() + "/photos");
        store.setValue("Directorys/Video", videoFolder());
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

QString TestRunningProgram::recordingUnderWay() const
{
    QString path;
    // A few frames in, past what the writer holds before it writes.
    const bool underWay = QTest::qWaitFor(
        [this, &path] {
            const QFileInfoList avis = QDir(videoFolder()).entryInfoList({"*.avi"}, QDir::Files);
            if (avis.size() == 1 && avis.first().size() > 256 * 1024)
                path = avis.first().filePath();
            return !path.isEmpty();
        },
        startMs);
    return underWay ? path : QString();
}

void TestRunningProgram::endedFromOutsideEndsAsClosed_data()
{
    // 0: the X server it shows on ends (a logout, an X crash), and Qt ends
    // the program with exit code 1; the settings wait for a close.
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM, as kill and a logout send") << int(SIGTERM);
    QTest::newRow("SIGINT, as Ctrl+C in a terminal") << int(SIGINT);
    QTest::newRow("SIGHUP, as a closed terminal") << int(SIGHUP);
    QTest::newRow("the display gone") << 0;
}

// As the window's close ends it: the recording finished, indexed and
// listed, the settings written. A lost display leaves no time for a close,
// only for the engine to stop and finish the recording.
void TestRunningProgram::endedFromOutsideEndsAsClosed()
{
    QFETCH(int, signalNumber);
    const bool displayGone = signalNumber == 0;
    std::unique_ptr<PrivateDisplay> display;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (displayGone) {
        display = std::make_unique<PrivateDisplay>();
        QVERIFY2(!display->name.isEmpty(), "Xvfb did not start");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", display->name);
    }
    Program program({"--record"}, environment);
    QVERIFY(program.waitToSay("recording"));
    const QString avi = recordingUnderWay();
    QVERIFY(!avi.isEmpty());

    if (displayGone)
        display->end();
    else
        QCOMPARE(::kill(pid_t(program.pid()), signalNumber), 0);
    QVERIFY(program.waitToEnd());
    QVERIFY(program.endedNormally());
    QCOMPARE(program.exitCode(), displayGone ? 1 : 0);

    // Read to its end, as many frames as its index gives.
    const AviContents contents = readAvi(avi);
    QVERIFY(contents.frameCount > 0);
    QVERIFY(contents.unbroken());
    QCOMPARE(int(cv::VideoCapture(avi.toStdString()).get(cv::CAP_PROP_FRAME_COUNT)), contents.frameCount);
    QCOMPARE(listed("VideolistView"), QStringList{avi});
    QCOMPARE(listed("PhotolistView"), QStringList{photo("taken.jpg")});
    if (!displayGone)
        QCOMPARE(QSettings(QCoreApplication::applicationName(), "Settings").value("LastDeviceType").toInt(), 1);
}

QTEST_GUILESS_MAIN(TestRunningProgram)
#include "tst_runningprogram.moc"
