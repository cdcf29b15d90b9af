#ifndef MAGLINEEDIT_H
#define MAGLINEEDIT_H

#include <QLineEdit>

// The tool bar's magnification field: reports a mouse press and the loss of
// focus, so the window can offer hints on entry and take the value on exit.
class MagLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit MagLineEdit(QWidget *parent = nullptr);

signals:
    void focussed(bool hasFocus);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

#endif
