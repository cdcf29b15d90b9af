// Writes the window's icon, the logo compiled into the program, at the sizes
// of the desktop's icon theme, so that the menus show the program by it:
//   themeicons <folder> <icon name> <size>...
// gives <folder>/<size>x<size>/apps/<icon name>.png for each size.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTextStream>

namespace {

// The theme's icons are square: the logo keeps its proportions, centred on
// a transparent square.
QImage squareIcon(const QImage &logo, int side)
{
    const QImage scaled = logo.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        err << "usage: themeicons <folder> <icon name> <size>...\n";
        return 2;
    }
    const QImage logo =
        QImage(QStringLiteral(":/new/res/Zorvik logo.png")).convertToFormat(QImage::Format_ARGB32);
    if (logo.isNull()) {
        err << "themeicons: the logo is not compiled in\n";
        return 1;
    }
    for (const QString &size : args.mid(3)) {
        const int side = size.toInt();
        const QString folder = args.at(1) + QStringLiteral("/%1x%1/apps").arg(side);
        const QString path = folder + QLatin1Char('/') + args.at(2) + QStringLiteral(".png");
        if (side <= 0 || !QDir().mkpath(folder) || !squareIcon(logo, side).save(path)) {
            err << "themeicons: cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
