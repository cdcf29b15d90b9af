/*
 * Checks SaveAllPlan, which takes source paths and a folder and plans one step and one target for
 * each path. Layout builds each row's files under a fresh QTemporaryDir from one-line
 * descriptions, and stepName turns the steps back into the words the tables use. The fixture is
 * always built before the plan is made, because the plan reads the folder as it is when it is
 * made. targetNow changes the folder after planning and asks again. planningIsLinear bounds how
 * many names the plan tries.
 */
#include "namedpipe.h"
#include "saveallplan.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A folder layout, one line a name under the root: "name" a regular file,
// "name/" a folder, "name|" a named pipe, "name -> target" a symbolic link
// (the target under the root too).
class Layout
{
public:
    explicit Layout(const QString &root)
        : root(root)
    {
    }
    // Forms are tested in this order, so a line holding " -> " is a link even when its target ends
    // in '/' or '|'.
    void put(const QString &line)
    {
        if (line.contains(" -> ")) {
            const QStringList parts = line.split(" -> ");
            // The link's parent folder is made first; the target is a full path under the root, so
            // "nowhere/a.jpg" gives a link that points at nothing.
            QVERIFY(QDir().mkpath(QFileInfo(path(parts.at(0))).absolutePath()));
            QVERIFY(QFile::link(path(parts.at(1)), path(parts.at(0))));
        } else if (line.endsWith('/')) {
            QVERIFY(QDir().mkpath(path(line)));
        } else if (line.endsWith('|')) {
            // chopped(1) drops the '|' mark, e.g. "out/a.jpg|" becomes root/out/a.jpg.
            const QString pipe = path(line.chopped(1));
            QVERIFY(QDir().mkpath(QFileInfo(pipe).absolutePath()));
            // The Layout owns each NamedPipe through its unique_ptr, so each pipe object lives as
            // long as the Layout.
            pipes.push_back(std::make_unique<NamedPipe>(pipe));
            QVERIFY(pipes.back()->isMade());
        } else {
            // A file holds its own line as content, so "x/a.jpg" and "y/a.jpg" never hold the same
            // bytes.
            writeFile(path(line), line.toUtf8());
        }
    }
    // An empty name gives the root itself, with no trailing slash; this is how an empty folder
    // column means the root.
    QString path(const QString &name) const { return name.isEmpty() ? root : root + '/' + name; }
    // Turns a planned target back into the tables' form, e.g. root/out/a (2).jpg gives "out/a
    // (2).jpg".
    QString name(const QString &path) const { return QDir(root).relativeFilePath(path); }

private:
    QString root;
    std::vector<std::unique_ptr<NamedPipe>> pipes;
};

// Words match the planned column; a value outside the four cases falls through to an empty string.
QString stepName(SaveAllPlan::Step step)
{
    switch (step) {
    case SaveAllPlan::Step::AlreadyThere:
        return QStringLiteral("there");
    case SaveAllPlan::Step::NotAFile:
        return QStringLiteral("not a file");
    case SaveAllPlan::Step::Copy:
        return QStringLiteral("copy");
    case SaveAllPlan::Step::Replace:
        return QStringLiteral("replace");
    }
    return QString();
}

} // namespace

class TestSaveAllPlan : public QObject
{
    Q_OBJECT

private slots:
    void plan_data();
    void plan();
    void targetNow_data();
    void targetNow();
    void planningIsLinear_data();
    void planningIsLinear();
};

