/*
 * Tests how GlobalSettings loads, checks and saves the program's settings. The settings live in a
 * private QSettings store, and branding comes from a settings.ini beside the executable or in
 * ../share/vevovad. Each FreshSettings is a new load, as at a start of the program. init and
 * cleanup remove the store and both branding files, so a test sees only what it writes itself.
 * Checks on the Documents folder cover the default photo and video folders that loading makes.
 */
#include "globalsettings.h"
#include "homeguard.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

namespace {

// A settings object loaded afresh, as at a new start of the program.
class FreshSettings : public GlobalSettings
{
public:
    FreshSettings() = default;
};

// The file QSettings uses for the application-named store with the "Settings" name.
QString storePath()
{
    return QSettings(QCoreApplication::applicationName(), QStringLiteral("Settings")).fileName();
}

QString brandingPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/settings.ini");
}

// An installed program's, where it has none beside it.
QString installedBrandingPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vevovad/settings.ini");
}

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

class TestGlobalSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstRunGivesDefaultsAndFolders();
    void savedValuesComeBack();
    void stillSizeIsWrittenBackAsLoaded_data();
    void stillSizeIsWrittenBackAsLoaded();
    void branding_data();
    void branding();
    void brandingInTheDataFolder();
    void penStyleFileFollowsConfigFolderWithoutSeparator();
    void emptyFolderIsIgnored_data();
    void emptyFolderIsIgnored();
    void damagedStoreGivesDefaults_data();
    void damagedStoreGivesDefaults();
    void storedValuesThatCannotBeUsed_data();
    void storedValuesThatCannotBeUsed();
    void usableFolders_data();
    void usableFolders();
    void instanceIsOneObject();
};

