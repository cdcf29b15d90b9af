#ifndef PENSTYLEACTION_H
#define PENSTYLEACTION_H

#include <QWidgetAction>

class QComboBox;

// A menu entry that shows the five pen styles in a combo box. Entry i stands
// for the Qt pen style i + 1; no selected entry (-1) for Qt::NoPen.
class PenStyleAction : public QWidgetAction
{
    Q_OBJECT

public:
    explicit PenStyleAction(QObject *parent);

    QComboBox *comboBox() const { return combo; }

signals:
    void PenStyleChanged(int index);

private:
    QComboBox *combo = nullptr;
};

#endif
