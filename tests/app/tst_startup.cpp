#include "globalsettings.h"
#include "homeguard.h"
#include "mainwindow.h"
#include "startup.h"
#include "sysfsfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTranslator>
#include <QtTest>

namespace {

// The translation files lie beside the program, as they do for the user.
QString besideProgram(const QString &name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

// Or, for an installed program, in its data folder.
QString inDataFolder(const QString &name)
{
    return QCoreApplication::applicationDirPath() + "/../share/vevovad/" + name;
}

void place(const QString &name, bool installed = false)
{
    const QString path = installed ? inDataFolder(name) : besideProgram(name);
    QVERIFY(QDir().mkpath(inDataFolder("")));
    QFile::remove(path);
    QVERIFY(QFile::copy(GERMAN_QM, path));
}

void removeTranslations()
{
    for (QDir folder : {QDir(besideProgram("")), QDir(inDataFolder(""))})
        for (const QString &name : folder.entryList({"*.qm"}, QDir::Files))
            QVERIFY(folder.remove(name));
}

QString germanFile()
{
    return QCoreApplication::translate("MainWindow", "File");
}

} // namespace

// The program's own start, run in this process: the test's main prepares Qt
// as the program's does, and nothing here touches the settings before the
// start has made them.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void startsInOrder();
    void startLanguage_data();
    void startLanguage();
    void cleanup();

private:
    SysfsFixture devices;
};

void TestStartup::cleanup()
{
    removeTranslations();
}

void TestStartup::startsInOrder()
{
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling));
    QCOMPARE(QApplication::style()->objectName(), QString("fusion"));
    // Under the names the settings store is kept by, before anything reads it.
    {
        QSettings store("ZezozarOvaz", "Settings");
        store.setValue("Language", "Language_German");
        store.setValue("LastDeviceType", 6);
    }
    place("Language_German.qm");

    QElapsedTimer clock;
    clock.start();
    const std::unique_ptr<MainWindow> window = startProgram();
    QVERIFY(clock.elapsed() >= 2000);
    QVERIFY(window->isVisible());

    QCOMPARE(QApplication::font().family(), QString("Arial"));
    QCOMPARE(QApplication::font().pointSize(), 9);
    QCOMPARE(QCoreApplication::organizationName(), QString("ZezozarOvaz"));
    QCOMPARE(QCoreApplication::organizationDomain(), QString("ZezozarOvaz"));
    QCOMPARE(QCoreApplication::applicationName(), QString("ZezozarOvaz"));
    // The settings came after the names: they read that store, and their
    // folders carry the names.
    GlobalSettings *settings = GlobalSettings::instance();
    QCOMPARE(settings->lastDeviceType, 6);
    QCOMPARE(settings->penStyleFile,
             QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "PenStyle.dat");
    QVERIFY(settings->penStyleFile.contains("/ZezozarOvaz/ZezozarOvaz"));
    // The saved language was installed and matched in the menu.
    QCOMPARE(settings->language, QString("Language_German"));
    QCOMPARE(germanFile(), QString("Datei"));
    QCOMPARE(window->findChild<QMenu *>("menuFile")->title(), QString("Datei"));
    QVERIFY(window->findChild<QAction *>("actionDeutsch")->isChecked());
    window->close();
    QCoreApplication::removeTranslator(QCoreApplication::instance()->findChild<QTranslator *>());
    // The desktop finds the menu entry and its icon by this name.
    QCOMPARE(QGuiApplication::desktopFileName(), QString("com.zezozarovaz.vevovad"));
}

void TestStartup::startLanguage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("settled");
    QTest::addColumn<bool>("installed");
    QTest::newRow("the saved language") << "Language_German" << "Language_German.qm" << true
                                        << "Language_German" << false;
    QTest::newRow("saved one gone: the system locale's") << "Language_Dutch" << "de_DE.qm" << true
                                                         << "de_DE" << false;
    QTest::newRow("neither: nothing, the saved name kept") << "Language_Dutch" << QString()
                                                           << false << "Language_Dutch" << false;
    QTest::newRow("the saved language, in the data folder")
        << "Language_German" << "Language_German.qm" << true << "Language_German" << true;
    QTest::newRow("the system locale's, in the data folder")
        << "Language_Dutch" << "de_DE.qm" << true << "de_DE" << true;
}

void TestStartup::startLanguage()
{
    QFETCH(QString, stored);
    QFETCH(QString, file);
    QFETCH(bool, loaded);
    QFETCH(QString, settled);
    QFETCH(bool, installed);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (!file.isEmpty())
        place(file, installed);
    GlobalSettings::instance()->language = stored;

    QTranslator translator;
    QCOMPARE(loadStartLanguage(&translator), loaded);
    QCOMPARE(GlobalSettings::instance()->language, settled);
    QCOMPARE(germanFile(), loaded ? QString("Datei") : QString("File"));
    QCoreApplication::removeTranslator(&translator);
    QLocale::setDefault(QLocale::c());
}

int main(int argc, char *argv[])
{
    requireTemporaryHome();
    prepareApplication();
    QApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
