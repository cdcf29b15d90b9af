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

// What the name itself holds, a link not followed: a dangling link holds
// its name as much as a file does.
enum class Holder { Nothing, RegularFile, Other };

Holder holderOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return Holder::Other;
    if (!info.exists())
        return Holder::Nothing;
    return info.isFile() ? Holder::RegularFile : Holder::Other;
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
    // comes before them in the list. A link there to an entry's file is no
    // copy of it, unless it is that entry.
    for (const QString &entry : entries) {
        const QString target = folder + QLatin1Char('/') + QFileInfo(entry).fileName();
        const QString canonical = canonicalPath(entry);
        if (canonical.isEmpty() || canonical != canonicalPath(target))
            continue;
        if (holderOf(target) == Holder::RegularFile || cleanPath(target) == cleanPath(entry)) {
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
        if (!isTaken(own) && holderOf(own) == Holder::RegularFile) {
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
    const Holder holder = holderOf(entry.target);
    if ((entry.step == Step::Copy && holder != Holder::Nothing)
        || (entry.step == Step::Replace && holder == Holder::Other))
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
    const auto numbered = [&](int n) {
        if (n == 1)
            return folder + QLatin1Char('/') + name.fileName();
        return folder + QLatin1Char('/') + name.completeBaseName() + QStringLiteral(" (%1)").arg(n) + suffix;
    };
    int n = firstUntried.value(name.fileName(), 1);
    QString target = numbered(n);
    for (++tried; isTaken(target) || holderOf(target) != Holder::Nothing; ++tried)
        target = numbered(++n);
    firstUntried.insert(name.fileName(), n + 1);
    targets.insert(cleanPath(target));
    return target;
}
