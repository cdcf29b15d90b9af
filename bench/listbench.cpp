// Loading the thumbnail lists at start: once with every thumbnail already in
// the data folder, once with every thumbnail to be made from its photo.
// Adding a photo to a long list, which writes the whole list file. And
// making a thumbnail as the lists do, decoded at about its size, against
// decoding the whole photo and then scaling it. And planning a Save All of
// many photos of one name.

#include "globalsettings.h"
#include "photorecord.h"
#include "photoview.h"
#include "picturereader.h"
#include "saveallplan.h"
#include "thumbnail.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QByteArray jpegOf(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), (x ^ y) & 0xFF);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 95);
    return jpeg;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Photos in a folder of their own and the list file naming them.
class ListFixture
{
public:
    ListFixture(int entries, QSize photoSize, bool withThumbnails)
    {
        QDir(dataFolder()).removeRecursively();
        QDir().mkpath(dataFolder());
        const QByteArray photo = jpegOf(photoSize);
        const QByteArray thumbnail = jpegOf(QSize(144, photoSize.height() * 144 / photoSize.width()));

        QFile list(dataFolder() + QStringLiteral("/PhotolistView.db"));
        list.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QDataStream out(&list);
        out << qint32(entries);
        for (int n = 0; n < entries; ++n) {
            const QString name = QStringLiteral("2612160%1.jpg").arg(n, 8, 10, QLatin1Char('0'));
            const QString path = photos.path() + QLatin1Char('/') + name;
            writeFile(path, photo);
            if (withThumbnails)
                writeThumbnail(path, thumbnail);
            paths.append(path);
            out << PhotoRecord(path);
        }
    }

    void removeThumbnails() const
    {
        for (const QString &path : paths)
            Thumbnail(path).remove();
    }

    const QStringList &photoPaths() const { return paths; }

private:
    // As the list leaves it: bearing its photo's time, so it is used again.
    static void writeThumbnail(const QString &photo, const QByteArray &bytes)
    {
        QFile file(Thumbnail(photo).path());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
            file.setFileTime(QFileInfo(photo).lastModified(), QFileDevice::FileModificationTime);
    }

    QTemporaryDir photos;
    QStringList paths;
};

void loadList(benchmark::State &state, bool withThumbnails, QSize photoSize)
{
    const int entries = int(state.range(0));
    const ListFixture fixture(entries, photoSize, withThumbnails);
    for (auto _ : state) {
        state.PauseTiming();
        if (!withThumbnails)
            fixture.removeThumbnails();
        auto view = std::make_unique<PhotoView>();
        view->setObjectName(QStringLiteral("PhotolistView"));
        state.ResumeTiming();

        view->loadList();

        state.PauseTiming();
        if (view->records.size() != entries)
            state.SkipWithError("not every entry was listed");
        view.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_LoadListWithThumbnails(benchmark::State &state)
{
    loadList(state, true, QSize(640, 480));
}

void BM_LoadListMakingThumbnails(benchmark::State &state)
{
    loadList(state, false, QSize(1280, 1024));
}

// One more photo on a long list, its thumbnail already made: what remains is
// the row and the list file written whole, every entry's file looked up.
void BM_AddToLongList(benchmark::State &state)
{
    const int entries = int(state.range(0));
    const ListFixture fixture(entries, QSize(640, 480), true);
    PhotoView view;
    view.setObjectName(QStringLiteral("PhotolistView"));
    view.loadList();
    const QString added = fixture.photoPaths().first();
    for (auto _ : state)
        view.addFile(added);
    if (view.records.size() != entries + int(state.iterations()))
        state.SkipWithError("not every entry was listed");
    state.counters["list_kB"] = double(QFileInfo(dataFolder() + QStringLiteral("/PhotolistView.db")).size()) / 1024;
}

// Both ways of reading a thumbnail on the same photo in one run, so that
// "speedup" (how many times faster the lists' way is) holds on any machine.
// Writing the thumbnail is left out: it is the same for both and costs what
// the disk makes it cost. The time reported is the lists' way.
void BM_ThumbnailSpeedup(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int thumbnailWidth = 144;
    constexpr int photos = 50;
    const QTemporaryDir folder;
    const QString photo = folder.path() + QStringLiteral("/photo.jpg");
    writeFile(photo, jpegOf(QSize(int(state.range(0)), int(state.range(1)))));

    Clock::duration whole{};
    Clock::duration scaled{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int n = 0; n < photos; ++n) {
            QImage thumbnail = PictureReader(photo).read().scaledToWidth(thumbnailWidth, Qt::FastTransformation);
            benchmark::DoNotOptimize(thumbnail);
        }
        const Clock::time_point wholeDone = Clock::now();
        for (int n = 0; n < photos; ++n) {
            QImage thumbnail = PictureReader(photo).readScaledToWidth(thumbnailWidth);
            benchmark::DoNotOptimize(thumbnail);
        }
        const Clock::time_point scaledDone = Clock::now();

        whole += wholeDone - start;
        scaled += scaledDone - wholeDone;
        state.SetIterationTime(std::chrono::duration<double>(scaledDone - wholeDone).count());
    }
    const double thumbnails = double(state.iterations()) * photos;
    const auto milliseconds = [thumbnails](Clock::duration time) {
        return std::chrono::duration<double, std::milli>(time).count() / thumbnails;
    };
    state.counters["whole_ms"] = milliseconds(whole);
    state.counters["scaled_ms"] = milliseconds(scaled);
    state.counters["speedup"] = milliseconds(whole) / milliseconds(scaled);
}

// Saving a list whose photos share one name (from as many cameras or
// cards) into one folder: each goes under a number of its own.
void BM_PlanSaveAllOfOneName(benchmark::State &state)
{
    const QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/out");
    QDir().mkpath(folder);
    QStringList entries;
    for (int n = 0; n < state.range(0); ++n) {
        const QString card = root.path() + QStringLiteral("/%1").arg(n);
        QDir().mkpath(card);
        entries.append(card + QStringLiteral("/IMG_0001.jpg"));
        writeFile(entries.last(), QByteArray::number(n));
    }
    for (auto _ : state) {
        const SaveAllPlan plan(entries, folder);
        benchmark::DoNotOptimize(plan.entries().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_LoadListWithThumbnails)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoadListMakingThumbnails)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_AddToLongList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_ThumbnailSpeedup)->Args({1280, 1024})->Args({2592, 1944})->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(5);
BENCHMARK(BM_PlanSaveAllOfOneName)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    // Never the user's own data folder or screen.
    QTemporaryDir home;
    for (const char *variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toLocal8Bit() + '/' + variable);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    setApplicationNames();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
