/*
 * Lets the line edit handle each press and each loss of focus first, then emits focussed with true
 * or false.
 */
#include "maglineedit.h"

MagLineEdit::MagLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void MagLineEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    emit focussed(true);
}

void MagLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focussed(false);
}
