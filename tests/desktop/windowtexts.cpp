// Loaded into a program by Qt when QT_QPA_GENERIC_PLUGINS names it: once the
// main window shows, writes the application's name, its title, the menu bar's
// menus and the Language menu's entries to standard output and closes the
// window, which ends the program. A test so sees from outside which language
// an installed program found.

#include <QAction>
#include <QApplication>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr int lookMs = 100;

class WindowTexts : public QObject
{
public:
    WindowTexts()
    {
        connect(&timer, &QTimer::timeout, this, &WindowTexts::look);
        timer.start(lookMs);
    }

private:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<QMainWindow *>(widget);
            if (window && window->isVisible()) {
                timer.stop();
                write(window);
                window->close();
                return;
            }
        }
    }

    static void write(const QMainWindow *window)
    {
        QTextStream out(stdout);
        // The window's class on X11, by which a desktop ties it to its menu entry.
        out << "application: " << QCoreApplication::applicationName() << '\n';
        out << "title: " << window->windowTitle() << '\n';
        for (const QAction *menu : window->menuBar()->actions())
            out << "menu: " << menu->text() << '\n';
        if (const auto *languages = window->findChild<QMenu *>("menuLanguage"))
            for (const QAction *entry : languages->actions())
                if (entry->isVisible())
                    out << "language: " << entry->text() << (entry->isChecked() ? " (checked)" : "")
                        << '\n';
    }

    QTimer timer;
};

} // namespace

class WindowTextsPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "windowtexts.json")

public:
    // Qt keeps the object and deletes it with the application.
    QObject *create(const QString &, const QString &) override { return new WindowTexts; }
};

#include "windowtexts.moc"
