#include "mainwindow.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareApplication();
    QApplication app(argc, argv);
    const std::unique_ptr<MainWindow> window = startProgram();
    return app.exec();
}
