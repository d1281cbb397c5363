/*
 * Names every setting once as a section, key and default, and routes each typed read and write to
 * SettingsStore through Read and Write overloads chosen by the key's type. Booleans travel as
 * integers, integers as decimal text and strings as they are, so a key's type must stay the same
 * as long as stored files use it.
 */
#pragma once
#include "core/settings/SettingsStore.h"

#include <QString>

// The catalogue of every setting with its section and default, in one place. Settings are read at the
// point of use: `Read(store, Keys::CopyText)`; nothing caches them.
template <typename T>
struct SettingKey
{
    // The section and key are the exact text in the settings file, matched without regard to case;
    // changing one leaves values saved under the old text unreachable.
    const char *section;
    const char *key;
    // Used by Read unless the caller passes a default of its own.
    T defaultValue;
};

namespace Keys {
// These section names are shared by the keys below; a key is found only within its own section.
inline constexpr const char *General = "General Settings";
inline constexpr const char *Position = "Application Position";
inline constexpr const char *EmailSection = "Email";

inline constexpr SettingKey<bool> HoardlyActive{General, "HoardlyActive", true};
inline constexpr SettingKey<bool> ClipboardAsSource{General, "ClipboardAsSource", true};
inline constexpr SettingKey<bool> ShellAsSource{General, "ShellAsSource", false};
inline constexpr SettingKey<bool> CopyText{General, "CopyText", true};
inline constexpr SettingKey<bool> CopyURLs{General, "CopyURLs", true};
inline constexpr SettingKey<bool> CopyEmails{General, "CopyEmails", true};
inline constexpr SettingKey<bool> CopyHTML{General, "CopyHTML", true};
inline constexpr SettingKey<int> HTMLStore{General, "HTMLStore", 0};
inline constexpr SettingKey<bool> CopyRTF{General, "CopyRTF", true};
inline constexpr SettingKey<bool> CopyGraphics{General, "CopyGraphics", true};
inline constexpr SettingKey<int> GraphicsStore{General, "GraphicsStore", 0};
inline constexpr SettingKey<bool> CopyFiles{General, "CopyFiles", true};
inline constexpr SettingKey<bool> CopyFolders{General, "CopyFolders", true};
inline constexpr SettingKey<int> FileSize{General, "FileSize", 0};
inline constexpr SettingKey<int> FolderSize{General, "FolderSize", 0};
inline constexpr SettingKey<int> WarnLimit{General, "WarnLimit", 10};
inline constexpr SettingKey<bool> ZipFolder{General, "ZipFolder", false};
inline constexpr SettingKey<int> FileVersionsToKeep{General, "FileVersionsToKeep", 1};
inline constexpr SettingKey<int> LimitItems{General, "LimitItems", 0};
inline constexpr SettingKey<int> LimitKB{General, "LimitKB", 0};
inline constexpr SettingKey<int> OlderThanDays{General, "OlderThanDays", 0};
inline constexpr SettingKey<bool> PlaySound{General, "PlaySound", false};
// String defaults are UTF-8 literals that Read converts; an empty one reads as an empty string.
inline constexpr SettingKey<const char *> SoundFile{General, "SoundFile", ""};
inline constexpr SettingKey<bool> StartMinimize{General, "StartMinimize", false};
inline constexpr SettingKey<bool> ConfirmExit{General, "ConfirmExit", false};
inline constexpr SettingKey<bool> MinimizeX{General, "MinimizeX", false};
inline constexpr SettingKey<bool> CheckVersionStartup{General, "CheckVersionStartup", false};
inline constexpr SettingKey<int> ClippedTextSize{General, "ClippedTextSize", 10};
inline constexpr SettingKey<const char *> DateFormat{General, "DateFormat", "dd/mm/yyyy"};
inline constexpr SettingKey<const char *> TimeFormat{General, "TimeFormat", "hh:nn"};
inline constexpr SettingKey<int> DoubleClickOption{General, "DoubleClickOption", 0};
// The key holds a blank; loadFromLines trims only around the key, so "Main Splitter=200" keeps it.
inline constexpr SettingKey<int> MainSplitter{General, "Main Splitter", 200};
inline constexpr SettingKey<const char *> Groups{General, "Groups", ""};
inline constexpr SettingKey<bool> ShowSidebar{General, "ShowSidebar", false};
inline constexpr SettingKey<const char *> HotKey{General, "HotKey", "++"};
inline constexpr SettingKey<int> LastUsedCount{General, "LastUsedCount", 10};
inline constexpr SettingKey<int> MostUsedCount{General, "MostUsedCount", 10};
inline constexpr SettingKey<bool> LastUsed{General, "LastUsed", true};
inline constexpr SettingKey<bool> MostUsed{General, "MostUsed", true};
inline constexpr SettingKey<bool> Favorites{General, "Favorites", true};
inline constexpr SettingKey<const char *> ExtensionsList{General, "ExtensionsList", ""};
inline constexpr SettingKey<const char *> SelectedExtensions{General, "SelectedExtensions", ""};
inline constexpr SettingKey<const char *> Language{General, "Language", "English"};
inline constexpr SettingKey<bool> FixedContent{General, "FixedContent", false};
// moveFromStore moves this key and Pass into the secret service; once moved, reading it from the
// store gives the empty default.
inline constexpr SettingKey<const char *> AccessToken{General, "AccessToken", ""};
inline constexpr SettingKey<const char *> AccessTokenExpiration{General, "AccessTokenExpiration", ""};
// Their defaults depend on the program folder (the data folder, Folders::data()): the readers pass them.
inline constexpr SettingKey<const char *> WorkingFolders{General, "WorkingFolders", ""};
// Its empty default applies only when a caller reads it through the plain Read overload.
inline constexpr SettingKey<const char *> CurrentWorkingFolder{General, "CurrentWorkingFolder", ""};

// Window position; "Left" and "Top" default to the centre of the screen, computed by the caller.
inline constexpr SettingKey<int> Left{Position, "Left", 0};
inline constexpr SettingKey<int> Top{Position, "Top", 0};
inline constexpr SettingKey<int> Width{Position, "Width", 1000};
inline constexpr SettingKey<int> Height{Position, "Height", 700};
inline constexpr SettingKey<bool> Maximized{Position, "Maximized", false};

inline constexpr SettingKey<const char *> Email{EmailSection, "Email", ""};
inline constexpr SettingKey<const char *> Name{EmailSection, "Name", ""};
// SecretSettings names this key in the secret service; the store keeps it only until moveFromStore
// succeeds.
inline constexpr SettingKey<const char *> Pass{EmailSection, "Pass", ""};
inline constexpr SettingKey<const char *> Server{EmailSection, "Server", ""};
inline constexpr SettingKey<int> Port{EmailSection, "Port", 25};
inline constexpr SettingKey<bool> SSL{EmailSection, "SSL", false};
} // namespace Keys

