#ifndef PHOTOVIEW_H
#define PHOTOVIEW_H

#include <QList>
#include <QListView>
#include <QMap>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

class PhotoRecord;
class PreviewWindow;
class QAction;
class QStandardItemModel;
class SaveAllPlan;

// A grid of thumbnails of the photos or the videos taken so far. The object
// name decides which list it is: "VideolistView" is the video list, any
// other name a photo list.
class PhotoView : public QListView
{
    Q_OBJECT

public:
    explicit PhotoView(QWidget *parent = nullptr);
    ~PhotoView() override;

    void addFile(const QString &path);
    bool appendItem(PhotoRecord *record);
    void loadList();
    // Warns when the list file cannot be written; the destructor writes it
    // again without a word.
    bool saveList();
    void openItem(const QModelIndex &index);
    void removeSelectedItems();
    void retranslateUi();

    // Owned by the view, one per row in row order.
    QList<PhotoRecord *> records;
    // Open preview windows by picture path; the windows keep it up to date.
    QMap<QString, PreviewWindow *> openWindows;

signals:
    void photoViewDeletePressed();
    void mouseInItem(const QString &fullpath);
    void mouseOutItem();
    // A change of the entries did not reach the list file; the close tries
    // again and warns.
    void listWriteFailed(const QString &reason);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private slots:
    void ShowContextMenu(const QPoint &pos);

private:
    bool isVideoList() const;
    // One preview window per picture path.
    void openPhoto(int row);
    QString listFilePath() const;
    // The list file without a word to the user; on failure error says why.
    bool writeList(QString *error);
    // After each change of the entries, so that a crash, a killed program or
    // a power cut loses none of them.
    void writeChange();
    // Where a save dialog starts: the standard folder, else the list's own
    // folder, else the home folder, the first that exists.
    QString dialogFolder(QStandardPaths::StandardLocation standard) const;
    void saveEntryAs(const QString &source);
    // A copy of the file, or for another suffix the picture written in that
    // format; false, with the reason, when it could not be made.
    bool exportEntry(const QString &source, const QString &target, QString *error) const;
    static QString unsavedEntry(const QString &source, const QString &target, const QString &error);
    void copyEntry(const QString &path);
    // Asks before any file goes, saying how many; true when none goes.
    bool confirmDeletion(const QString &command, const QStringList &entries);
    // The entry's file, a video's picture beside it, and the thumbnail
    // unless another entry of that file shows it.
    void removeFromDisk(const QString &entry) const;
    void deleteEntry(const QModelIndex &index);
    void deleteAllEntries();
    void saveAllEntries();
    // One question for all the files that would be replaced: whether to,
    // or nothing when the user cancels the saving.
    std::optional<bool> agreeToReplace(const QString &folder, int files);
    // The copies of the plan; the entries not saved, each with why.
    QStringList carryOut(SaveAllPlan &plan, bool replace) const;

    QStandardItemModel *itemModel = nullptr;
    // A change that is not on the disk yet (its write failed, or the list
    // was loaded): the view writes the list again when it goes.
    bool changedSinceWritten = false;
    QAction *openAction = nullptr;
    QAction *saveAsAction = nullptr;
    QAction *saveAllAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *deleteAllAction = nullptr;
};

#endif
