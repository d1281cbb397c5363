/*
 * Builds a shared state for tests over a temporary program folder and offers helpers that write
 * files, list stored captions and append bare records.
 */
#include "TestState.h"

#include "core/DateTime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The clock starts at a fixed moment; state.now returns whatever clock holds, so a test moves time
// by assigning clock.
TestState::TestState() : clock(QDate(2026, 12, 13), QTime(10, 15, 0))
{
    state.folders = Folders::forProgramFolder(m_dir.path());
    for (const QString &f : {state.folders.working, state.folders.settings, state.folders.temp,
                             state.folders.versions, state.folders.unzip})
        QDir().mkpath(f);
    // The state keeps pointers to members of this object, so it must not outlive it.
    state.prompts = &prompts;
    state.sourceInfo = &source;
    state.now = [this] { return clock; };
}

QString TestState::writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(path));
    return path;
}

QStringList TestState::storedCaptions() const
{
    QStringList out;
    for (int i = 0; i < state.items.storedCount(); ++i)
        out << state.items.storedRecord(i).values.text(fCaption);
    return out;
}

void TestState::addRecord(const QString &caption, int kind, const QDateTime &lastUsed, bool isProtected,
                          const QString &content)
{
    ItemRecord item;
    item.values[fCaption] = caption;
    // An empty content falls back to the caption.
    item.values[fTheContent] = content.isEmpty() ? caption : content;
    item.values[fContentType] = kind;
    item.values[fLastUsed] = DayTime::fromDateTime(lastUsed);
    item.values[fProtected] = isProtected;
    item.values[fFavorite] = false;
    item.values[fTimesUsed] = qint64(0);
    table().appendItem(std::move(item));
}