void TestSaveAllPlan::plan_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("folder");       // saved into; empty: the root
    QTest::addColumn<QStringList>("planned");  // each entry's step and target, in order

    const QStringList ab{"a.jpg", "b.jpg"};
    QTest::newRow("an empty folder") << QStringList{"a.jpg", "b.jpg", "out/"} << ab << "out"
                                     << QStringList{"copy out/a.jpg", "copy out/b.jpg"};
    // out/b.jpg exists but is no entry, so b.jpg replaces it, and that step counts towards
    // replacing().
    QTest::newRow("a file of the name there, no entry")
        << QStringList{"a.jpg", "b.jpg", "out/b.jpg"} << ab << "out"
        << QStringList{"copy out/a.jpg", "replace out/b.jpg"};
    QTest::newRow("two entries of one name") << QStringList{"x/a.jpg", "y/a.jpg", "out/"}
                                             << QStringList{"x/a.jpg", "y/a.jpg"} << "out"
                                             << QStringList{"copy out/a.jpg", "copy out/a (2).jpg"};
    // The second listing of the same path finds the first one's target and is only "there".
    QTest::newRow("one file listed twice") << QStringList{"a.jpg", "out/"} << QStringList{"a.jpg", "a.jpg"}
                                           << "out" << QStringList{"copy out/a.jpg", "there out/a.jpg"};
    // Trace: a.jpg takes out/a.jpg, and b.jpg replaces out/b.jpg. other/a.jpg finds "a (2)" held
    // by a file already there and takes "a (3)". The last a.jpg is the first path again, so it is
    // "there out/a.jpg".
    QTest::newRow("numbered names there")
        << QStringList{"a.jpg", "b.jpg", "other/a.jpg", "out/b.jpg", "out/a (2).jpg"}
        << QStringList{"a.jpg", "b.jpg", "other/a.jpg", "a.jpg"} << "out"
        << QStringList{"copy out/a.jpg", "replace out/b.jpg", "copy out/a (3).jpg", "there out/a.jpg"};
    // With the root as folder, a.jpg and b.jpg already sit at their targets; other/a.jpg gets "a
    // (2)".
    QTest::newRow("their own folder") << QStringList{"a.jpg", "b.jpg", "other/a.jpg"}
                                      << QStringList{"a.jpg", "b.jpg", "other/a.jpg"} << ""
                                      << QStringList{"there a.jpg", "there b.jpg", "copy a (2).jpg"};
    QTest::newRow("the folder of the other of one name")
        << QStringList{"a.jpg", "b.jpg", "other/a.jpg"} << QStringList{"a.jpg", "b.jpg", "other/a.jpg"} << "other"
        << QStringList{"copy other/a (2).jpg", "copy other/b.jpg", "there other/a.jpg"};
    // out/a.jpg is inside the folder and keeps its name although x/a.jpg is listed first, which
    // moves x/a.jpg to "a (2)".
    QTest::newRow("an entry in the folder keeps its name, whatever comes first")
        << QStringList{"x/a.jpg", "out/a.jpg"} << QStringList{"x/a.jpg", "out/a.jpg"} << "out"
        << QStringList{"copy out/a (2).jpg", "there out/a.jpg"};
    // out/a.jpg does not exist and is "not a file", yet its name stays reserved, so x/a.jpg takes
    // "a (2)".
    QTest::newRow("a gone entry's name stays its own") << QStringList{"x/a.jpg", "out/"}
                                                       << QStringList{"out/a.jpg", "x/a.jpg"} << "out"
                                                       << QStringList{"not a file out/a.jpg", "copy out/a (2).jpg"};
    // A folder, a pipe or a link at the name takes the name from the entry and is never replaced.
    QTest::newRow("a folder holds the name") << QStringList{"a.jpg", "out/a.jpg/"} << QStringList{"a.jpg"} << "out"
                                             << QStringList{"copy out/a (2).jpg"};
    QTest::newRow("a named pipe holds the name") << QStringList{"a.jpg", "out/a.jpg|"} << QStringList{"a.jpg"}
                                                 << "out" << QStringList{"copy out/a (2).jpg"};
    QTest::newRow("a dangling link holds the name") << QStringList{"a.jpg", "out/a.jpg -> nowhere/a.jpg"}
                                                    << QStringList{"a.jpg"} << "out"
                                                    << QStringList{"copy out/a (2).jpg"};
    QTest::newRow("a link to a file elsewhere") << QStringList{"a.jpg", "x.jpg", "out/a.jpg -> x.jpg"}
                                                << QStringList{"a.jpg"} << "out" << QStringList{"copy out/a (2).jpg"};
    // A link is no copy of the entry.
    QTest::newRow("a link to the entry's file") << QStringList{"a.jpg", "out/a.jpg -> a.jpg"}
                                                << QStringList{"a.jpg"} << "out"
                                                << QStringList{"copy out/a (2).jpg"};
    // A source that is no regular file is "not a file", and its target is planned in the folder
    // all the same.
    QTest::newRow("an entry that is a named pipe") << QStringList{"p.jpg|", "b.jpg", "out/"}
                                                   << QStringList{"p.jpg", "b.jpg"} << "out"
                                                   << QStringList{"not a file out/p.jpg", "copy out/b.jpg"};
    QTest::newRow("an entry that is a folder") << QStringList{"d.jpg/", "out/"} << QStringList{"d.jpg"} << "out"
                                               << QStringList{"not a file out/d.jpg"};
    // Without a suffix, the number goes at the end of the name.
    QTest::newRow("names without a suffix") << QStringList{"x/readme", "y/readme", "out/"}
                                            << QStringList{"x/readme", "y/readme"} << "out"
                                            << QStringList{"copy out/readme", "copy out/readme (2)"};
}

// Where each entry goes, from the folder as it is; no dialog, no copy.
void TestSaveAllPlan::plan()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, entries);
    QFETCH(QString, folder);
    QFETCH(QStringList, planned);
    // Each row gets a fresh root, removed when root goes out of scope.
    QTemporaryDir root;
    Layout files(root.path());
    for (const QString &line : qAsConst(layout))
        files.put(line);
    QStringList paths;
    for (const QString &entry : qAsConst(entries))
        paths.append(files.path(entry));

    const SaveAllPlan plan(paths, files.path(folder));

    QStringList found;
    int replacing = 0;
    for (const SaveAllPlan::Entry &entry : plan.entries()) {
        found.append(stepName(entry.step) + ' ' + files.name(entry.target));
        // found.size() - 1 is the index of the entry just appended, so entries must come in the
        // order of the given paths.
        QCOMPARE(entry.source, paths.at(found.size() - 1));
        // Counted apart from the plan so that replacing() is checked against the steps themselves.
        replacing += entry.step == SaveAllPlan::Step::Replace ? 1 : 0;
    }
    QCOMPARE(found, planned);
    QCOMPARE(plan.replacing(), replacing);
}

