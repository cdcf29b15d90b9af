#ifndef LISTFILE_H
#define LISTFILE_H

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class PhotoRecord;

// The file that keeps a thumbnail list between runs: a count, then each
// entry as PhotoRecord streams it.
class ListFile
{
public:
    explicit ListFile(const QString &path);

    const QString &path() const { return file; }

    // The entries whose file is still there, in order. The count is not
    // trusted: whole records are read up to the end of the file, and the
    // first damaged one ends the reading. None for a file that cannot be
    // opened.
    std::vector<std::unique_ptr<PhotoRecord>> read() const;
    // Replaces the file whole: the count of all the records, then those
    // whose file is still there. On failure error says why, the old file
    // stays as it was.
    bool write(const QList<PhotoRecord *> &records, QString *error) const;

private:
    QString file;
};

#endif
