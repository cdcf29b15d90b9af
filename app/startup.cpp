#include "startup.h"

#include "eventwait.h"
#include "globalsettings.h"
#include "mainwindow.h"
#include "programfiles.h"
#include "singleinstance.h"
#include "terminationsignals.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTranslator>

namespace {

// The lock lasts as long as the application object, past the main window
// and the lists it writes as it goes.
bool isOnlyCopy()
{
    if ((new SingleInstance(QCoreApplication::instance()))->isFirst())
        return true;
    const QString name = GlobalSettings::instance()->productName();
    QMessageBox box(QMessageBox::Information, name,
                    QCoreApplication::translate("MainWindow", "%1 is already running.").arg(name),
                    QMessageBox::Ok);
    box.setInformativeText(QCoreApplication::translate(
        "MainWindow", "One copy at a time uses the microscope and keeps the photo and video lists; "
                      "this one ends."));
    box.exec();
    return false;
}

} // namespace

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
    // Before anything writes the lists or the settings.
    if (!isOnlyCopy())
        return nullptr;

    sleepMilliseconds(2000);

    auto window = std::make_unique<MainWindow>();
    window->initLanguageMenu(loaded, translator);
    window->show();
    // Ended from outside as by the window's own close: a recording finished,
    // the lists and the settings written, the engine stopped in order.
    auto *endings = new TerminationSignals(window.get());
    QObject::connect(endings, &TerminationSignals::received, window.get(), &QWidget::close);
    return window;
}

int runProgram()
{
    const std::unique_ptr<MainWindow> window = startProgram();
    if (!window)
        return 1;
    return QApplication::exec();
}
