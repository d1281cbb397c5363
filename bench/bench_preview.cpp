// Preview rebuilds: building what an item shows and showing it in the pane (offscreen).
#include "core/files/Folders.h"
#include "core/repository/ItemKinds.h"
#include "core/SharedState.h"
#include "preview/PreviewController.h"
#include "preview/view/PreviewPane.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// Members are built in declaration order, so the folder and state exist before the pane that takes
// the state and the controller that takes both.
struct Fixture
{
    QTemporaryDir dir;
    SharedState state;
    PreviewPane pane{state};
    PreviewController controller{state, pane};

    Fixture()
    {
        // The working, settings and temporary folders are made before any preview is built.
        state.folders = Folders::forProgramFolder(dir.path());
        for (const QString &f : {state.folders.working, state.folders.settings, state.folders.temp})
            QDir().mkpath(f);
        pane.resize(800, 300);
        pane.show();
    }
};

ItemRecord textItem(const QString &caption, const QString &content)
{
    ItemRecord r;
    r.values[fCaption] = caption;
    r.values[fTheContent] = content;
    r.values[fContentType] = ContentKind::Text;
    return r;
}

// Appends numbered lines of about 70 characters until the text reaches 1,048,576 characters, some
// fifteen thousand lines.
QString megabyteOfText()
{
    QString text;
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog, line %1 of the text.\r\n");
    for (int i = 0; text.size() < 1024 * 1024; ++i)
        text += line.arg(i);
    return text;
}

void BM_RebuildMegabyteText(benchmark::State &s)
{
    Fixture f;
    const ItemRecord item = textItem(QStringLiteral("The quick"), megabyteOfText());
    for (auto _ : s) {
        // The same item is shown at row 0 on every pass; processing events lets the pane finish
        // the work each rebuild queues.
        f.controller.RefreshPreview(0, &item);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RebuildMegabyteText)->Unit(benchmark::kMillisecond);

void BM_RebuildFolderOf10000Files(benchmark::State &s)
{
    Fixture f;
    const QString folder = f.state.folders.working + QStringLiteral("Many");
    // 100 subfolders with 100 empty files each give the 10,000 files.
    for (int d = 0; d < 100; ++d) {
        const QString sub = folder + QStringLiteral("/sub%1/").arg(d);
        QDir().mkpath(sub);
        for (int i = 0; i < 100; ++i)
            QFile(sub + QStringLiteral("file%1.txt").arg(i)).open(QIODevice::WriteOnly);
    }
    ItemRecord item = textItem(QStringLiteral("Many"), QStringLiteral("Many"));
    item.values[fContentType] = ContentKind::Folder;
    for (auto _ : s) {
        f.controller.RefreshPreview(0, &item);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RebuildFolderOf10000Files)->Unit(benchmark::kMillisecond);

// Moving the focus between two ordinary text items.
void BM_SwitchBetweenTwoTextItems(benchmark::State &s)
{
    Fixture f;
    const ItemRecord a = textItem(QStringLiteral("first"), QStringLiteral("first\r\nof two lines\r\n"));
    const ItemRecord b = textItem(QStringLiteral("second"), QStringLiteral("second\r\nof two lines\r\n"));
    int row = 0;
    for (auto _ : s) {
        // The row alternates 1, 0, 1 and so on, showing b at row 1 and a at row 0, so every pass
        // changes the shown item.
        row ^= 1;
        f.controller.ShowItemPreview(row, row ? &b : &a);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SwitchBetweenTwoTextItems)->Unit(benchmark::kMicrosecond);
}
