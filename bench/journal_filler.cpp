// Leaves a journal of N changes beside the repository of a program folder, as a program killed after N
// captures would: half new items, half uses of the last one. For measuring a start with a long journal.
//   journal_filler <program folder> <changes>
#include "core/SharedState.h"
#include "core/repository/Repository.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: journal_filler <program folder> <changes>\n");
        return 2;
    }
    SharedState state;
    state.folders = Folders::forProgramFolder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/'));
    LoadRepository(state);
    AttachRepositoryHooks(state);
    state.repositoryStore.setMinimumCompactionSize(qint64(1) << 40);
    ItemTable &t = state.items;
    const int changes = std::atoi(argv[2]);
    int newest = -1;
    for (int i = 0; i < changes; ++i) {
        if (i % 2 == 0) {
            const QString content = QStringLiteral("journal %1 ").arg(i) + QString(200, QLatin1Char('j'));
            ItemRecord item;
            item.values[fCaption] = content.left(40);
            item.values[fTheContent] = content;
            item.values[fLastUsed] = 46000.0 + i / 100000.0;
            item.values[fContentType] = 0;
            item.values[fTimesUsed] = qint64(0);
            newest = t.appendItem(std::move(item));
        } else {
            t.updateItem(newest, {{fTimesUsed, qint64(i)}});
        }
    }
    std::printf("%d changes, journal of %lld bytes\n", changes, static_cast<long long>(state.repositoryStore.journalSize()));
    return 0; // no compaction: the journal stays as it is
}
