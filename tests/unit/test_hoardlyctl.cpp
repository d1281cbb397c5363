/*
 * Runs the command-line tool in-process through RunHoardlyCtl, with a throwaway program folder,
 * and captures what it writes to its output and error streams as strings. A fixture seeds a
 * repository through SharedState and SaveRepository, and the tests drive export, import, count and
 * settings commands against it. They check exit codes, JSON output, bytes on disk and stored
 * settings. As the assertions show, code 0 is success, 1 is a usage error and 2 is a refused or
 * failed operation. Each test has its own QTemporaryDir, so nothing carries over between tests.
 */
#include "CtlCommands.h"

#include "core/SharedState.h"
#include "core/files/AtomicFile.h"
#include "core/files/Folders.h"
#include "core/repository/Repository.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {
// What one run of the tool returned: its exit code and all text it wrote to its output and error
// streams.
struct CtlResult
{
    int code;
    QString out;
    QString err;
};

class HoardlyCtlTest : public ::testing::Test
{
protected:
    QString program() const { return m_dir.path() + QStringLiteral("/prog/"); }
    // An empty programFolder means the fixture's own prog/ folder. Both streams are flushed before
    // returning because QTextStream buffers, and unflushed text would be missing from out and err.
    CtlResult ctl(const QStringList &args, const QString &programFolder = QString())
    {
        CtlResult r;
        QTextStream out(&r.out), err(&r.err);
        r.code = RunHoardlyCtl(args, programFolder.isEmpty() ? program() : programFolder, out, err);
        out.flush();
        err.flush();
        return r;
    }
    // Every call writes the same in.json, so a returned path holds only the latest input until the
    // next call.
    QString writeJson(const QByteArray &json)
    {
        const QString path = m_dir.path() + QStringLiteral("/in.json");
        WriteFileAtomically(path, json);
        return path;
    }
    // A working folder with a few varied items.
    void seed(const QString &settingsFolder)
    {
        SharedState state;
        // settingsFolder ends in a slash, so appending ".." names its parent;
        // prog/data/HoardlySettings/.. resolves to prog/data, which becomes the working folder.
        state.folders.setWorking(QFileInfo(settingsFolder + QStringLiteral("..")).absoluteFilePath());
        QDir().mkpath(state.folders.settings);
        ItemTable &t = state.items;
        // Each row gives caption, content, last used, protected and times used, and QVariant()
        // leaves a field unset so the export must write null. The export test expects
        // 46369.42708333334 to come out as 2026-12-13T10:15:00, and 1 << 40 checks that counts
        // beyond 32 bits survive.
        const QVariant values[][5] = {
            {QStringLiteral("hello"), QStringLiteral("hello\r\n"), 46369.42708333334, true, qint64(3)},
            {QStringLiteral("caf\u00e9 \"q\""), QStringLiteral("line\r\n\ttab\r\n"), QVariant(), QVariant(), QVariant()},
            {QVariant(), QVariant(), -1.5, false, qint64(1) << 40},
        };
        for (const auto &v : values) {
            ItemRecord newItem;
            newItem.values[fCaption] = v[0];
            newItem.values[fTheContent] = v[1];
            newItem.values[fLastUsed] = v[2];
            newItem.values[fProtected] = v[3];
            newItem.values[fTimesUsed] = v[4];
            newItem.values[fItemSize] = 7 / 1024.0;
            newItem.values[fReminderDate] = 0.0;
            newItem.values[fWithReminder] = 4;
            t.appendItem(std::move(newItem));
        }
        SaveRepository(state);
    }
    // Imports assign their own IDs, so exports from two repositories are compared with the ID
    // field removed from each item.
    static QJsonArray withoutIds(const QString &json)
    {
        QJsonArray items = QJsonDocument::fromJson(json.toUtf8()).array();
        for (qsizetype i = 0; i < items.size(); ++i) {
            QJsonObject o = items[i].toObject();
            o.remove(QStringLiteral("ID"));
            items[i] = o;
        }
        return items;
    }

    // Removed with all its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};
}

