#pragma once
#include "core/CaptureTarget.h"
#include "core/CopyFromWithinGuard.h"
#include "core/Prompts.h"
#include "core/files/Folders.h"
#include "core/repository/ItemIconList.h"
#include "core/repository/ItemTable.h"
#include "core/repository/RepositoryStore.h"
#include "core/settings/SecretSettings.h"
#include "core/settings/SettingsStore.h"

#include <QDateTime>

#include <functional>
#include <memory>

class IClipboard;
class ISourceInfo;

// Everything the application shares with the features for the whole run. The application object owns one;
// tests build a fresh one over a temporary program folder. Nothing here is a hidden global.
struct SharedState
{
    Folders folders;
    // Gone during the last moments of shutdown; readers that may run then test for it.
    std::unique_ptr<SettingsStore> settings = std::make_unique<SettingsStore>();
    ItemTable items;
    // Writes each change of the table to the repository's journal, and the whole file now and then.
    RepositoryStore repositoryStore{items};
    // Item icons: the kind icons first, then one per file or image item that has an icon of its own.
    ItemIconList itemIcons;
    // The e-mail password and other secrets, kept by the desktop's secret service (or for this run only).
    SecretSettings secrets;

    // The repository file exists but could not be read: it is never written, and nothing is captured,
    // until a load reads it or the user starts a new repository (RepositoryWritable).
    bool repositoryUnavailable = false;
    // The program has just written the clipboard itself: do not store that content again.
    OwnClipboardWrite ownClipboardWrite;
    // The item the capture found or appended last, which it marks used.
    CaptureTarget capture;
    bool VersionChecked = false;
    bool fCloseForUpdate = false;
    int UpdateRetries = 0;
    quint16 fCurrentDay = 0;

    // The two seams. prompts is never null; the platform pointers may be null in tests that do not need them.
    IPrompts *prompts = &m_silentPrompts;
    IClipboard *clipboard = nullptr;
    ISourceInfo *sourceInfo = nullptr;

    // The clock; tests set a fixed time.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    SettingsStore &store() { return *settings; }

private:
    SilentPrompts m_silentPrompts;
};
