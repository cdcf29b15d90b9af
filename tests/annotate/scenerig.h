#ifndef SCENERIG_H
#define SCENERIG_H

#include "diagramscene.h"
#include "drawingstyles.h"
#include "viewmouse.h"

#include <QGraphicsView>
#include <QList>
#include <QUndoStack>

class QGraphicsItem;

// A scene with the styles of a window without a style file, its undo stack
// and a view, shown on a 400 x 300 picture area whose scene positions are the
// view's pixels.
class SceneRig
{
public:
    SceneRig();

    // Shows the view and waits until it takes input.
    bool show();
    // Bottom first.
    QList<QGraphicsItem *> annotations() const;
    template <typename T>
    QList<T *> itemsOf() const
    {
        QList<T *> found;
        for (QGraphicsItem *item : annotations()) {
            if (T *wanted = dynamic_cast<T *>(item))
                found.append(wanted);
        }
        return found;
    }

    // The font the program sets at start-up, which the styles copy.
    static void useProgramFont();

    DrawingStyles styles = DrawingStyles::withoutFile();
    QUndoStack undoStack;
    DiagramScene scene;
    QGraphicsView view;
    ViewMouse mouse{&view};
};

#endif
