/*
 * Sets up a view on a 400 x 300 scene in which scene coordinates are the view's pixels.
 */
#include "scenerig.h"

#include <QApplication>
#include <QFont>
#include <QGraphicsItem>
#include <QTest>

SceneRig::SceneRig()
    : scene(&styles.drawStyle, &styles.textStyle, &styles.measureStyle, nullptr, &undoStack)
    , view(&scene)
{
    scene.setSceneRect(0, 0, 400, 300);
    view.setFrameShape(QFrame::NoFrame);
    // No frame, no scroll bars and top-left alignment keep scene point (0, 0) on view pixel (0,
    // 0), and the 420 x 320 view shows the whole scene rect.
    view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(420, 320);
}

bool SceneRig::show()
{
    view.show();
    view.activateWindow();
    return QTest::qWaitForWindowActive(&view);
}

QList<QGraphicsItem *> SceneRig::annotations() const
{
    return scene.items(Qt::AscendingOrder);
}

void SceneRig::useProgramFont()
{
    QApplication::setFont(QFont("Arial", 9, QFont::Normal, false));
}
