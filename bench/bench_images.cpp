// Cost of storing a new picture while many are stored: the duplicate test over the working folder, with
// plain and zipped copies, from a cold start (nothing remembered) and in steady state.
#include "capture/ImageItems.h"
#include "capture/ItemIcons.h"
#include "core/SharedState.h"
#include "core/files/FileHelpers.h"
#include "core/settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Each seed gives a picture of its own: the hue follows seed % 360, a black square moves with the
// seed, and a small square takes a colour from the seed times a constant; seed 1 has hue 1 and its
// black square at (1, 0).
QImage picture(int seed)
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed % 360, 180, 200));
    QPainter p(&image);
    p.fillRect(seed % 300, (seed / 300) % 180, 20, 20, Qt::black);
    p.fillRect((seed * 7) % 300, (seed * 13) % 180, 9, 9, QColor::fromRgb(QRgb(0xff000000u | quint32(seed * 2654435761u))));
    return image;
}

// A working folder with `count` stored pictures (plain or zipped) and their items.
struct Store
{
    QTemporaryDir dir;
    SharedState state;
    // Writes pictures image1.jpg to image<count>.jpg as JPEG, zips each one when asked, and gives
    // each an item and a thumbnail.
    Store(int count, bool zipped)
    {
        state.folders = Folders::forProgramFolder(dir.path());
        for (const QString &f : {state.folders.working, state.folders.settings, state.folders.temp})
            QDir().mkpath(f);
        Write(state.store(), Keys::ZipFolder, zipped);
        ResetItemIcons(state);
        ItemTable &t = state.items;
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("image%1.jpg").arg(i);
            QFile f(state.folders.working + name);
            f.open(QIODevice::WriteOnly);
            f.write(EncodeJpeg(picture(i)));
            f.close();
            if (zipped)
                ZipItemFile(state.folders.working + name, state.folders.working);
            ItemRecord newItem;
            newItem.values[fCaption] = name;
            newItem.values[fTheContent] = name;
            // The icon list's size before the append is the index the thumbnail is about to take,
            // so the first item gets 0 and each item points at its own thumbnail.
            newItem.values[fContentType] = int(state.itemIcons.size());
            t.appendItem(std::move(newItem));
            state.itemIcons.append(MakeThumbnail(picture(i)));
        }
        state.itemIcons.entryCount = int(state.itemIcons.size());
    }
};

void DuplicateTest(benchmark::State &s, bool zipped, bool cold, bool duplicate)
{
    Store store(int(s.range(0)), zipped);
    // A duplicate uses the seed of a stored picture (500 of 1,000); otherwise seed 100000, which
    // no stored picture has.
    const QByteArray jpeg = EncodeJpeg(picture(duplicate ? int(s.range(0)) / 2 : 100000));
    // One untimed test after forgetting the digests warms the file system cache, so cold and
    // steady runs start alike; cold runs then forget the digests before each timed test, steady
    // runs keep them.
    ForgetStoredImageDigests();
    IsDuplicateImage(store.state, jpeg); // warm the file system cache alike for both cases
    for (auto _ : s) {
        if (cold) {
            s.PauseTiming();
            ForgetStoredImageDigests();
            s.ResumeTiming();
        }
        benchmark::DoNotOptimize(IsDuplicateImage(store.state, jpeg));
    }
}

void StoreNewPicture(benchmark::State &s, bool zipped)
{
    Store store(int(s.range(0)), zipped);
    // Seeds from 200000 differ from the stored ones; each iteration adds a picture, so the store
    // grows by one per pass.
    int seed = 200000;
    for (auto _ : s)
        StoreImage(store.state, picture(seed++));
}
}

// The captured arguments are zipped, cold and duplicate, in that order.
BENCHMARK_CAPTURE(DuplicateTest, plain_new_steady, false, false, false)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DuplicateTest, plain_new_cold, false, true, false)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DuplicateTest, plain_equal_steady, false, false, true)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DuplicateTest, zipped_new_steady, true, false, false)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DuplicateTest, zipped_new_cold, true, true, false)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DuplicateTest, zipped_equal_steady, true, false, true)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StoreNewPicture, plain, false)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(StoreNewPicture, zipped, true)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(20);