TEST_F(HoardlyCtlTest, ExportImportExportGivesTheSameItems)
{
    seed(program() + QStringLiteral("data/HoardlySettings/"));
    const CtlResult first = ctl({QStringLiteral("export"), QStringLiteral("--json")});
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    const QJsonArray items = QJsonDocument::fromJson(first.out.toUtf8()).array();
    ASSERT_EQ(items.size(), 3);
    const QJsonObject hello = items[0].toObject();
    EXPECT_EQ(hello[QStringLiteral("LastUsed")].toString(), QStringLiteral("2026-12-13T10:15:00"));
    EXPECT_EQ(hello[QStringLiteral("Protected")], QJsonValue(true));
    EXPECT_EQ(hello[QStringLiteral("ReminderDateDays")].toDouble(), 0.0);
    EXPECT_TRUE(items[1].toObject()[QStringLiteral("LastUsed")].isNull());
    EXPECT_EQ(items[2].toObject()[QStringLiteral("TimesUsed")].toInteger(), qint64(1) << 40);

    const QString other = m_dir.path() + QStringLiteral("/other/");
    // The import goes into a separate, empty program folder, so the second export comes from a
    // repository built only from the JSON.
    const CtlResult imported = ctl({QStringLiteral("import"), writeJson(first.out.toUtf8())}, other);
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    const CtlResult second = ctl({QStringLiteral("export"), QStringLiteral("--json")}, other);
    EXPECT_EQ(withoutIds(second.out), withoutIds(first.out));
    EXPECT_EQ(ctl({QStringLiteral("count")}, other).out, QStringLiteral("3\n"));

    // Importing again appends with new IDs.
    ASSERT_EQ(ctl({QStringLiteral("import"), writeJson(first.out.toUtf8())}, other).code, 0);
    const QJsonArray twice = QJsonDocument::fromJson(ctl({QStringLiteral("export"), QStringLiteral("--json")}, other).out.toUtf8()).array();
    ASSERT_EQ(twice.size(), 6);
    // An ID of 6 shows that a repeated import continues after the 3 existing items instead of
    // reusing the IDs in the file.
    EXPECT_EQ(twice[5].toObject()[QStringLiteral("ID")].toInt(), 6);
}

