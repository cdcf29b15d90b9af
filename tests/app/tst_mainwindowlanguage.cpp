/*
 * Checks how the main window builds and switches its Language menu from the translation files it
 * finds, either beside the program or in its installed data folder. Each test copies the German
 * translation GERMAN_QM under chosen file names with place(), stores a language in GlobalSettings
 * and builds the menu with start(); the helpers then read the visible, checked and translated
 * entries. init() and cleanup() delete every .qm file in both folders and make a fresh rig and
 * QTranslator, so files placed by one row are gone by the next. A language is checked both at
 * start and after entries are triggered.
 */
#include "globalsettings.h"
#include "mainwindow.h"
#include "mainwindowrig.h"
#include "modalanswerer.h"
#include "photoview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {

// The translation files lie beside the program, as they do for the user.
QString besideProgram(const QString &name)
{
    // An empty name gives the folder itself with a trailing slash, which is how
    // removeTranslations() uses it.
    return QCoreApplication::applicationDirPath() + "/" + name;
}

// Or, for an installed program, in its data folder.
QString inDataFolder(const QString &name)
{
    return QCoreApplication::applicationDirPath() + "/../share/vevovad/" + name;
}

void removeTranslations()
{
    // Both folders are swept; a folder that does not exist lists no entries, so nothing fails
    // there, while a file that cannot be removed fails the current test.
    for (QDir folder : {QDir(besideProgram("")), QDir(inDataFolder(""))})
        for (const QString &name : folder.entryList({"*.qm"}, QDir::Files))
            QVERIFY(folder.remove(name));
}

} // namespace

class TestMainWindowLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void menuAtStart_data();
    void menuAtStart();
    void removedFileFallsBack_data();
    void removedFileFallsBack();
    void switchKeepsMagnificationAndTitle_data();
    void switchKeepsMagnificationAndTitle();
    void noneAfterAChangeIsTheSettingsOwn();

private:
    void place(const QStringList &names, bool installed = false);
    void start(const QString &storedLanguage);
    QAction *entry(const QString &text) const;
    QStringList offered() const;
    QString checked() const;
    QString magnificationCaption() const;
    QStringList menuTexts(const QString &list) const;
    bool bothMenusContain(const QString &text) const;

    std::unique_ptr<MainWindowRig> rig;
    // Handed to initLanguageMenu(); cleanup() resets the rig first, so the window is gone before
    // the translator it was given.
    std::unique_ptr<QTranslator> translator;
};

void TestMainWindowLanguage::init()
{
    removeTranslations();
    rig = std::make_unique<MainWindowRig>();
    translator = std::make_unique<QTranslator>();
}

void TestMainWindowLanguage::cleanup()
{
    rig.reset();
    translator.reset();
    removeTranslations();
}

void TestMainWindowLanguage::place(const QStringList &names, bool installed)
{
    // The data folder is made in every case. Each name is a copy of the same German file, and
    // QFile::copy fails if the target already exists, which the sweep in init() rules out.
    QVERIFY(QDir().mkpath(inDataFolder("")));
    for (const QString &name : names)
        QVERIFY(QFile::copy(GERMAN_QM, installed ? inDataFolder(name) : besideProgram(name)));
}

void TestMainWindowLanguage::start(const QString &storedLanguage)
{
    // The stored language must be set before initLanguageMenu() runs.
    GlobalSettings::instance()->language = storedLanguage;
    rig->window()->initLanguageMenu(false, translator.get());
}

