/*
 * Builds list files byte by byte in QDataStream's big-endian layout, so tests can give the list
 * reader exact, cut, oversized and random content. Small encoders build on each other: a 32-bit
 * word, a string made from it, and a record of a path and a caption. addListFileRows puts them
 * together into a data table that pairs each content with the paths reading it should list.
 */
#ifndef LISTBYTES_H
#define LISTBYTES_H

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QtTest>

// A list file's bytes, spelt out as QDataStream writes them (big-endian),
// so that a test sees the stored format and can damage it on purpose.
inline QByteArray be32(quint32 value)
{
    QByteArray bytes;
    // Most significant byte first: 2 becomes 00 00 00 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

inline QByteArray encoded(const QString &text)
{
    // A null QString is written with length 0xFFFFFFFF, while an empty one has length 0; the
    // null-path row uses both.
    if (text.isNull())
        return be32(0xFFFFFFFFu);
    // The length counts bytes, two per UTF-16 unit: "ab" becomes length 4, then 00 61 00 62.
    QByteArray bytes = be32(quint32(text.size() * 2));
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

inline QByteArray record(const QString &path, const QString &caption = QString())
{
    return encoded(path) + encoded(caption);
}

// The rows of a table over list files, whole and damaged, and the paths
// that reading each lists: photo0 and photo2 exist, folder/gone.jpg does
// not. Columns "content" (QByteArray) and "listed" (QStringList).
inline void addListFileRows(const QString &photo0, const QString &photo2, const QString &folder)
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("listed");

    const QByteArray two = record(photo0) + record(photo2);
    const QStringList both{photo0, photo2};
    const QStringList first{photo0};

    QTest::newRow("count matches") << be32(2) + two << both;
    // The leading count is not trusted: with 0 or 1000, both of the records that follow are still
    // listed.
    QTest::newRow("count 0 with records") << be32(0) + two << both;
    QTest::newRow("count larger") << be32(1000) + two << both;
    QTest::newRow("missing file dropped")
        << be32(3) + record(photo0) + record(folder + "/gone.jpg") + record(photo2) << both;
    QTest::newRow("null path dropped") << be32(3) + record(QString()) + record(QString("")) + two << both;
    QTest::newRow("no file") << QByteArray() << QStringList();
    QTest::newRow("count cut short") << QByteArray("\x00\x00", 2) << QStringList();
    QTest::newRow("count only") << be32(5) << QStringList();
    // A record cut anywhere ends the reading, and only the whole records before it are listed.
    QTest::newRow("cut in length") << be32(2) + record(photo0) + QByteArray("\x00\x00", 2) << first;
    QTest::newRow("cut in path") << be32(2) + record(photo0) + record(photo2).left(20) << first;
    QTest::newRow("cut in caption")
        << be32(2) + record(photo0) + encoded(photo2) + be32(8) + QByteArray("\x00x", 2) << first;
    QTest::newRow("caption missing") << be32(2) + record(photo0) + encoded(photo2) << first;
    QTest::newRow("length past end") << be32(2) + record(photo0) + be32(400) + QByteArray(40, 'x') << first;
    // Lengths near 2 GB or 4 GB with only a few bytes behind them must end the reading after the
    // first record.
    QTest::newRow("length of 2 GB") << be32(2) + record(photo0) + be32(0x7FFFFFFEu) + QByteArray(40, 'x')
                                    << first;
    QTest::newRow("caption of 4 GB")
        << be32(2) + record(photo0) + encoded(photo2) + be32(0xFFFFFFFCu) + QByteArray(8, 'y') << first;
    // An odd byte length cannot hold UTF-16 units, so reading stops there, and the two good
    // records after it are not listed.
    QTest::newRow("odd length") << be32(2) + record(photo0) + be32(7) + QByteArray(64, 'z') + two << first;

    QByteArray garbage(4096, '\0');
    // Seeded, so the garbage is the same on every run.
    QRandomGenerator random(4711);
    for (char &c : garbage)
        c = char(random.bounded(256));
    QTest::newRow("garbage") << garbage << QStringList();
    QTest::newRow("garbage after records") << be32(2) + two + garbage << both;
}

#endif
