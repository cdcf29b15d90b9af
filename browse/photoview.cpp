/*
 * Shows a photo or video list as an icon grid backed by a QStandardItemModel, with the owned
 * PhotoRecords held in records in the same order as the model's rows. Any change to the rows marks
 * the list as unwritten; each edit writes the list through ListFile at once, and the destructor
 * writes it again if the mark is still set. The context menu and the Delete key lead to opening,
 * exporting, copying, removing or deleting entries; deleting writes the list before the files
 * leave the disk. Preview windows get a pointer to records and are told to leave it when the view
 * goes.
 */
#include "photoview.h"

#include "dialogfolder.h"
#include "entryfiles.h"
#include "globalsettings.h"
#include "imagefile.h"
#include "listfile.h"
#include "photorecord.h"
#include "picturereader.h"
#include "pictureresolution.h"
#include "player.h"
#include "previewwindow.h"
#include "saveallplan.h"
#include "thumbnail.h"
#include "thumbnailiconengine.h"
#include "unsavedreport.h"
#include "videopicture.h"
#include "waitcursor.h"
#include "wholefile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QLoggingCategory>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The list's own failures, told apart from the system's debug texts.
Q_LOGGING_CATEGORY(lists, "vevovad.lists", QtWarningMsg)

// Replacing a file by itself would delete it before the copy.
bool isSameFile(const QString &a, const QString &b)
{
    // An empty canonical path means the file does not exist, so two missing files never count as
    // the same.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

PhotoView::PhotoView(QWidget *parent)
    : QListView(parent)
{
    setMouseTracking(true);
    viewport()->setMouseTracking(true);

    itemModel = new QStandardItemModel(this);
    setModel(itemModel);
    // The records change only together with the rows that show them.
    const auto listChanged = [this] { changedSinceWritten = true; };
    // Every insertion, removal or reset sets the mark; only a successful writeList clears it.
    connect(itemModel, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(itemModel, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(itemModel, &QAbstractItemModel::modelReset, this, listChanged);

    setViewMode(QListView::IconMode);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setGridSize(QSize(148, 160));
    setIconSize(QSize(Thumbnail::width, Thumbnail::width));
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Static movement turned the viewport's drops off.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);

    openAction = new QAction(this);
    saveAsAction = new QAction(this);
    saveAllAction = new QAction(this);
    copyAction = new QAction(this);
    deleteAction = new QAction(this);
    deleteAllAction = new QAction(this);
    // The menu later finds the chosen action by pointer, never by this text.
    retranslateUi();

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &PhotoView::ShowContextMenu);
}

PhotoView::~PhotoView()
{
    // No warning box here: its event loop would run inside the destruction of
    // the window around the view. The window saves and warns when it closes.
    QString error;
    // A failure here can only be logged, under the lists category.
    if (changedSinceWritten && !writeList(&error))
        qCWarning(lists).noquote() << error;
    // Preview windows outlive the list; none may page through it afterwards.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *preview = qobject_cast<PreviewWindow *>(window))
            preview->leaveList(&records);
    }
    // records owns its PhotoRecords; they go last, once no preview window can reach them.
    qDeleteAll(records);
}

void PhotoView::retranslateUi()
{
    openAction->setText(tr("Open"));
    saveAsAction->setText(tr("Save as"));
    copyAction->setText(tr("Copy"));
    deleteAction->setText(tr("Delete"));
    deleteAllAction->setText(tr("Delete All"));
    saveAllAction->setText(tr("Save All"));
}

bool PhotoView::isVideoList() const
{
    // The kind of list is told by the object name alone; every other name counts as a photo list.
    return objectName() == QLatin1String("VideolistView");
}

QString PhotoView::listFilePath() const
{
    // Each view keeps its own file, named after its object name: a view named VideolistView uses
    // VideolistView.db in the data folder.
    return Thumbnail::dataFolder() + QLatin1Char('/') + objectName() + QStringLiteral(".db");
}

void PhotoView::addFile(const QString &path)
{
    appendItem(new PhotoRecord(path));
    writeChange();
}

bool PhotoView::appendItem(PhotoRecord *record)
{
    const QString &path = record->filePath;
    const Thumbnail thumbnail(path);
    // When update() returns false the entry is still listed, with an empty icon and its file name
    // only.
    const QIcon icon = thumbnail.update() ? QIcon(new ThumbnailIconEngine(thumbnail.path())) : QIcon();
    auto *item = new QStandardItem(icon, QFileInfo(path).fileName());
    // The full path lives in the tooltip role; the menu, the hover signals and openItem read it
    // back from there.
    item->setData(path, Qt::ToolTipRole);
    // One size for all: the view sizes every entry as its last, and an entry
    // without a thumbnail would squeeze the others into a line of text.
    item->setSizeHint(gridSize());
    itemModel->appendRow(item);
    // Rows and records grow together, so model row n always shows records[n].
    records.append(record);
    return true;
}

void PhotoView::loadList()
{
    QDir().mkpath(Thumbnail::dataFolder());
    const WaitCursor wait;
    // read() keeps only entries whose file still exists; release hands each record to records,
    // which owns it from then on. The inserted rows set the mark, so the list is written again on
    // destruction even if nothing else changes.
    for (std::unique_ptr<PhotoRecord> &record : ListFile(listFilePath()).read())
        appendItem(record.release());
}

bool PhotoView::saveList()
{
    QString error;
    if (writeList(&error))
        return true;
    // Unlike writeChange, this shows the failure in a box to the user and returns false.
    QMessageBox::warning(this, QString(), error, QMessageBox::Ok);
    return false;
}

bool PhotoView::writeList(QString *error)
{
    bool written = false;
    {
        const WaitCursor wait;
        written = ListFile(listFilePath()).write(records, error);
    }
    // A failed write keeps the mark so the destructor tries again.
    if (written)
        changedSinceWritten = false;
    return written;
}

void PhotoView::writeChange()
{
    QString error;
    if (!writeList(&error))
        emit listWriteFailed(error);
}

void PhotoView::removeSelectedItems()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;

    QMessageBox question(QMessageBox::Question, tr("Remove Pictures"),
                         tr("Do you really want to remove the selected photos?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::Yes);
    // "Delete" in the menu takes the files too; this does not.
    question.setInformativeText(tr("The files stay on the disk."));
    if (question.exec() != QMessageBox::Yes)
        return;

    // With every row selected, the whole model is cleared at once instead of row by row.
    if (selected.size() == records.size()) {
        itemModel->clear();
        qDeleteAll(records);
        records.clear();
        writeChange();
        return;
    }

    // selectedIndexes may hold more than one index for a row, hence the unique. Rows go from last
    // to first so each takeAt and removeRow leaves the rows still to come in place: removing rows
    // 2 and 5 upward would move 5 to 4 once 2 was gone.
    QList<int> rows;
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : qAsConst(rows)) {
        delete records.takeAt(row);
        itemModel->removeRow(row);
    }
    writeChange();
}

void PhotoView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        removeSelectedItems();
        // Emitted even when nothing was selected or the answer was No, since removeSelectedItems
        // returns without telling.
        emit photoViewDeletePressed();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
    // Ignored even after the base class handled it, so the key also travels on to the parent
    // widget.
    event->ignore();
}

