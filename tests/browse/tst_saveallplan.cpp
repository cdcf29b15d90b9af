#include "saveallplan.h"
#include "testfiles.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

class TestSaveAllPlan : public QObject
{
    Q_OBJECT

private slots:
    void planningIsLinear_data();
    void planningIsLinear();
};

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
    for (int n = 2; n <= numberedThere + 1; ++n)
        writeFile(out + QStringLiteral("/IMG_0001 (%1).jpg").arg(n), "there before");
    QStringList paths;
    for (int n = 0; n < entries; ++n) {
        paths.append(root.filePath(QStringLiteral("%1/%2").arg(n).arg(names.at(n % names.size()))));
        writeFile(paths.last(), QByteArray::number(n));
    }

    SaveAllPlan plan(paths, out);

    QVERIFY2(plan.namesTried() <= entries + numberedThere,
             qPrintable(QString::number(plan.namesTried())));
    QSet<QString> targets;
    for (const SaveAllPlan::Entry &entry : plan.entries()) {
        QCOMPARE(entry.step, SaveAllPlan::Step::Copy);
        targets.insert(entry.target);
    }
    QCOMPARE(targets.size(), entries);
    const int last = entries / names.size() + numberedThere;
    QVERIFY(targets.contains(out + QStringLiteral("/IMG_0001 (%1).jpg").arg(last)));
}

QTEST_GUILESS_MAIN(TestSaveAllPlan)
#include "tst_saveallplan.moc"
