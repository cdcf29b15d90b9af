#ifndef PREVIEWRIG_H
#define PREVIEWRIG_H

#include "diagramscene.h"
#include "modalanswerer.h"
#include "viewmouse.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class PhotoRecord;
class PreviewWindow;
class QAction;
class QGraphicsView;
class QLineEdit;

// Photos in a temporary folder, listed as a photo list lists them, and a
// preview window on one of them, shown and driven with the mouse.
class PreviewRig
{
public:
    PreviewRig();
    ~PreviewRig();
    PreviewRig(const PreviewRig &) = delete;
    PreviewRig &operator=(const PreviewRig &) = delete;

    // A 320 x 240 picture of colour steps, written and listed; the format
    // follows the suffix.
    QString addPhoto(const QString &name, int dotsPerMetre = 1890, QSize size = QSize(320, 240));
    // The pixels of the pictures addPhoto writes.
    static QImage picture(QSize size, int dotsPerMetre);
    QString path(const QString &name) const { return folder.filePath(name); }

    // The window on the list's entry, shown and active; null when it did not
    // become active.
    PreviewWindow *open(int index);
    // Closes the window; true when it went.
    bool close();

    QGraphicsView *view() const;
    DiagramScene *scene() const;
    QLineEdit *field() const;
    // The window's action with the text, in tool bars and menus alike.
    QAction *action(const QString &text) const;
    int annotations() const;
    void draw(DiagramScene::Mode mode, const QPointF &from, const QPointF &to);
    ViewMouse mouse() const;

    // Answers for the modal questions of the window.
    static ModalAnswerer::Step answer(QMessageBox::StandardButton button, QString *text = nullptr,
                                      QString *title = nullptr);
    // Types the path into a file dialog, or cancels it for an empty one;
    // notes what the dialog showed first.
    static ModalAnswerer::Step saveAs(const QString &path, const QString &filter = QString(),
                                      QStringList *filters = nullptr, QString *caption = nullptr,
                                      QString *folder = nullptr);

    QTemporaryDir folder;
    QList<PhotoRecord *> records;
    QMap<QString, PreviewWindow *> openWindows;
    QPointer<PreviewWindow> window;
};

// The preview windows open now, and their end: they have no parent.
QList<PreviewWindow *> openPreviews();
void deleteOpenPreviews();

#endif