void TestSaveAllPlan::targetNow_data()
{
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("since");    // put there after the planning
    QTest::addColumn<QStringList>("targets");  // each entry's target right before its copy

    QTest::newRow("nothing came") << QStringList{"a.jpg", "b.jpg", "out/b.jpg"} << QStringList()
                                  << QStringList{"out/a.jpg", "out/b.jpg"};
    // From a folder that does not tell upper from lower case, or another program.
    QTest::newRow("a file came at a free name") << QStringList{"a.jpg", "b.jpg", "out/b.jpg"}
                                                << QStringList{"out/a.jpg"}
                                                << QStringList{"out/a (2).jpg", "out/b.jpg"};
    QTest::newRow("a dangling link came at a file replaced")
        << QStringList{"a.jpg", "b.jpg", "out/b.jpg"} << QStringList{"out/b.jpg -> nowhere/b.jpg"}
        << QStringList{"out/a.jpg", "out/b (2).jpg"};
    QTest::newRow("a folder came at a free name") << QStringList{"a.jpg", "b.jpg", "out/b.jpg"}
                                                  << QStringList{"out/a.jpg/"}
                                                  << QStringList{"out/a (2).jpg", "out/b.jpg"};
}

void TestSaveAllPlan::targetNow()
{
    QFETCH(QStringList, layout);
    QFETCH(QStringList, since);
    QFETCH(QStringList, targets);
    QTemporaryDir root;
    Layout files(root.path());
    for (const QString &line : qAsConst(layout))
        files.put(line);
    // The plan is made before the since lines change the folder.
    SaveAllPlan plan({files.path("a.jpg"), files.path("b.jpg")}, files.path("out"));
    for (const QString &line : qAsConst(since)) {
        // The name before " -> " is removed first, so that a link can be made where a file stood.
        // For "out/a.jpg/" there is nothing to remove, and the result is ignored.
        QFile::remove(files.path(line.section(" -> ", 0, 0)));
        files.put(line);
    }

    QStringList found;
    for (const SaveAllPlan::Entry &entry : plan.entries())
        found.append(files.name(plan.targetNow(entry)));
    QCOMPARE(found, targets);
}

void TestSaveAllPlan::planningIsLinear_data()
{
    QTest::addColumn<QStringList>("names");    // of the entries, in turn
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("numberedThere");    // "IMG_0001 (2).jpg"... in the folder already

    const QStringList one{"IMG_0001.jpg"};
    QTest::newRow("300 entries of one name") << one << 300 << 0;
    QTest::newRow("300 entries of one name, 100 numbered names there") << one << 300 << 100;
    QTest::newRow("300 entries of two names in turn") << QStringList{"IMG_0001.jpg", "IMG_0002.jpg"} << 300 << 0;
}

// Each name is looked at once, however many entries share it: a plan that
// went through the numbered names again for every entry took seconds.
void TestSaveAllPlan::planningIsLinear()
{
    QFETCH(QStringList, names);
    QFETCH(int, entries);
    QFETCH(int, numberedThere);

    QTemporaryDir root;
    const QString out = root.filePath("out");
    QVERIFY(QDir().mkpath(out));
    // Writes numbers 2 to numberedThere + 1, e.g. 100 gives "(2)" to "(101)".
    for (int n = 2; n <= numberedThere + 1; ++n)
        writeFile(out + QStringLiteral("/IMG_0001 (%1).jpg").arg(n), "there before");
    QStringList paths;
    for (int n = 0; n < entries; ++n) {
        // Each entry sits in its own folder n, so paths differ while names repeat, taken in turn
        // by n % names.size().
        paths.append(root.filePath(QStringLiteral("%1/%2").arg(n).arg(names.at(n % names.size()))));
        // Content n makes every source distinct, so no entry is "there".
        writeFile(paths.last(), QByteArray::number(n));
    }

    SaveAllPlan plan(paths, out);

    // Bound: each entry and each numbered name already there is tried at most once, e.g. 300 + 100
    // = 400.
    QVERIFY2(plan.namesTried() <= entries + numberedThere,
             qPrintable(QString::number(plan.namesTried())));
    QSet<QString> targets;
    for (const SaveAllPlan::Entry &entry : plan.entries()) {
        QCOMPARE(entry.step, SaveAllPlan::Step::Copy);
        targets.insert(entry.target);
    }
    // Every entry got a target of its own.
    QCOMPARE(targets.size(), entries);
    // One name, 300 entries, 100 there: the first entry takes IMG_0001.jpg and the other 299 take
    // "(102)" to "(400)", so last is 300 / 1 + 100 = 400. Two names give 150 each, so last is 150.
    const int last = entries / names.size() + numberedThere;
    QVERIFY(targets.contains(out + QStringLiteral("/IMG_0001 (%1).jpg").arg(last)));
}

// Runs with a QCoreApplication; these tests need no GUI.
QTEST_GUILESS_MAIN(TestSaveAllPlan)
#include "tst_saveallplan.moc"