void PhotoView::openItem(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (!isVideoList()) {
        openPhoto(index.row());
        return;
    }

    const QString path = index.data(Qt::ToolTipRole).toString();
    // The player gets the entry path with its last four characters replaced by videoFileSuffix:
    // clip.xyz becomes clip followed by that suffix, which takes for granted a three-letter
    // suffix.
    auto *player = new Player(this, path.left(path.size() - 4) + videoFileSuffix);
    player->showNormal();
}

void PhotoView::openPhoto(int row)
{
    if (row < 0 || row >= records.size())
        return;
    const QString path = records.at(row)->filePath;
    // A photo already open is not opened twice: its preview is maximized and the window active now
    // is minimized.
    if (PreviewWindow *open = openWindows.value(path)) {
        if (QWidget *active = QApplication::activeWindow())
            active->showMinimized();
        open->showMaximized();
        return;
    }
    // The preview has no parent; it gets records, the row and openWindows, and is entered in the
    // map only after it is shown.
    auto *preview = new PreviewWindow(nullptr, &records, row, &openWindows);
    preview->showNormal();
    openWindows.insert(path, preview);
}

void PhotoView::mouseDoubleClickEvent(QMouseEvent *)
{
    openItem(currentIndex());
}

void PhotoView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        emit mouseInItem(index.data(Qt::ToolTipRole).toString());
    else
        emit mouseOutItem();
}