void TestGlobalSettings::initTestCase()
{
    requireTemporaryHome();
    setApplicationNames();
    // Never the user's own store: the test runs only in private folders.
    QVERIFY(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
    QVERIFY(storePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

void TestGlobalSettings::init()
{
    // The store file is deleted after clear, so that "not written" can be checked as the file's
    // absence.
    QSettings(QCoreApplication::applicationName(), QStringLiteral("Settings")).clear();
    QFile::remove(storePath());
    // Both branding files go, so a row's file is the only branding present.
    QFile::remove(brandingPath());
    QFile::remove(installedBrandingPath());
}

void TestGlobalSettings::cleanup()
{
    // damagedStoreGivesDefaults puts a folder at the store's path, and QFile::remove cannot delete
    // a folder.
    QDir(storePath()).removeRecursively();
    QFile::remove(storePath());
    QFile::remove(brandingPath());
    QFile::remove(installedBrandingPath());
}

void TestGlobalSettings::firstRunGivesDefaultsAndFolders()
{
    // Documents is removed so the test can check that loading makes it again.
    QDir(documents()).removeRecursively();

    const FreshSettings settings;

    QCOMPARE(settings.photoDir, documents() + QStringLiteral("/Vevovad_Photo"));
    QCOMPARE(settings.videoDir, documents() + QStringLiteral("/Vevovad_Video"));
    QCOMPARE(settings.systemMagnification, 0.0f);
    QCOMPARE(settings.showCrossing, true);
    QCOMPARE(settings.language, QStringLiteral("en_US"));
    QCOMPARE(settings.videoSize, QSize(320, 240));
    QCOMPARE(settings.stillSize, QSize(0, 0));
    QCOMPARE(settings.showDateTimeString, false);
    QCOMPARE(settings.lastDeviceType, 0);
    QCOMPARE(settings.splashFile, QStringLiteral("splash.png"));
    QCOMPARE(settings.iconFile, QStringLiteral("mainicon.png"));
    // No branding file exists, so the branding strings stay empty.
    QVERIFY(settings.appName.isEmpty());
    QVERIFY(settings.copyright.isEmpty());
    QVERIFY(settings.version.isEmpty());

    QVERIFY(QFileInfo(documents()).isDir());
    QVERIFY(QFileInfo(settings.photoDir).isDir());
    QVERIFY(QFileInfo(settings.videoDir).isDir());
    // Loading alone writes nothing to the store.
    QVERIFY(!QFile::exists(storePath()));
}

void TestGlobalSettings::savedValuesComeBack()
{
    {
        FreshSettings settings;
        settings.setVideoDir(QDir::homePath() + QStringLiteral("/stored videos"));
        settings.setPhotoDir(QDir::homePath() + QStringLiteral("/stored photos"));
        settings.systemMagnification = 52.5f;
        settings.showCrossing = false;
        settings.language = QStringLiteral("Language_Dutch");
        settings.videoSize = QSize(1280, 1024);
        settings.stillSize = QSize(2592, 1944);
        settings.showDateTimeString = true;
        settings.lastDeviceType = 7;
        // Scoped, so the object is gone before the next FreshSettings loads what it wrote.
        settings.saveSettings();
    }

    const FreshSettings settings;
    QCOMPARE(settings.videoDir, QDir::homePath() + QStringLiteral("/stored videos"));
    QCOMPARE(settings.photoDir, QDir::homePath() + QStringLiteral("/stored photos"));
    QCOMPARE(settings.systemMagnification, 52.5f);
    QCOMPARE(settings.showCrossing, false);
    QCOMPARE(settings.language, QStringLiteral("Language_Dutch"));
    QCOMPARE(settings.videoSize, QSize(1280, 1024));
    QCOMPARE(settings.stillSize, QSize(2592, 1944));
    QCOMPARE(settings.showDateTimeString, true);
    QCOMPARE(settings.lastDeviceType, 7);
    // The four default folders are made at every start, whatever the store names.
    QVERIFY(QFileInfo(documents() + QStringLiteral("/Vevovad_Photo")).isDir());
    QVERIFY(QFileInfo(documents() + QStringLiteral("/Vevovad_Video")).isDir());
    // Folders named by the store are made by the capture commands, not here.
    QVERIFY(!QFile::exists(settings.videoDir));
    QVERIFY(!QFile::exists(settings.photoDir));
}

void TestGlobalSettings::stillSizeIsWrittenBackAsLoaded_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QSize>("written");

    // Nothing stored loads as 0x0 and is written back as 0x0, the first-run still size.
    QTest::newRow("absent") << QVariant() << QSize(0, 0);
    QTest::newRow("stored") << QVariant(QSize(640, 480)) << QSize(640, 480);
}

void TestGlobalSettings::stillSizeIsWrittenBackAsLoaded()
{
    QFETCH(QVariant, stored);
    QFETCH(QSize, written);

    if (stored.isValid()) {
        QSettings store(QCoreApplication::applicationName(), QStringLiteral("Settings"));
        store.setValue(QStringLiteral("StillSize"), stored);
    }
    // A fresh load saved at once writes back exactly what it loaded.
    FreshSettings().saveSettings();

    const QSettings store(QCoreApplication::applicationName(), QStringLiteral("Settings"));
    QCOMPARE(store.value(QStringLiteral("StillSize")).toSize(), written);
}

void TestGlobalSettings::branding_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("copyright");
    QTest::addColumn<QString>("splash");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("version");

    QTest::newRow("no file") << QByteArray() << QString() << QString()
                             << "splash.png" << "mainicon.png" << QString();
    // Without an Appname key the whole file is ignored, even its Splash and Icon, and the defaults
    // stay.
    QTest::newRow("without Appname")
        << QByteArray("[settings]\nCopyright=Acme\nSplash=s.png\nIcon=i.png\nVersion=2\n")
        << QString() << QString() << "splash.png" << "mainicon.png" << QString();
    QTest::newRow("full")
        << QByteArray("[settings]\nAppname=Scope\nCopyright=Acme\nCopyright2=Beta\n"
                      "Splash=s.png\nIcon=i.png\nVersion=3.6\n")
        << "Scope" << "Acme,Beta" << "s.png" << "i.png" << "3.6";
    // A missing first line still leaves the comma in front, but an empty second line adds no
    // comma.
    QTest::newRow("second copyright only")
        << QByteArray("[settings]\nAppname=Scope\nCopyright2=Beta\n")
        << "Scope" << ",Beta" << QString() << QString() << QString();
    QTest::newRow("empty second copyright")
        << QByteArray("[settings]\nAppname=Scope\nCopyright=Acme\nCopyright2=\n")
        << "Scope" << "Acme" << QString() << QString() << QString();
    // Once Appname is present, keys the file lacks load as empty rather than as the defaults.
    QTest::newRow("only Appname")
        << QByteArray("[settings]\nAppname=Scope\n")
        << "Scope" << QString() << QString() << QString() << QString();
    QTest::newRow("empty Appname")
        << QByteArray("[settings]\nAppname=\nIcon=i.png\n")
        << QString() << QString() << QString() << "i.png" << QString();
    // QSettings reads "a, b, c" as a list, which gives no single string. Among these odd values
    // only the byte-array Version gives text.
    QTest::newRow("odd values")
        << QByteArray("[settings]\nAppname=@Variant(\\0\\0\\0\\x7f\\xff)\nCopyright=a, b, c\n"
                      "Icon=@Invalid()\nVersion=@ByteArray(3.6)\n")
        << QString() << QString() << QString() << QString() << "3.6";
    // Unparseable bytes give no Appname, so the defaults stay.
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00\x01[[[=\n\n==\x80", 13)
                             << QString() << QString() << "splash.png" << "mainicon.png"
                             << QString();
}

void TestGlobalSettings::branding()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, appName);
    QFETCH(QString, copyright);
    QFETCH(QString, splash);
    QFETCH(QString, icon);
    QFETCH(QString, version);

    // A null array means the row writes no file.
    if (!ini.isNull())
        writeFile(brandingPath(), ini);

    const FreshSettings settings;
    QCOMPARE(settings.appName, appName);
    QCOMPARE(settings.copyright, copyright);
    QCOMPARE(settings.splashFile, splash);
    QCOMPARE(settings.iconFile, icon);
    QCOMPARE(settings.version, version);
}

void TestGlobalSettings::brandingInTheDataFolder()
{
    // Only the installed path holds a file, because init removed the one beside the executable.
    writeFile(installedBrandingPath(), "[settings]\nAppname=Scope\nVersion=3.6\n");

    const FreshSettings settings;
    QCOMPARE(settings.appName, QStringLiteral("Scope"));
    QCOMPARE(settings.version, QStringLiteral("3.6"));
}

void TestGlobalSettings::penStyleFileFollowsConfigFolderWithoutSeparator()
{
    const QString cfg = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir(cfg).removeRecursively();

    const FreshSettings settings;

    // With no trailing separator the file name is glued onto the folder's path. The pen style file
    // therefore sits in the config folder's parent, and its name starts with the folder's name.
    QVERIFY(!cfg.endsWith(QLatin1Char('/')));
    QCOMPARE(settings.penStyleFile, cfg + QStringLiteral("PenStyle.dat"));
    QCOMPARE(QFileInfo(settings.penStyleFile).absolutePath(), QFileInfo(cfg).absolutePath());
    // Loading also makes the config folder.
    QVERIFY(QFileInfo(cfg).isDir());
}

void TestGlobalSettings::emptyFolderIsIgnored_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("kept");

    // Empty and null strings alike leave both folders as they were.
    QTest::newRow("empty") << QString("") << true;
    QTest::newRow("null") << QString() << true;
    QTest::newRow("folder") << QString("/data/pictures") << false;
}

void TestGlobalSettings::emptyFolderIsIgnored()
{
    QFETCH(QString, given);
    QFETCH(bool, kept);

    FreshSettings settings;
    const QString photoBefore = settings.photoDir;
    const QString videoBefore = settings.videoDir;
    settings.setPhotoDir(given);
    settings.setVideoDir(given);

    QCOMPARE(settings.photoDir, kept ? photoBefore : given);
    QCOMPARE(settings.videoDir, kept ? videoBefore : given);
    // Setting a folder does not write the store.
    QVERIFY(!QFile::exists(storePath()));
}

void TestGlobalSettings::damagedStoreGivesDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asFolder");

    // A folder at the store's path, unreadable bytes and values of the wrong type must all load as
    // defaults.
    QTest::newRow("folder in its place") << QByteArray() << true;
    QTest::newRow("garbage") << QByteArray("\x00\xff\xfe[\x01\x02=\n]]\x80", 12) << false;
    QTest::newRow("odd values")
        << QByteArray("[General]\nSystemMagnification=abc\nShowCrossing=maybe\n"
                      "LastDeviceType=many\nLanguage=@Variant(\\0\\0\\0\\x7f\\xff\\xff)\n")
        << false;
}

