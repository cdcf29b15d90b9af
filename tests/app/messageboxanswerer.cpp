/*
 * Polls the top-level widgets every 20 ms while it lives. It records each visible message box's
 * text and title, then accepts that box so a modal wait returns.
 */
#include "messageboxanswerer.h"

#include <QApplication>
#include <QMessageBox>

MessageBoxAnswerer::MessageBoxAnswerer()
{
    connect(&poll, &QTimer::timeout, this, &MessageBoxAnswerer::answer);
    poll.start(20);
}

void MessageBoxAnswerer::answer()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;
        texts << box->text();
        titles << box->windowTitle();
        box->accept();
    }
}
