#ifndef SAVEALLPLAN_H
#define SAVEALLPLAN_H

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// Where each entry of a list goes when the whole list is saved into one
// folder. No entry's own file is written over: an entry already in the
// folder stays as it is, and an entry whose name an earlier one took or
// another entry's file bears goes under the first free "name (2).jpg",
// "name (3).jpg"... A file of the name already there that is no entry is
// replaced only when the user agrees, so those are told apart. Only a
// regular file is ever replaced: a name that a folder, a named pipe or a
// symbolic link holds is taken, since a copy put there would fail or go
// wherever the link leads.
class SaveAllPlan
{
public:
    enum class Step {
        AlreadyThere,    // the entry's own file, or one saved just before
        NotAFile,        // a named pipe or a folder: never opened
        Copy,            // to a name that is free
        Replace,         // over a file that is no entry
    };
    struct Entry
    {
        QString source;
        QString target;
        Step step;
    };

    SaveAllPlan(const QStringList &entries, const QString &folder);

    const QVector<Entry> &entries() const { return planned; }
    int replacing() const;
    // Where the entry's copy goes now, looked at right before it is made:
    // its planned target, or the next free name when something has come
    // there since that a copy must not go over or through (a file from a
    // folder that does not tell upper from lower case or from another
    // program, a link).
    QString targetNow(const Entry &entry);
    // The names looked at for a free one so far. Each at most once, however
    // many entries share a name, so that planning stays linear in them.
    int namesTried() const { return tried; }

private:
    // A name in the folder that no file, no entry and no earlier target has,
    // from the source's own name on.
    QString freeTarget(const QString &source);
    bool isTaken(const QString &target) const;

    QString folder;
    QSet<QString> entryFiles;
    QSet<QString> targets;
    // By file name, the number of its first name not yet found taken: the
    // names before it stay taken, as targets only ever come.
    QHash<QString, int> firstUntried;
    int tried = 0;
    QVector<Entry> planned;
};

#endif