// Goes through readInteger with default 1 or 0: a stored "2" reads as true, "0" as false, and
// "yes" as the key's default.
inline bool Read(const SettingsStore &s, const SettingKey<bool> &k)
{
    return s.readBool(QLatin1String(k.section), QLatin1String(k.key), k.defaultValue);
}
inline int Read(const SettingsStore &s, const SettingKey<int> &k)
{
    // Text that is neither decimal nor hexadecimal after "0x" or "$", or a decimal above
    // 2147483647, gives the key's default.
    return s.readInteger(QLatin1String(k.section), QLatin1String(k.key), k.defaultValue);
}
inline QString Read(const SettingsStore &s, const SettingKey<const char *> &k)
{
    return s.readString(QLatin1String(k.section), QLatin1String(k.key), QString::fromUtf8(k.defaultValue));
}
// For keys whose default is computed at run time.
inline int Read(const SettingsStore &s, const SettingKey<int> &k, int defaultValue)
{
    // These overloads ignore the key's own default and use the caller's instead.
    return s.readInteger(QLatin1String(k.section), QLatin1String(k.key), defaultValue);
}
inline QString Read(const SettingsStore &s, const SettingKey<const char *> &k, const QString &defaultValue)
{
    return s.readString(QLatin1String(k.section), QLatin1String(k.key), defaultValue);
}

inline void Write(SettingsStore &s, const SettingKey<bool> &k, bool v)
{
    // Writes "1" or "0", which Read for booleans reads back through the integer parser.
    s.writeBool(QLatin1String(k.section), QLatin1String(k.key), v);
}
inline void Write(SettingsStore &s, const SettingKey<int> &k, int v)
{
    // Stored as decimal text, so negative values read back unchanged.
    s.writeInteger(QLatin1String(k.section), QLatin1String(k.key), v);
}
inline void Write(SettingsStore &s, const SettingKey<const char *> &k, const QString &v)
{
    // The value replaces the first entry of the key or is appended to the section, which is
    // created at the end when missing.
    s.writeString(QLatin1String(k.section), QLatin1String(k.key), v);
}