void PhotoView::leaveEvent(QEvent *)
{
    emit mouseOutItem();
}

void PhotoView::ShowContextMenu(const QPoint &pos)
{
    QMenu menu(this);
    // The actions are added only while some entry is current; otherwise the menu offers nothing to
    // choose.
    if (currentIndex().isValid()) {
        menu.addAction(openAction);
        menu.addAction(saveAsAction);
        menu.addAction(saveAllAction);
        if (!isVideoList())
            menu.addAction(copyAction);
        menu.addAction(deleteAction);
        menu.addAction(deleteAllAction);
    }

    const QAction *chosen = menu.exec(viewport()->mapToGlobal(pos));
    if (!chosen)
        return;

    // Save All and Delete All act on the whole list, so they need no entry under the click.
    if (chosen == saveAllAction) {
        saveAllEntries();
        return;
    }
    if (chosen == deleteAllAction) {
        deleteAllEntries();
        return;
    }

    // The entry under the click, which need not be the current one.
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return;
    const QString path = index.data(Qt::ToolTipRole).toString();
    if (chosen == openAction)
        openItem(index);
    else if (chosen == saveAsAction)
        saveEntryAs(path);
    else if (chosen == copyAction)
        copyEntry(path);
    else if (chosen == deleteAction)
        deleteEntry(index);
}

QString PhotoView::dialogFolder(QStandardPaths::StandardLocation standard) const
{
    const GlobalSettings *settings = GlobalSettings::instance();
    // The candidates, in this order: the system's standard folder, the folder from the settings
    // for this kind of list, then home.
    return existingFolder({QStandardPaths::writableLocation(standard),
                           isVideoList() ? settings->videoDir : settings->photoDir, QDir::homePath()});
}

void PhotoView::saveEntryAs(const QString &source)
{
    const bool video = isVideoPath(source);
    const QString filter =
        video ? QStringLiteral("Movies (*.avi)") : QString::fromLatin1(saveFilter);
    const QString start =
        dialogFolder(video ? QStandardPaths::MoviesLocation : QStandardPaths::PicturesLocation)
        + QLatin1Char('/') + QFileInfo(source).fileName();

    QString chosenFilter;
    QString target = QFileDialog::getSaveFileName(this, QString(), start, filter, &chosenFilter);
    if (target.isEmpty())
        return;
    // The name is passed through withFilterSuffix with the picked filter before the same-file
    // check, so that check sees the target as it will be written.
    target = withFilterSuffix(target, chosenFilter);
    // Saving onto the source itself is dropped without a word.
    if (isSameFile(source, target))
        return;

    QString error;
    if (!exportEntry(source, target, &error))
        UnsavedReport(saveAsAction->text(), {unsavedEntry(source, target, error)}, this).exec();
}

bool PhotoView::exportEntry(const QString &source, const QString &target, QString *error) const
{
    if (!QFileInfo(source).isFile()) {
        *error = tr("it is not a regular file");
        return false;
    }
    // Equal last three characters, .jpg to .jpg, copy the bytes unchanged; .jpg to .png goes
    // through reading and saving the picture. The test is case-sensitive, so .JPG to .jpg is saved
    // anew.
    if (target.right(3) == source.right(3))
        return copyFileWhole(source, target, error);
    // Another format: the picture as the program reads it, calibration and all.
    const QImage picture = PictureReader(source).read();
    if (picture.isNull()) {
        *error = tr("it cannot be read as a picture");
        return false;
    }
    return PictureResolution::save(picture, target, 90, error);
}

QString PhotoView::unsavedEntry(const QString &source, const QString &target, const QString &error)
{
    return tr("%1 to %2: %3").arg(QFileInfo(source).fileName(), QDir::toNativeSeparators(target), error);
}

void PhotoView::copyEntry(const QString &path)
{
    QGuiApplication::clipboard()->setImage(PictureReader(path).read(), QClipboard::Clipboard);
}

