#ifndef PENWIDTHACTION_H
#define PENWIDTHACTION_H

#include <QWidgetAction>

class QSpinBox;

// A menu entry that shows the pen width, 1 to 8, in a spin box.
class PenWidthAction : public QWidgetAction
{
    Q_OBJECT

public:
    PenWidthAction(int width, QObject *parent);

    QSpinBox *spinBox() const { return spin; }

signals:
    void PenWidthChanged(int index);

private:
    QSpinBox *spin = nullptr;
};

#endif
