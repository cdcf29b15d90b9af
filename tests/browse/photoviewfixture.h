#ifndef PHOTOVIEWFIXTURE_H
#define PHOTOVIEWFIXTURE_H

#include "photorecord.h"
#include "photoview.h"
#include "previewrig.h"
#include "thumbnail.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The data folder of the lists and thumbnails, and the files in it.
inline QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

inline QString thumbnailOf(const QString &entry)
{
    return Thumbnail(entry).path();
}

inline QStringList thumbnailFiles()
{
    return QDir(dataFolder()).entryList({"*.jpg"}, QDir::Files);
}

inline void writePicture(const QString &path, QSize size, Qt::GlobalColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(picture.save(path));
}

// A photo or video list shown over media files in a temporary folder, for
// the tests of the list view and of the thumbnails it shows.
class PhotoViewFixture
{
protected:
    // Before each test function: an empty data folder and a new media folder.
    void makeFolders()
    {
        QDir(dataFolder()).removeRecursively();
        QDir().mkpath(dataFolder());
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }
    void closeAll()
    {
        view.reset();
        deleteOpenPreviews();
        folder.reset();
    }

    QString media(const QString &name) const { return folder->path() + QLatin1Char('/') + name; }
    // A shown list of the given files, which must exist unless they are videos.
    PhotoView *showList(const QString &name, const QStringList &files);
    QPoint centreOf(int row) const;
    QPoint emptySpace() const;
    void openMenu(int row);
    void doubleClick(const QPoint &pos);
    // The rows shown and the records kept are exactly these files, in order.
    void verifyListed(const QStringList &files) const;

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<PhotoView> view;
};

inline PhotoView *PhotoViewFixture::showList(const QString &name, const QStringList &files)
{
    view = std::make_unique<PhotoView>();
    view->setObjectName(name);
    view->resize(800, 400);
    for (const QString &file : files)
        view->addFile(media(file));
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    view->doItemsLayout();
    return view.get();
}

inline QPoint PhotoViewFixture::centreOf(int row) const
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

inline QPoint PhotoViewFixture::emptySpace() const
{
    return QPoint(view->viewport()->width() - 5, view->viewport()->height() - 5);
}

inline void PhotoViewFixture::openMenu(int row)
{
    emit view->customContextMenuRequested(row < 0 ? emptySpace() : centreOf(row));
}

// The press of a double click makes the entry under it current first.
inline void PhotoViewFixture::doubleClick(const QPoint &pos)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
}

inline void PhotoViewFixture::verifyListed(const QStringList &files) const
{
    QStringList listed;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        listed.append(view->model()->index(row, 0).data().toString());
    QStringList names;
    for (const QString &file : files)
        names.append(QFileInfo(file).fileName());
    QCOMPARE(listed, names);
    QCOMPARE(view->records.size(), files.size());
    for (int row = 0; row < files.size(); ++row)
        QCOMPARE(view->records.at(row)->filePath, media(files.at(row)));
}

#endif
