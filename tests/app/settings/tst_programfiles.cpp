/*
 * Tests where program files and translations are looked up: first beside the executable, then in
 * the share/vevovad folder above its bin/ folder. Each data row places files in one folder, both
 * folders or neither, and compares the returned path with the expected folder plus the asked name.
 * cleanup clears both folders after each row, so a row never sees another row's files.
 */
#include "programfiles.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

QString besideProgram()
{
    return QCoreApplication::applicationDirPath();
}

// Where an installed program's data folder lies, seen from its bin/ folder;
// each test program has a bin/ folder of its own.
QString dataFolder()
{
    return QDir::cleanPath(besideProgram() + "/../share/vevovad");
}

QString folderNamed(const QString &where)
{
    return where == "program" ? besideProgram() : dataFolder();
}

// A .qm file is copied from a real translation, which needs its folder made first; any other file
// is written as a small settings text naming the folder it went to.
void placeFile(const QString &where, const QString &file)
{
    if (file.endsWith(".qm")) {
        QVERIFY(QDir().mkpath(folderNamed(where)));
        QVERIFY(QFile::copy(GERMAN_QM, folderNamed(where) + "/" + file));
    } else {
        writeFile(folderNamed(where) + "/" + file, "[settings]\nAppname=" + where.toUtf8() + "\n");
    }
}

} // namespace

class TestProgramFiles : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void foldersInOrder();
    void lookup_data();
    void lookup();
};

void TestProgramFiles::cleanup()
{
    // The whole data folder belongs to the tests, but the program folder holds the test binary, so
    // only the file kinds the rows place are removed there.
    QDir(dataFolder()).removeRecursively();
    QDir program(besideProgram());
    for (const QString &name : program.entryList({"*.qm", "settings.ini", "Manual.pdf"}, QDir::Files))
        QVERIFY(program.remove(name));
}

void TestProgramFiles::foldersInOrder()
{
    // The program's own folder comes first, which is why it wins whenever both folders hold a
    // file.
    QCOMPARE(programFileFolders(), QStringList({besideProgram(), dataFolder()}));
}

void TestProgramFiles::lookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("inProgramFolder");
    QTest::addColumn<QStringList>("inDataFolder");
    QTest::addColumn<QString>("foundIn");

    // A translation is asked for as the language menu and start-up ask:
    // by its base name, which Qt's search completes.
    const QList<QPair<QString, QString>> kinds = {{"settings.ini", "settings.ini"},
                                                  {"Manual.pdf", "Manual.pdf"},
                                                  {"Language_German", "Language_German.qm"}};
    for (const auto &kind : kinds) {
        const QString &name = kind.first;
        const QStringList file = {kind.second};
        QTest::addRow("%s beside the program", qPrintable(name))
            << name << file << QStringList() << "program";
        QTest::addRow("%s in the data folder", qPrintable(name))
            << name << QStringList() << file << "data";
        QTest::addRow("%s in both: the program's own", qPrintable(name))
            << name << file << file << "program";
        // Nothing there: where the program has always looked, so that a
        // caller fails as it did.
        QTest::addRow("%s in neither", qPrintable(name))
            << name << QStringList() << QStringList() << "program";
    }
    // The expected path is the data folder plus the bare base name, so a folder counts as holding
    // the translation when Qt's name search there would find even a shorter name.
    QTest::newRow("a translation by a shorter name in the data folder")
        << "Language_German" << QStringList() << QStringList{"Language.qm"} << "data";
    // The program folder still wins when it holds only the shorter name, even though the data
    // folder holds the whole name.
    QTest::newRow("a shorter name beside the program, the whole name in the data folder")
        << "Language_German" << QStringList{"Language.qm"} << QStringList{"Language_German.qm"}
        << "program";
}

void TestProgramFiles::lookup()
{
    QFETCH(QString, name);
    QFETCH(QStringList, inProgramFolder);
    QFETCH(QStringList, inDataFolder);
    QFETCH(QString, foundIn);
    for (const QString &file : inProgramFolder)
        placeFile("program", file);
    for (const QString &file : inDataFolder)
        placeFile("data", file);

    // For translations the expected path keeps the bare base name, without .qm.
    const QString expected = folderNamed(foundIn) + "/" + name;
    // Translations and other files go through different lookups, so the name decides which one is
    // checked.
    if (name.startsWith("Language"))
        QCOMPARE(programTranslation(name), expected);
    else
        QCOMPARE(programFile(name), expected);
}

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
