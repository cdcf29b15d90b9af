#include "startup.h"

#include "eventwait.h"
#include "globalsettings.h"
#include "mainwindow.h"
#include "programfiles.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

void prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
}

bool loadStartLanguage(QTranslator *translator)
{
    GlobalSettings *settings = GlobalSettings::instance();
    QString lang = settings->language;
    bool ok = translator->load(programTranslation(lang));
    if (!ok) {
        lang = QLocale().name();
        ok = translator->load(programTranslation(lang));
    }
    if (ok) {
        QCoreApplication::installTranslator(translator);
        settings->language = lang;
    }
    return ok;
}

std::unique_ptr<MainWindow> startProgram()
{
    QApplication::setFont(QFont("Arial", 9, QFont::Normal, false));
    // Before the settings: their store and the per-user folders take these names.
    setApplicationNames();
    QGuiApplication::setDesktopFileName(QStringLiteral(VEVOVAD_APP_ID));
    GlobalSettings::instance();

    auto *translator = new QTranslator(QCoreApplication::instance());
    const bool loaded = loadStartLanguage(translator);

    sleepMilliseconds(2000);

    auto window = std::make_unique<MainWindow>();
    window->initLanguageMenu(loaded, translator);
    window->show();
    return window;
}
