/*
 * Drives a preview window in tests. Photos written into the rig's temporary folder become
 * PhotoRecords in records, open() shows a window on one of them and registers it in openWindows,
 * and the accessors find the window's view, scene, field and actions among its children. The rig
 * owns the records and the window it last opened, and deletes both when it goes. answer and saveAs
 * build ModalAnswerer steps that fill in message boxes and file dialogs.
 */
#include "previewrig.h"

#include "homeguard.h"
#include "photorecord.h"
#include "previewwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLineEdit>
#include <QTest>

PreviewRig::PreviewRig()
{
    requireTemporaryHome();
}

PreviewRig::~PreviewRig()
{
    // The window goes before the records, since it was handed a pointer to the list; a window that
    // already went leaves the QPointer null, and deleting null does nothing.
    delete window;
    qDeleteAll(records);
}

QImage PreviewRig::picture(QSize size, int dotsPerMetre)
{
    QImage image(size, QImage::Format_RGB32);
    // Pixel (300, 10), for one, gets red 300 % 256 = 44, green 10 and blue 310 % 128 + 64 = 118.
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 128 + 64));
    }
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

QString PreviewRig::addPhoto(const QString &name, int dotsPerMetre, QSize size)
{
    const QString file = path(name);
    // At quality 95; a failed save gives an empty path and no record, so records lists only files
    // that were written.
    if (!picture(size, dotsPerMetre).save(file, nullptr, 95))
        return QString();
    records.append(new PhotoRecord(file));
    return file;
}

PreviewWindow *PreviewRig::open(int index)
{
    // index must be a valid row of records, which records.at reads unchecked.
    window = new PreviewWindow(nullptr, &records, index, &openWindows);
    openWindows.insert(records.at(index)->filePath, window);
    window->resize(900, 700);
    window->show();
    window->activateWindow();
    // On a timeout the window stays open and still held in window.
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    return window;
}

bool PreviewRig::close()
{
    if (!window || !window->close())
        return false;
    // An accepted close is not enough: this waits until the QPointer goes null, that is until the
    // window object is deleted, and is false if that does not happen in time.
    return QTest::qWaitFor([this] { return window.isNull(); });
}

QGraphicsView *PreviewRig::view() const
{
    return window->findChild<QGraphicsView *>();
}

DiagramScene *PreviewRig::scene() const
{
    return qobject_cast<DiagramScene *>(view()->scene());
}

QLineEdit *PreviewRig::field() const
{
    // The only line edit of the window's own.
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        // findChildren also returns line edits inside other windows the preview parents, such as
        // dialogs.
        if (edit->window() == window)
            return edit;
    }
    return nullptr;
}

QAction *PreviewRig::action(const QString &text) const
{
    for (QAction *candidate : window->findChildren<QAction *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

int PreviewRig::annotations() const
{
    // Counts every scene item but one, so a scene holding a single item has no annotations.
    return scene()->items().size() - 1;
}

ViewMouse PreviewRig::mouse() const
{
    return ViewMouse(view());
}

void PreviewRig::draw(DiagramScene::Mode mode, const QPointF &from, const QPointF &to)
{
    scene()->setMode(mode);
    mouse().drag(from, to);
}

ModalAnswerer::Step PreviewRig::answer(QMessageBox::StandardButton button, QString *text, QString *title)
{
    return ModalAnswerer::on<QMessageBox>([=](QMessageBox *box) {
        if (text)
            *text = box->text();
        if (title)
            *title = box->windowTitle();
        // The box must have the button, as button() gives null otherwise.
        box->button(button)->click();
    });
}

ModalAnswerer::Step PreviewRig::saveAs(const QString &path, const QString &filter, QStringList *filters,
                                       QString *caption, QString *folder)
{
    return ModalAnswerer::on<QFileDialog>([=](QFileDialog *dialog) {
        if (filters)
            *filters = dialog->nameFilters();
        if (caption)
            *caption = dialog->windowTitle();
        if (folder)
            *folder = dialog->directory().absolutePath();
        // What the dialog showed is noted before an empty path cancels it.
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        dialog->setDirectory(QFileInfo(path).absolutePath());
        // Typed into the name field: selectFile() leaves a focused field alone.
        if (auto *name = dialog->findChild<QLineEdit *>())
            name->setText(QFileInfo(path).fileName());
        // Called through QDialog, where accept is public; being virtual, it still runs the file
        // dialog's own accept, which takes the typed name.
        static_cast<QDialog *>(dialog)->accept();
    });
}

QList<PreviewWindow *> openPreviews()
{
    QList<PreviewWindow *> found;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *preview = qobject_cast<PreviewWindow *>(window))
            found.append(preview);
    }
    return found;
}

void deleteOpenPreviews()
{
    // Each takes its menus, top-level widgets too, with it.
    QList<QPointer<PreviewWindow>> open;
    // Held as QPointers, so a preview already deleted with an earlier one is null by its turn and
    // not deleted twice.
    for (PreviewWindow *preview : openPreviews())
        open.append(preview);
    for (const QPointer<PreviewWindow> &preview : qAsConst(open))
        delete preview;
}
