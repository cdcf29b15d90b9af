/*
 * Checks that each image built into the program's resources loads as a pixmap of its expected
 * pixel size and also as a non-null icon. It also checks that loading a path that is not there
 * gives a null picture and logs no message. picture_data turns one table of paths and sizes into
 * test rows, and picture checks each row. missingPathIsNullAndSilent installs a counting message
 * handler only for the two failed loads.
 */
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QtTest>

namespace {

// Set to zero at the start of missingPathIsNullAndSilent and raised by countMessage only while
// that handler is installed.
int messageCount = 0;

void countMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
    ++messageCount;
}

}

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
    void missingPathIsNullAndSilent();
};

void TestResources::picture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    // icon and pen are both 128x128; the separate names only group the rows by kind.
    const QSize icon(128, 128);
    const QSize small(32, 32);
    const QSize tool(24, 24);
    const QSize pen(128, 128);
    const struct {
        const char *path;
        QSize size;
    } table[] = {
        {":/new/res/32/camera.png", icon},
        {":/new/res/32/video-camera.png", small},
        {":/new/res/32/video-camera1.png", small},
        {":/new/res/32/time.png", icon},
        {":/new/res/32/fullscreen.png", small},
        {":/new/res/Zorvik logo.png", QSize(2598, 2218)},
        {":/new/res/32/save.png", icon},
        {":/new/res/32/file_copy.png", icon},
        {":/new/res/32/restore.png", icon},
        {":/new/res/32/back.png", icon},
        {":/new/res/32/forward.png", icon},
        {":/new/res/32/undo.png", icon},
        {":/new/res/32/redo.png", icon},
        {":/new/res/32/pencil.png", icon},
        {":/new/res/32/kruler.png", icon},
        {":/new/res/32/kruler2.png", icon},
        {":/images/text.png", QSize(64, 64)},
        {":/images/linepointer.png", QSize(27, 27)},
        {":/images/arrow.png", tool},
        {":/images/curve.png", tool},
        {":/images/rect.png", QSize(27, 27)},
        {":/images/ruler.png", tool},
        {":/images/lines.png", tool},
        {":/images/halfcircle.png", tool},
        {":/images/circle.png", tool},
        {":/images/angle.png", tool},
        {":/images/text_size.png", QSize(24, 23)},
        {":/images/solid_style_pen.png", pen},
        {":/images/dash_style_pen.png", pen},
        {":/images/dot_style_pen.png", pen},
        {":/images/dash_dot_style_pen.png", pen},
        {":/images/dash_dot_dot_style_pen.png", pen},
    };
    // Each row is named by its resource path, so a failing row names its file.
    for (const auto &row : table)
        QTest::newRow(row.path) << QString::fromUtf8(row.path) << row.size;
}

void TestResources::picture()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    const QPixmap pixmap(path);
    QVERIFY(!pixmap.isNull());
    QCOMPARE(pixmap.size(), size);
    // A valid pixmap alone is not enough: the same path must also give a non-null QIcon.
    QVERIFY(!QIcon(path).isNull());
}

void TestResources::missingPathIsNullAndSilent()
{
    messageCount = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countMessage);
    const QPixmap pixmap(QStringLiteral(":/new/res/32/no-such-icon.png"));
    const QIcon icon(QStringLiteral(":/images/no-such-icon.png"));
    // Asking for a pixmap makes the icon try to read its file while the counting handler is still
    // installed.
    const bool iconNull = icon.pixmap(QSize(16, 16)).isNull();
    // The earlier handler is put back before the checks, so the count covers only the two failed
    // loads.
    qInstallMessageHandler(previous);

    QVERIFY(pixmap.isNull());
    QVERIFY(iconNull);
    QCOMPARE(messageCount, 0);
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
