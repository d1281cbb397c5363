/*
 * Checks and repairs the data folders in four passes run in order. Items with a blank caption or a
 * missing stored copy are deleted. Entries of the working folder that no item claims are set
 * aside, as are version files that do not belong to a current copy. Unused own icons are removed,
 * and item kinds are renumbered to match. Check keeps the log, the problem count and the cancel
 * state in result, and a cancelled pass ends the chain. SetAside moves entries to the desktop
 * trash or to a dated "Orphans" folder in the settings folder. CheckData runs it all inside one
 * bulkChange of the item table and turns an IoError into result.error.
 */
#include "datafolders/DataCheck.h"

#include "datafolders/StepProgress.h"

#include "capture/ItemIcons.h"
#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/files/FolderHandle.h"
#include "core/repository/ItemKinds.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "core/storedcopies/StoredCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {
const QString kSettingsFolderName = QStringLiteral("HoardlySettings");

// Texts translated once per check, not once per line.
struct Words
{
    explicit Words(const SharedState &state)
        : checking(Translate(state, QStringLiteral("Checking")) + QLatin1Char(' ')),
          ok(Translate(state, QStringLiteral("OK"))),
          deleted(Translate(state, QStringLiteral("Deleted"))),
          trashed(Translate(state, QStringLiteral("Moved to the trash"))),
          movedTo(Translate(state, QStringLiteral("Moved to"))),
          notMoved(Translate(state, QStringLiteral("Could not be moved"))),
          hidden(Translate(state, QStringLiteral("Left alone (hidden)"))),
          notVersion(Translate(state, QStringLiteral("not a version file"))),
          checkingImage(Translate(state, QStringLiteral("Checking image")) + QStringLiteral(": ")),
          of(Translate(state, QStringLiteral("of")))
    {
    }
    QString checking, ok, deleted, trashed, movedTo, notMoved, hidden, notVersion, checkingImage, of;
};