bool PhotoView::confirmDeletion(const QString &command, const QStringList &entries)
{
    // Files are counted once across all entries; with nothing on the disk the deletion goes ahead
    // without asking.
    const int files = EntryFiles::countOnDisk(entries);
    if (files == 0)
        return true;
    const QString text = files == 1 ? tr("Do you really want to delete 1 file from the disk?")
                                    : tr("Do you really want to delete %1 files from the disk?").arg(files);
    return QMessageBox::question(this, command, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void PhotoView::removeFromDisk(const QString &entry) const
{
    // The same file listed twice shares its thumbnail.
    const bool stillListed = std::any_of(records.cbegin(), records.cend(), [&entry](const PhotoRecord *record) {
        return record->filePath == entry;
    });
    EntryFiles(entry).remove(stillListed);
}

void PhotoView::deleteEntry(const QModelIndex &index)
{
    const int row = index.row();
    const QString path = index.data(Qt::ToolTipRole).toString();
    if (!confirmDeletion(deleteAction->text(), {path}))
        return;
    // Model and records lose the row together, keeping their order matched, and the list is
    // written before the files go.
    itemModel->removeRows(row, 1);
    delete records.takeAt(row);
    writeChange();
    removeFromDisk(path);
}

void PhotoView::deleteAllEntries()
{
    QStringList paths;
    for (const PhotoRecord *record : qAsConst(records))
        paths.append(record->filePath);
    if (!confirmDeletion(deleteAllAction->text(), paths))
        return;
    // Every row goes, so removeFromDisk below finds no other listing and removes every thumbnail
    // too.
    itemModel->removeRows(0, records.size());
    qDeleteAll(records);
    records.clear();
    writeChange();
    for (const QString &path : qAsConst(paths))
        removeFromDisk(path);
}

std::optional<bool> PhotoView::agreeToReplace(const QString &folder, int files)
{
    const QString where = QDir::toNativeSeparators(folder);
    const QString text =
        files == 1 ? tr("1 file of the same name is already in %1. Do you want to replace it?").arg(where)
                   : tr("%1 files of the same names are already in %2. Do you want to replace them?")
                         .arg(QString::number(files), where);
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, saveAllAction->text(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
    // Any answer but Yes or No, such as Cancel, gives no value, and saveAllEntries then stops
    // before anything is copied.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No)
        return std::nullopt;
    return answer == QMessageBox::Yes;
}

QStringList PhotoView::carryOut(SaveAllPlan &plan, bool replace) const
{
    QStringList unsaved;
    for (const SaveAllPlan::Entry &entry : plan.entries()) {
        // Entries already in the folder are skipped without a report; those not a file, or whose
        // replacement was refused, are reported and not copied.
        if (entry.step == SaveAllPlan::Step::AlreadyThere)
            continue;
        if (entry.step == SaveAllPlan::Step::NotAFile) {
            unsaved.append(unsavedEntry(entry.source, entry.target, tr("it is not a regular file")));
            continue;
        }
        if (entry.step == SaveAllPlan::Step::Replace && !replace) {
            unsaved.append(unsavedEntry(entry.source, entry.target, tr("a file of that name is already there")));
            continue;
        }
        // targetNow is asked only here, right before the copy; a copy error is reported with that
        // target.
        const QString target = plan.targetNow(entry);
        QString error;
        if (!copyFileWhole(entry.source, target, &error))
            unsaved.append(unsavedEntry(entry.source, target, error));
    }
    return unsaved;
}

void PhotoView::saveAllEntries()
{
    qDebug().noquote() << QStringLiteral("Photo dir = ") + GlobalSettings::instance()->photoDir;
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Photo"), dialogFolder(QStandardPaths::PicturesLocation), QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;

    QStringList entries;
    for (const PhotoRecord *record : qAsConst(records))
        entries.append(record->filePath);
    SaveAllPlan plan(entries, folder);
    bool replace = false;
    // The user is asked only when some targets exist already; replacing() gives their count, so 3
    // asks about 3 files.
    if (const int existing = plan.replacing()) {
        const std::optional<bool> agreed = agreeToReplace(folder, existing);
        if (!agreed)
            return;
        replace = *agreed;
    }

    // The wait cursor spans only the copying, so it is gone when the report opens.
    QStringList unsaved;
    {
        const WaitCursor wait;
        unsaved = carryOut(plan, replace);
    }
    if (!unsaved.isEmpty())
        UnsavedReport(saveAllAction->text(), unsaved, this).exec();
    // The folder is opened with the system's default handler even when some files were not saved.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
