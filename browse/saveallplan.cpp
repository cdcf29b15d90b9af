#include "saveallplan.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString cleanPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString canonicalPath(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// A dangling link counts: a copy would take its place.
bool isOccupied(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

SaveAllPlan::SaveAllPlan(const QStringList &entries, const QString &folder)
    : folder(folder)
{
    // An entry's file is its own by its path even when it has gone: a copy
    // put there would show another picture under that entry.
    for (const QString &entry : entries) {
        entryFiles.insert(cleanPath(entry));
        const QString canonical = canonicalPath(entry);
        if (!canonical.isEmpty())
            entryFiles.insert(canonical);
    }

    QSet<QString> saved;
    // Those in the folder first, so that they keep their names whatever
    // comes before them in the list.
    for (const QString &entry : entries) {
        const QString target = folder + QLatin1Char('/') + QFileInfo(entry).fileName();
        const QString canonical = canonicalPath(entry);
        if (!canonical.isEmpty() && canonical == canonicalPath(target)) {
            targets.insert(cleanPath(target));
            saved.insert(canonical);
        }
    }
    for (const QString &entry : entries) {
        const QString canonical = canonicalPath(entry);
        const QString own = folder + QLatin1Char('/') + QFileInfo(entry).fileName();
        if (!canonical.isEmpty() && saved.contains(canonical)) {
            planned.append({entry, own, Step::AlreadyThere});
            continue;
        }
        if (!QFileInfo(entry).isFile()) {
            planned.append({entry, own, Step::NotAFile});
            continue;
        }
        saved.insert(canonical);
        if (!isTaken(own) && isOccupied(own)) {
            targets.insert(cleanPath(own));
            planned.append({entry, own, Step::Replace});
        } else {
            planned.append({entry, freeTarget(entry), Step::Copy});
        }
    }
}

int SaveAllPlan::replacing() const
{
    return int(std::count_if(planned.cbegin(), planned.cend(),
                             [](const Entry &entry) { return entry.step == Step::Replace; }));
}

QString SaveAllPlan::targetNow(const Entry &entry)
{
    if (entry.step == Step::Copy && isOccupied(entry.target))
        return freeTarget(entry.source);
    return entry.target;
}

bool SaveAllPlan::isTaken(const QString &target) const
{
    const QString clean = cleanPath(target);
    if (targets.contains(clean) || entryFiles.contains(clean))
        return true;
    const QString canonical = canonicalPath(target);
    return !canonical.isEmpty() && entryFiles.contains(canonical);
}

QString SaveAllPlan::freeTarget(const QString &source)
{
    const QFileInfo name(source);
    const QString suffix = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    QString target = folder + QLatin1Char('/') + name.fileName();
    for (int n = 2; isTaken(target) || isOccupied(target); ++n) {
        target = folder + QLatin1Char('/') + name.completeBaseName() + QStringLiteral(" (%1)").arg(n)
                 + suffix;
    }
    targets.insert(cleanPath(target));
    return target;
}