// One log line per text: control characters in a caption would break the log's lines.
QString shown(const QString &text)
{
    QString out = text;
    // Replaced in place through the reference, so the text keeps its length.
    for (QChar &c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return out;
}

// Where the check puts what it takes away: the desktop's trash, else "Orphans <date>" in the settings folder.
class SetAside
{
public:
    SetAside(SharedState &state, const Words &words, bool useTrash) : m_state(state), m_words(words), m_useTrash(useTrash) {}

    // Moves folder + name away; returns the log text saying where. Throws IoError.
    QString put(const FolderHandle &folder, const QString &name, const QString &group)
    {
        const QString path = folder.path() + name;
        QString inTrash;
        // A relative path in inTrash marks the stray-trash case. That entry is taken back and then
        // goes to Orphans like any other.
        if (m_useTrash && QFile::moveToTrash(path, &inTrash)) {
            if (QDir::isAbsolutePath(inTrash))
                return m_words.trashed + QStringLiteral(" (") + inTrash + QLatin1Char(')');
            takeBackFromStrayTrash(path, inTrash);
        }
        // The Orphans folder is made for the first entry set aside and reused for the rest of the
        // check, so one check fills one dated folder.
        if (!m_orphans.isOpen()) {
            const QString stamp = m_state.now().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
            m_orphans = FolderHandle::create(m_state.folders.settings + QStringLiteral("Orphans ") + stamp);
        }
        // An empty group puts the entry straight into Orphans; checkVersions passes "Versions" to
        // keep old versions apart.
        const FolderHandle into = group.isEmpty() ? m_orphans.duplicate() : m_orphans.subfolder(group, true);
        const QByteArray from = QFile::encodeName(name);
        // RENAME_NOREPLACE makes renameat2 fail with EEXIST rather than overwrite, and a taken
        // name is tried again as "name (2)", "name (3)" and so on. Any other error throws with the
        // system's message, as does EEXIST once n passes 1000.
        for (int n = 1;; ++n) {
            const QString target = n == 1 ? name : name + QStringLiteral(" (%1)").arg(n);
            const QByteArray to = QFile::encodeName(target);
            if (::renameat2(folder.fd(), from.constData(), into.fd(), to.constData(), RENAME_NOREPLACE) == 0)
                return m_words.movedTo + QLatin1Char(' ') + into.path();
            if (errno != EEXIST || n > 1000)
                throw IoError(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }

private:
    // Where no trash folder can be made, Qt 6.4 moves the file into "files" below the current folder and
    // calls that the trash: the file comes back, and the folders it made there go when empty.
    static void takeBackFromStrayTrash(const QString &path, const QString &inTrash)
    {
        const QDir current = QDir::current();
        const QString stray = current.absoluteFilePath(inTrash);
        // The entry is renamed back to where it was. If that fails it stays in the stray place,
        // and the error names that place.
        if (::rename(QFile::encodeName(stray).constData(), QFile::encodeName(path).constData()) != 0)
            throw IoError(QStringLiteral("Hoardly could not make a trash folder and left it in \"%1\"").arg(stray));
        // The ".trashinfo" record and the "files" and "info" folders are removed. rmdir removes
        // only empty folders, so anything else in the current folder stays.
        QFile::remove(current.absoluteFilePath(QStringLiteral("info/") + QFileInfo(inTrash).fileName() + QStringLiteral(".trashinfo")));
        current.rmdir(QStringLiteral("files"));
        current.rmdir(QStringLiteral("info"));
    }

    SharedState &m_state;
    const Words &m_words;
    bool m_useTrash;
    FolderHandle m_orphans;
};

class Check
{
public:
    // m_aside keeps a reference to m_words, which works because m_words is declared and so built
    // before it. The Zip setting is read once, here.
    Check(SharedState &state, int progressEvery, bool useTrash)
        : m_state(state), m_words(state), m_aside(state, m_words, useTrash), m_every(progressEvery),
          m_zipOn(Read(state.store(), Keys::ZipFolder))
    {
    }

    void run()
    {
        // Short-circuit order: a cancelled pass skips the passes after it, and icons are checked
        // only when all three passes finished.
        if (checkItems() && checkOrphans() && checkVersions())
            checkIcons();
    }

    DataCheckResult result;

private:
    // A false step means Cancel. The progress text at that point is kept in the result, for the
    // caller to show.
    bool cancelled(StepProgress &progress, qsizetype done)
    {
        if (progress.step(done))
            return false;
        result.cancelled = true;
        result.progress = progress.text(done);
        return true;
    }

    void line(const QString &what, const QString &outcome) { result.log << m_words.checking + shown(what) + QStringLiteral(": ") + outcome; }

    void setAside(const FolderHandle &folder, const QString &name, const QString &group)
    {
        try {
            const QString where = m_aside.put(folder, name, group);
            line(folder.path() + name, where);
            // Only entries actually moved count as problems; a failed move is logged but not
            // counted.
            ++result.problems;
        } catch (const IoError &e) {
            line(folder.path() + name, m_words.notMoved + QStringLiteral(": ") + e.message());
        }
    }

    bool checkItems()
    {
        const auto records = m_state.items.snapshot();
        StepProgress progress(*m_state.prompts, Translate(m_state, QStringLiteral("Checking items")), m_words.of,
                              qsizetype(records.size()), m_every);
        QList<int> doomed;
        bool stopped = false;
        for (size_t i = 0; i < records.size(); ++i) {
            if (cancelled(progress, qsizetype(i))) {
                stopped = true;
                break;
            }
            const ItemValues &values = records[i]->values;
            const QString &caption = values.text(fCaption);
            const int kind = int(values.number(fContentType));
            bool keep = true;
            // A caption that is blank after trimming deletes the item. Text-like kinds have no
            // stored copy and are kept. Any other kind is kept only when FindStoredCopy finds its
            // copy.
            if (caption.trimmed().isEmpty())
                keep = false;
            else if (!ContentKind::isTextLike(kind))
                keep = FindStoredCopy(m_state.folders, caption, kind == ContentKind::Folder, m_zipOn).has_value();
            line(caption, keep ? m_words.ok : m_words.deleted);
            if (!keep) {
                doomed << int(values.number(fID));
                ++result.problems;
            }
        }
        // Deletions are gathered and made once after the loop, and are made even after Cancel, so
        // items already found bad are still deleted.
        m_state.items.deleteItems(doomed);
        return !stopped;
    }

    // Whether an entry of the working folder is some item's stored copy, in either form.
    bool claimed(const QString &name) const
    {
        // Names are compared case-folded, so "Photo.JPG" claims the item captioned "photo.jpg". A
        // name ending in one of the zip suffixes claims the caption that is left once the suffix
        // is cut off.
        if (m_captions.contains(name.toCaseFolded()))
            return true;
        for (const QString &suffix : {kFileZipSuffix, kFolderZipSuffix})
            if (name.endsWith(suffix) && m_captions.contains(name.chopped(suffix.size()).toCaseFolded()))
                return true;
        return false;
    }

    bool checkOrphans()
    {
        for (const auto &record : m_state.items.snapshot())
            m_captions.insert(record->values.text(fCaption).toCaseFolded());
        const FolderHandle working = FolderHandle::open(m_state.folders.working);
        const QStringList names = QDir(m_state.folders.working)
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                 QDir::Unsorted);
        StepProgress progress(*m_state.prompts, Translate(m_state, QStringLiteral("Checking the working folder")),
                              m_words.of, names.size(), m_every);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (cancelled(progress, i))
                return false;
            const QString &name = names[i];
            // An entry with kSettingsFolderName is skipped without a log line.
            if (name == kSettingsFolderName)
                continue;
            if (claimed(name))
                line(working.path() + name, m_words.ok);
            else if (name.startsWith(QLatin1Char('.')))
                line(working.path() + name, m_words.hidden);
            else
                setAside(working, name, QString());
        }
        return true;
    }

    bool checkVersions()
    {
        // Without a versions folder there is nothing to check, and the chain goes on to the icons.
        if (!QFileInfo(m_state.folders.versions).isDir())
            return true;
        const FolderHandle versions = FolderHandle::open(m_state.folders.versions);
        const QStringList names =
            QDir(m_state.folders.versions).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        const int keep = Read(m_state.store(), Keys::FileVersionsToKeep);
        StepProgress progress(*m_state.prompts, Translate(m_state, QStringLiteral("Checking old versions")),
                              m_words.of, names.size(), m_every);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (cancelled(progress, i))
                return false;
            const QString &name = names[i];
            // A kept version is named "k;stored name", with k a number that is not negative. With
            // keep = 3, k may be 0 or 1: "1;Report.doc" is current when "Report.doc" is a
            // stored-copy name and a file in the working folder, while "2;Report.doc" is set
            // aside. With keep at 1 or below, every version file is set aside.
            const qsizetype semicolon = name.indexOf(QLatin1Char(';'));
            bool numbered = false;
            const QString number = semicolon > 0 ? name.left(semicolon) : QString();
            const int k = number.toInt(&numbered);
            // toInt accepts a leading "+", which is refused here, so "+1;x" is not numbered. No
            // ";", or one at the start, leaves number empty, so the name is not numbered either.
            numbered = numbered && k >= 0 && !number.startsWith(QLatin1Char('+'));
            const QString stored = name.mid(semicolon + 1);
            const bool current = numbered && keep > 1 && k <= keep - 2 && IsStoredCopyName(stored)
                                 && QFileInfo(m_state.folders.working + stored).isFile();
            if (current)
                line(versions.path() + name, m_words.ok);
            else
                setAside(versions, name, QStringLiteral("Versions"));
        }
        return true;
    }

    void checkIcons()
    {
        ItemIconList &icons = m_state.itemIcons;
        const int count = int(icons.size());
        // uses[kind] counts the items per icon index; kinds outside [0, count) are not counted.
        std::vector<int> uses(size_t(qMax(count, 0)), 0);
        for (const auto &record : m_state.items.snapshot()) {
            const int kind = int(record->values.number(fContentType));
            if (kind >= 0 && kind < count)
                ++uses[size_t(kind)];
        }
        // removedBelow[i]: how many removed icons lie below index i (the shift of every kind above them).
        std::vector<int> removedBelow(size_t(count) + 1, 0);
        ItemIconList kept;
        int removed = 0;
        // Icons below FirstOwnIcon are always kept. From FirstOwnIcon on, an icon is kept only
        // when some item uses it, and the log shows the index it has after the removals so far.
        for (int i = 0; i < count; ++i) {
            removedBelow[size_t(i)] = removed;
            if (i >= ContentKind::FirstOwnIcon) {
                const bool used = uses[size_t(i)] > 0;
                result.log << m_words.checkingImage + QString::number(i - removed) + QStringLiteral(": ")
                                  + (used ? m_words.ok : m_words.deleted);
                if (!used) {
                    ++removed;
                    ++result.problems;
                    continue;
                }
            }
            kept.push_back(icons[i]);
        }
        // The entry for count serves every kind at or beyond the list's end, which qMin below maps
        // to it.
        removedBelow[size_t(count)] = removed;
        if (removed > 0) {
            for (const auto &record : m_state.items.snapshot()) {
                const int kind = int(record->values.number(fContentType));
                if (kind < ContentKind::FirstOwnIcon)
                    continue;
                // With FirstOwnIcon at or below 5, unused icons 5 and 6 and a used icon 7,
                // removedBelow[7] is 2, so an item of kind 7 becomes kind 5.
                const int shift = removedBelow[size_t(qMin(kind, count))];
                if (shift > 0)
                    m_state.items.updateItem(int(record->values.number(fID)), {{fContentType, kind - shift}});
            }
            // The list is replaced only when something was removed, after the kinds have been
            // updated to the new indexes.
            icons = std::move(kept);
        }
        icons.entryCount = 0;
        AddItemIcon(m_state, QString()); // rebuilds the views' entries and saves "Icons.stm"
    }

    SharedState &m_state;
    Words m_words;
    SetAside m_aside;
    int m_every;
    bool m_zipOn;
    QSet<QString> m_captions;
};
} // namespace

DataCheckResult CheckData(SharedState &state, int progressEvery, bool useTrash)
{
    Check check(state, progressEvery, useTrash);
    try {
        // All passes run in one bulkChange. An IoError that leaves a pass, such as a folder that
        // cannot be opened, ends the check, and the result keeps the log and counts made so far
        // plus the error text.
        state.items.bulkChange([&] { check.run(); });
    } catch (const IoError &e) {
        check.result.error = e.message();
    }
    return check.result;
}

QString ProblemsText(const SharedState &state, int problems)
{
    // The number comes before the translated sentence, separated by a blank.
    return QString::number(problems) + QLatin1Char(' ') + Translate(state, QStringLiteral("Problems were found and fixed"));
}

// Every kind above i moves down by one, to follow the removal of icon i; kind i and lower kinds
// are unchanged.
void RenumberContentTypes(SharedState &state, int i)
{
    state.items.bulkChange([&] {
        for (const auto &record : state.items.snapshot()) {
            const int kind = int(record->values.number(fContentType));
            if (kind > i)
                state.items.updateItem(int(record->values.number(fID)), {{fContentType, kind - 1}});
        }
    });
}
