#ifndef ADDCOMMAND_H
#define ADDCOMMAND_H

#include <QPointF>
#include <QUndoCommand>

class QGraphicsItem;
class QGraphicsScene;

// One finished annotation on the undo stack. While it is undone the command
// owns the item; while it is in the scene the scene does.
class AddCommand : public QUndoCommand
{
public:
    AddCommand(QGraphicsItem *item, QGraphicsScene *scene, QUndoCommand *parent = nullptr);
    ~AddCommand() override;

    void undo() override;
    void redo() override;

    bool holds(const QGraphicsItem *candidate) const { return candidate == item; }

private:
    QGraphicsItem *item;
    QGraphicsScene *scene;
    QPointF storedPosition;
};

#endif
