#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include <QLockFile>
#include <QObject>
#include <QString>

// One copy of the program per user at a time: a second one would write its
// own lists and settings over the first's. The copy that holds the lock file
// in the user's runtime folder is the one that runs, for as long as the lock
// lives; a lock left by a copy that did not end normally (killed, a power
// cut) is taken over.
class SingleInstance : public QObject
{
public:
    explicit SingleInstance(QObject *parent = nullptr);

    // False when another copy holds the lock.
    bool isFirst() const { return first; }
    static QString lockPath();

private:
    QLockFile lock;
    bool first = false;
};

#endif