void TestGlobalSettings::damagedStoreGivesDefaults()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, asFolder);

    if (asFolder)
        QVERIFY(QDir().mkpath(storePath()));
    else
        writeFile(storePath(), content);

    FreshSettings settings;
    QCOMPARE(settings.systemMagnification, 0.0f);
    QCOMPARE(settings.lastDeviceType, 0);
    QCOMPARE(settings.photoDir, documents() + QStringLiteral("/Vevovad_Photo"));
    // Saving over the damaged store is run as well, with no check of what it writes.
    settings.saveSettings();
}

void TestGlobalSettings::storedValuesThatCannotBeUsed_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("photoDefault");
    QTest::addColumn<bool>("videoDefault");
    QTest::addColumn<float>("magnification");

    // An empty stored folder falls back to the default for that folder only.
    QTest::newRow("empty photo folder") << "Directorys/Photo" << QVariant("") << true << false << 0.0f;
    QTest::newRow("empty video folder") << "Directorys/Video" << QVariant("") << false << true << 0.0f;
    // Infinite, NaN and too-large magnifications load as 0, while 1733.75 and 50 are kept.
    QTest::newRow("magnification inf") << "SystemMagnification" << QVariant("inf") << false << false
                                       << 0.0f;
    QTest::newRow("magnification nan") << "SystemMagnification" << QVariant("nan") << false << false
                                       << 0.0f;
    QTest::newRow("magnification 1e9, stored as a number")
        << "SystemMagnification" << QVariant(1e9f) << false << false << 0.0f;
    QTest::newRow("magnification 2e6") << "SystemMagnification" << QVariant("2e6") << false << false
                                       << 0.0f;
    QTest::newRow("magnification 2000") << "SystemMagnification" << QVariant("2000") << false << false
                                        << 0.0f;
    QTest::newRow("magnification at the largest") << "SystemMagnification" << QVariant("1733.75") << false
                                                  << false << 1733.75f;
    QTest::newRow("magnification 50") << "SystemMagnification" << QVariant("50") << false << false
                                      << 50.0f;
}

