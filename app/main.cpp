#include "eventwait.h"
#include "globalsettings.h"
#include "mainwindow.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication app(argc, argv);
    QApplication::setFont(QFont("Arial", 9, QFont::Normal, false));

    setApplicationNames();

    GlobalSettings *settings = GlobalSettings::instance();
    QString lang = settings->language;
    const QString systemLang = QLocale().name();

    auto *translator = new QTranslator(&app);
    const QString base = QCoreApplication::applicationDirPath() + "/";
    bool ok = translator->load(base + lang);
    if (!ok) {
        lang = systemLang;
        ok = translator->load(base + lang);
    }
    if (ok) {
        QCoreApplication::installTranslator(translator);
        settings->language = lang;
    }

    sleepMilliseconds(2000);

    MainWindow window;
    window.initLanguageMenu(ok, translator);
    window.show();
    return app.exec();
}
