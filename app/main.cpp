#include "globalsettings.h"
#include "mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

namespace {

// Keeps the event loop turning for the given time while nothing is shown.
void sleepSeconds(int seconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication app(argc, argv);
    QApplication::setFont(QFont("Arial", 9, QFont::Normal, false));

    // The settings store and the per-user folders are named from these.
    QCoreApplication::setOrganizationName("ZezozarOvaz");
    QCoreApplication::setOrganizationDomain("ZezozarOvaz");
    QCoreApplication::setApplicationName("ZezozarOvaz");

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

    sleepSeconds(2);

    MainWindow window;
    window.initLanguageMenu(ok, translator);
    window.show();
    return app.exec();
}