// A stored value that would put captures at the top of the disk, or that no
// photo can carry, loads as the default.
void TestGlobalSettings::storedValuesThatCannotBeUsed()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(bool, photoDefault);
    QFETCH(bool, videoDefault);
    QFETCH(float, magnification);
    {
        QSettings store(QCoreApplication::applicationName(), QStringLiteral("Settings"));
        // Both folders are stored, so a row that damages one shows that the other is kept.
        store.setValue(QStringLiteral("Directorys/Photo"), QDir::homePath() + "/photos");
        store.setValue(QStringLiteral("Directorys/Video"), QDir::homePath() + "/videos");
        store.setValue(key, stored);
    }
    const FreshSettings settings;
    QCOMPARE(settings.photoDir, photoDefault ? documents() + QStringLiteral("/Vevovad_Photo")
                                             : QDir::homePath() + "/photos");
    QCOMPARE(settings.videoDir, videoDefault ? documents() + QStringLiteral("/Vevovad_Video")
                                             : QDir::homePath() + "/videos");
    QCOMPARE(settings.systemMagnification, magnification);
}

void TestGlobalSettings::usableFolders_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("usable");
    QTest::newRow("existing") << "existing" << true;
    QTest::newRow("missing: made") << "missing/deeper" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a file in the way") << "a file" << false;
    QTest::newRow("below a file") << "a file/below" << false;
}

void TestGlobalSettings::usableFolders()
{
    QFETCH(QString, chosen);
    QFETCH(bool, usable);
    const QString base = QDir::homePath() + "/folders/";
    QVERIFY(QDir().mkpath(base + "existing"));
    // A plain file where a folder is wanted, so that neither "a file" nor anything below it can
    // become a folder.
    writeFile(base + "a file", "not a folder");
    // The empty row passes a null path, not the bare base folder.
    const QString path = chosen.isEmpty() ? QString() : base + chosen;

    FreshSettings settings;
    settings.photoDir = path;
    settings.videoDir = path;
    // The chosen folder when it exists or can be made, otherwise the default Documents folder.
    // Either way the folder exists afterwards.
    const QString photos = settings.usablePhotoDir();
    const QString videos = settings.usableVideoDir();
    QCOMPARE(photos, usable ? path : documents() + QStringLiteral("/Vevovad_Photo"));
    QCOMPARE(videos, usable ? path : documents() + QStringLiteral("/Vevovad_Video"));
    QVERIFY(QFileInfo(photos).isDir());
    QVERIFY(QFileInfo(videos).isDir());
    // The choice itself stays, for when it can be used again.
    QCOMPARE(settings.photoDir, path);
    // Removes the folders made by the row, so the next row starts with only what it sets up.
    QVERIFY(QDir(base).removeRecursively());
}

void TestGlobalSettings::instanceIsOneObject()
{
    GlobalSettings *first = GlobalSettings::instance();
    QVERIFY(first);
    // Every call gives the same object.
    QCOMPARE(GlobalSettings::instance(), first);
}

QTEST_GUILESS_MAIN(TestGlobalSettings)
#include "tst_globalsettings.moc"
