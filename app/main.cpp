/*
 * Prepares before QApplication is built, then exits with runProgram's result.
 */
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareApplication();
    QApplication app(argc, argv);
    return runProgram();
}