QAction *TestMainWindowLanguage::entry(const QString &text) const
{
    // Matches the menu text, not the object name, so a translated text would not match; returns
    // null when no entry has that text.
    for (QAction *a : rig->window()->findChild<QMenu *>("menuLanguage")->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

QStringList TestMainWindowLanguage::offered() const
{
    QStringList texts;
    for (QAction *a : rig->window()->findChild<QMenu *>("menuLanguage")->actions()) {
        // Visible and enabled must agree on every entry; a mismatch returns a one-item list naming
        // the entry, which fails the comparison with a readable message.
        if (a->isVisible() != a->isEnabled())
            return {"visible and enabled differ for " + a->text()};
        if (a->isVisible())
            texts << a->text();
    }
    return texts;
}

QString TestMainWindowLanguage::checked() const
{
    QStringList texts;
    for (QAction *a : rig->window()->findChild<QMenu *>("menuLanguage")->actions())
        if (a->isChecked())
            texts << a->text();
    // Joined with commas so that two checked entries show up as a mismatch; empty when none is
    // checked.
    return texts.join(",");
}

QString TestMainWindowLanguage::magnificationCaption() const
{
    // The caption is whichever label has the field as its buddy, so its text is read fresh after
    // any retranslation; empty if no label has it.
    for (QLabel *label : rig->window()->findChildren<QLabel *>())
        if (label->buddy() == rig->field())
            return label->text();
    return QString();
}

QStringList TestMainWindowLanguage::menuTexts(const QString &list) const
{
    QStringList texts;
    // Collects the text of every QAction found under the named list.
    for (QAction *a : rig->list(list)->findChildren<QAction *>())
        texts << a->text();
    return texts;
}

bool TestMainWindowLanguage::bothMenusContain(const QString &text) const
{
    return menuTexts("PhotolistView").contains(text) && menuTexts("VideolistView").contains(text);
}

// Columns are the files to place, the stored language, the expected visible entries, the checked
// entry, the language the settings hold afterwards, whether German texts are expected, and whether
// files go in the data folder. A stored name that does not match exactly, even in case, settles to
// None with English checked.
void TestMainWindowLanguage::menuAtStart_data()
{
    const QStringList every = {"English", "Deutsch", "French", "Spanish", "Russian",
                               "Italian", "Portugese", "Dutch", "Polski", "Japanese",
                               "Korean", "Chinese", "Ukrainian", "Lithuanian", "Hungarian"};
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("settled");
    QTest::addColumn<bool>("german");
    QTest::addColumn<bool>("installed");
    QTest::newRow("no file") << QStringList() << "en_US" << QStringList{"English"} << "English"
                             << "None" << false << false;
    QTest::newRow("German stored and present")
        << QStringList{"Language_German.qm"} << "Language_German"
        << QStringList{"English", "Deutsch"} << "Deutsch" << "Language_German" << true << false;
    QTest::newRow("German present, Dutch stored")
        << QStringList{"Language_German.qm"} << "Language_Dutch"
        << QStringList{"English", "Deutsch"} << "English" << "None" << false << false;
    QTest::newRow("stored name differs in case")
        << QStringList{"Language_German.qm"} << "language_german"
        << QStringList{"English", "Deutsch"} << "English" << "None" << false << false;
    // A single Language.qm offers every entry; since it is the German file under another name,
    // choosing French still loads German texts.
    QTest::newRow("one file for every entry")
        << QStringList{"Language.qm"} << "Language_French" << every << "French"
        << "Language_French" << true << false;
    QTest::newRow("German stored, in the data folder")
        << QStringList{"Language_German.qm"} << "Language_German"
        << QStringList{"English", "Deutsch"} << "Deutsch" << "Language_German" << true << true;
    QTest::newRow("one file for every entry, in the data folder")
        << QStringList{"Language.qm"} << "Language_French" << every << "French"
        << "Language_French" << true << true;
}

void TestMainWindowLanguage::menuAtStart()
{
    QFETCH(QStringList, files);
    QFETCH(QString, stored);
    QFETCH(QStringList, offered);
    QFETCH(QString, checked);
    QFETCH(QString, settled);
    QFETCH(bool, german);
    QFETCH(bool, installed);
    place(files, installed);
    start(stored);

    // The menu is built while the window has not been shown.
    QVERIFY(!rig->window()->isVisible());
    QCOMPARE(this->offered(), offered);
    QCOMPARE(this->checked(), checked);
    QCOMPARE(GlobalSettings::instance()->language, settled);
    for (QAction *a : rig->window()->findChild<QMenu *>("menuLanguage")->actions())
        QVERIFY(a->isCheckable());

    // Menu titles, the caption, the field and both list menus together show whether the German
    // translation was loaded.
    QCOMPARE(rig->window()->findChild<QMenu *>("menuLanguage")->title(),
             german ? QString("Sprache") : QString("Language"));
    QCOMPARE(rig->window()->findChild<QMenu *>("menuFile")->title(),
             german ? QString("Datei") : QString("File"));
    QCOMPARE(magnificationCaption(),
             german ? QString("Vergrößerung: ") : QString("Magnification: "));
    QCOMPARE(rig->field()->text(), german ? QString("Keine") : QString("None"));
    QVERIFY(bothMenusContain(german ? "Öffnen" : "Open"));
}

void TestMainWindowLanguage::removedFileFallsBack_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("from English") << "en_US";
    QTest::newRow("from German") << "Language_German";
}

void TestMainWindowLanguage::removedFileFallsBack()
{
    QFETCH(QString, stored);
    // The file is deleted after the menu is built, so Deutsch is still offered; triggering it then
    // leaves Deutsch checked, but the settings fall back to en_US and every text stays English.
    place({"Language_German.qm"});
    start(stored);
    QAction *deutsch = entry("Deutsch");
    QVERIFY(deutsch && deutsch->isVisible());

    removeTranslations();
    deutsch->trigger();

    QVERIFY(deutsch->isChecked());
    QCOMPARE(checked(), QString("Deutsch"));
    QCOMPARE(GlobalSettings::instance()->language, QString("en_US"));
    QCOMPARE(rig->window()->findChild<QMenu *>("menuLanguage")->title(), QString("Language"));
    QCOMPARE(magnificationCaption(), QString("Magnification: "));
    QCOMPARE(rig->field()->text(), QString("None"));
    QVERIFY(bothMenusContain("Open"));
}

void TestMainWindowLanguage::switchKeepsMagnificationAndTitle_data()
{
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("title");
    QTest::newRow("unbranded") << "" << "Vevovad Rede";
    QTest::newRow("branded") << "Scope Pro 2" << "Scope Pro 2";
}

void TestMainWindowLanguage::switchKeepsMagnificationAndTitle()
{
    QFETCH(QString, appName);
    QFETCH(QString, title);
    GlobalSettings *settings = GlobalSettings::instance();
    settings->appName = appName;
    place({"Language_German.qm"});
    start("en_US");
    // 2.5 shows as 2.500. The spy's count rising by one per switch shows that each language change
    // emits MagnificationChanged once, while the value itself stays 2.5.
    settings->setSystemMagnification(2.5f);
    QCOMPARE(rig->field()->text(), QString("2.500"));

    QSignalSpy changes(settings, &GlobalSettings::MagnificationChanged);
    entry("Deutsch")->trigger();
    QCOMPARE(rig->window()->findChild<QMenu *>("menuLanguage")->title(), QString("Sprache"));
    QVERIFY(bothMenusContain("Öffnen"));
    QCOMPARE(rig->field()->text(), QString("2.500"));
    QCOMPARE(rig->window()->windowTitle(), title);
    QCOMPARE(changes.count(), 1);

    // English has no file: the built-in texts come back.
    entry("English")->trigger();
    QCOMPARE(settings->language, QString("en_US"));
    QCOMPARE(rig->window()->findChild<QMenu *>("menuLanguage")->title(), QString("Language"));
    QCOMPARE(rig->field()->text(), QString("2.500"));
    QCOMPARE(rig->window()->windowTitle(), title);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(settings->systemMagnification, 2.5f);
}

// The "None" shown after a change elsewhere is looked up as the settings' own
// text, which this translation words differently from the window's.
void TestMainWindowLanguage::noneAfterAChangeIsTheSettingsOwn()
{
    place({"Language_German.qm"});
    start("Language_German");
    QVERIFY(rig->open());
    GlobalSettings *settings = GlobalSettings::instance();
    settings->setSystemMagnification(4.0f);
    QCOMPARE(rig->field()->text(), QString("4.000"));
    // 0.5 is shown as the settings' word Ohne rather than as a number.
    settings->setSystemMagnification(0.5f);
    QCOMPARE(rig->field()->text(), QString("Ohne"));

    // Not the window's "None": pressing gives no hint, leaving gives the window's.
    QStringList texts;
    QStringList titles;
    // The answerer accepts any message box and records its text and title, so a box cannot stall
    // the test; texts staying empty shows the click raised none.
    const ModalAnswerer answerer({ModalAnswerer::acceptEveryMessageBox(&texts, &titles)});
    QTest::mouseClick(rig->field(), Qt::LeftButton);
    QVERIFY(texts.isEmpty());
    // Focus moves into the field and then to the photo list, each waited for because focus changes
    // pass through the event loop; after leaving, the field shows the window's Keine and the
    // stored value stays 0.5.
    rig->field()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(rig->field()->hasFocus());
    rig->list("PhotolistView")->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!rig->field()->hasFocus());
    QCOMPARE(rig->field()->text(), QString("Keine"));
    QCOMPARE(settings->systemMagnification, 0.5f);
}

QTEST_MAIN(TestMainWindowLanguage)
#include "tst_mainwindowlanguage.moc"
