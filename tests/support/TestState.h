#pragma once
#include "FakeSourceInfo.h"
#include "FakeUserInterface.h"
#include "QtPrinters.h"

#include "core/SharedState.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

// A fresh shared state over a temporary program folder whose data, settings, temp, versions and unzip
// folders exist; a fixed clock; a fake user interface and source.
class TestState
{
public:
    TestState();

    SharedState state;
    FakeUserInterface ui;
    FakeSourceInfo source;
    QDateTime clock;

    const Folders &folders() const { return state.folders; }
    ItemTable &table() { return state.cdsClipboardData; }
    SettingsStore &settings() { return *state.settings; }
    // Writes a file (creating its folders) and returns its path.
    QString writeFile(const QString &path, const QByteArray &bytes);
    // Appends a bare record with the given fields (no hooks fire when none are attached).
    void addRecord(const QString &caption, int kind, const QDateTime &lastUsed, bool isProtected = false,
                   const QString &content = QString());

private:
    QTemporaryDir m_dir;
};
