/*
 * Undo command for one annotation. redo puts the item back into the scene at the position it had
 * when the command was made. undo takes it out, and the destructor frees it only while it is out.
 */
#include "addcommand.h"

#include <QGraphicsItem>
#include <QGraphicsScene>

AddCommand::AddCommand(QGraphicsItem *item, QGraphicsScene *scene, QUndoCommand *parent)
    : QUndoCommand(parent)
    , item(item)
    , scene(scene)
    , storedPosition(item->pos())
{
}

AddCommand::~AddCommand()
{
    if (!item->scene())
        delete item;
}

void AddCommand::undo()
{
    scene->removeItem(item);
    scene->update();
}

void AddCommand::redo()
{
    if (!item->scene())
        scene->addItem(item);
    item->setPos(storedPosition);
    scene->clearSelection();
    scene->update();
}