TEST_F(HoardlyCtlTest, ImportTakesTextDatesAndNewRecordDefaults)
{
    // The input's ID of 77 is ignored; the stored record gets ID 1.
    const CtlResult r = ctl({QStringLiteral("import"), writeJson(R"([{"Caption":"x","LastUsed":"2026-12-13T10:15:00","ID":77}])")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const StoredPacket packet = ReadRepositoryFile(program() + QStringLiteral("data/HoardlySettings/ClipboardContainer.stm"));
    ASSERT_EQ(packet.records.size(), 1u);
    const ItemRecord &item = packet.records[0];
    EXPECT_EQ(item.values[fID].toInt(), 1);
    // Converting the text date back gives 46369.42708333333, which differs from the seeded
    // 46369.42708333334 in the last digit, so the comparison uses EXPECT_DOUBLE_EQ's tolerance.
    EXPECT_DOUBLE_EQ(item.values[fLastUsed].toDouble(), 46369.42708333333);
    // Fields absent from the JSON take new-record defaults: event type 0 and no content at all.
    EXPECT_EQ(item.values[fEventType].toInt(), 0);
    EXPECT_FALSE(item.values[fTheContent].isValid());

    // The new repository needs no conversion of early contents at the next start.
    SettingsStore settings;
    LoadSettings(settings, program() + QStringLiteral("data/HoardlySettings/"));
    EXPECT_TRUE(Read(settings, Keys::FixedContent));
}

TEST_F(HoardlyCtlTest, MalformedImportIsRefusedAndWritesNothing)
{
    seed(program() + QStringLiteral("data/HoardlySettings/"));
    const QString repository = program() + QStringLiteral("data/HoardlySettings/ClipboardContainer.stm");
    const QByteArray before = ReadWholeFile(repository);
    // Each input breaks one rule: not JSON, not an array, a non-object element, wrong value types,
    // a fractional count, a value of 2^32 that overflows 32 bits, an unparsable date, a number
    // given as text, a wrongly cased field name and an unknown field.
    const char *inputs[] = {
        "not json",
        R"({"Caption":"an object, not an array"})",
        R"([{"Caption":"ok"}, 5])",
        R"([{"Caption":1}])",
        R"([{"Protected":"yes"}])",
        R"([{"TimesUsed":1.5}])",
        R"([{"ContentType":4294967296}])",
        R"([{"LastUsed":"yesterday"}])",
        R"([{"LastUsedDays":"46369"}])",
        R"([{"caption":"wrong case"}])",
        R"([{"Colour":"unknown field"}])",
    };
    for (const char *input : inputs) {
        const CtlResult r = ctl({QStringLiteral("import"), writeJson(input)});
        EXPECT_EQ(r.code, 2) << input;
        EXPECT_TRUE(r.err.contains(QStringLiteral("Nothing was imported"))) << r.err.toStdString();
        // Comparing raw bytes means even a partial write would fail the test.
        EXPECT_EQ(ReadWholeFile(repository), before) << input;
    }
    EXPECT_EQ(ctl({QStringLiteral("import"), m_dir.path() + QStringLiteral("/missing.json")}).code, 2);
}

TEST_F(HoardlyCtlTest, SettingsFollowTheWorkingFolderInUse)
{
    const QString working = m_dir.path() + QStringLiteral("/work/");
    QDir().mkpath(working + QStringLiteral("HoardlySettings"));
    // Setting CurrentWorkingFolder first redirects where later settings go, so Port is expected in
    // work/HoardlySettings.
    ASSERT_EQ(ctl({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("General Settings"),
                   QStringLiteral("CurrentWorkingFolder"), working}).code, 0);
    ASSERT_EQ(ctl({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Email"), QStringLiteral("Port"),
                   QStringLiteral("587")}).code, 0);
    SettingsStore there;
    LoadSettings(there, working + QStringLiteral("HoardlySettings/"));
    EXPECT_EQ(Read(there, Keys::Port), 587);
    // Section and key names are matched regardless of case.
    EXPECT_EQ(ctl({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("email"), QStringLiteral("PORT")}).out,
              QStringLiteral("587\n"));

    // Without its settings subfolder the named folder is ignored: back to the data folder.
    QDir(working + QStringLiteral("HoardlySettings")).removeRecursively();
    // The data folder never had Port set, so get prints an empty line.
    EXPECT_EQ(ctl({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("Email"), QStringLiteral("Port")}).out,
              QStringLiteral("\n"));
}

TEST_F(HoardlyCtlTest, WritingCommandsRefuseWhileHoardlyRuns)
{
    seed(program() + QStringLiteral("data/HoardlySettings/"));
    // Holding Hoardly's own lock file stands in for a running Hoardly; tryLock(0) fails at once
    // instead of waiting.
    QLockFile running(program() + QStringLiteral("data/HoardlySettings/Hoardly.lock"));
    ASSERT_TRUE(running.tryLock(0));
    const CtlResult set = ctl({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Email"),
                               QStringLiteral("Port"), QStringLiteral("1")});
    EXPECT_EQ(set.code, 2);
    EXPECT_TRUE(set.err.contains(QStringLiteral("running"))) << set.err.toStdString();
    // Which process holds it (Hoardly, or another run of this tool), so that the user knows what to end.
    EXPECT_TRUE(set.err.contains(QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid()))) << set.err.toStdString();
    // The refused set must not have created a settings file.
    EXPECT_FALSE(QFileInfo::exists(program() + QStringLiteral("data/HoardlySettings/HoardlySettings.stm")));
    EXPECT_EQ(ctl({QStringLiteral("import"), writeJson("[]")}).code, 2);
    EXPECT_EQ(ctl({QStringLiteral("count")}).out, QStringLiteral("3\n")); // reading is fine

    // A Hoardly that has run for hours holds an old lock file: its age alone does not make it stale.
    QFile lockFile(program() + QStringLiteral("data/HoardlySettings/Hoardly.lock"));
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    // Backdating the lock by three hours checks that the tool does not treat an old lock as stale
    // while its holder still holds it.
    ASSERT_TRUE(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-3 * 3600), QFileDevice::FileModificationTime));
    lockFile.close();
    EXPECT_EQ(ctl({QStringLiteral("import"), writeJson("[]")}).code, 2);

    // Once the lock is released the same set succeeds.
    running.unlock();
    EXPECT_EQ(ctl({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Email"), QStringLiteral("Port"),
                   QStringLiteral("1")}).code, 0);
}

TEST_F(HoardlyCtlTest, UsageAndDamagedRepository)
{
    // The argument lists are empty, an unknown command, export without --json, get without a key,
    // and an option without its value; each must give code 1 and usage text.
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("frobnicate")}, QStringList{QStringLiteral("export")},
                                    QStringList{QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("x")},
                                    QStringList{QStringLiteral("--program-folder")}}) {
        const CtlResult r = ctl(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("usage:")));
    }
    const QString settings = program() + QStringLiteral("data/HoardlySettings/");
    QDir().mkpath(settings);
    // A damaged repository makes count fail with code 2 and an explanation; the file is left byte
    // for byte, and import is refused instead of replacing it.
    WriteFileAtomically(settings + QStringLiteral("ClipboardContainer.stm"), QByteArray("damaged"));
    const CtlResult r = ctl({QStringLiteral("count")});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot be read"))) << r.err.toStdString();
    EXPECT_EQ(ReadWholeFile(settings + QStringLiteral("ClipboardContainer.stm")), QByteArray("damaged")); // left in place
    EXPECT_EQ(ctl({QStringLiteral("import"), writeJson("[]")}).code, 2);
}
