/*
 * Holds the settings dialog's control table and moves values between a row and its store key.
 * buildControls lists every row through small helpers that fill SettingsControl in its field
 * order, then derives the two layout flags. SettingsControls builds the table once, on the first
 * call, and returns the same vector after that, so pointers from FindSettingsControl stay valid.
 * ReadControlValue and WriteControlValue choose the store call by the row's kind, and a Password
 * row is read but never written. OkWriteOrder is a second fixed list of section and key pairs: the
 * Email section first, then Facebook, then General.
 */
#include "SettingsControls.h"

#include "core/settings/FacebookKeys.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <limits>

namespace {
// Section names that each row carries. spin defaults its section to G, so only a row in another
// section passes one.
const QString G = QLatin1String(Keys::General);
const QString E = QLatin1String(Keys::EmailSection);
const QString F = QLatin1String(Keys::FacebookSection);
// Upper bound of every spin box whose 0 stands for no limit. buildControls marks exactly the Spin
// rows with minimum 0 and this maximum, so a row with any other bound shows a plain 0. kNoMin and
// kNoMax give the whole int range to rows with no bounds (WarnLimit, Port).
constexpr int kUnlimited = 999999999;
constexpr int kNoMin = std::numeric_limits<int>::min();
constexpr int kNoMax = std::numeric_limits<int>::max();

// The brace order must match SettingsControl's fields: tab, name, kind, caption, suffix, items,
// section, key, defaultValue, minimum, maximum, enabledBy, group. The two trailing flags stay
// false here and buildControls sets them. The default is the bool on, and the group is empty
// unless one is given.
SettingsControl check(SettingsTab tab, const char *name, const char *caption, const QString &section,
                      const char *key, bool on, const char *group = "")
{
    return {tab, QLatin1String(name), ControlKind::Check, QLatin1String(caption), {}, {}, section,
            QLatin1String(key), on, 0, 0, {}, QLatin1String(group)};
}

// The default is an int, which ReadControlValue reads back with toInt. enabledBy names the check
// box that must be checked for this box to be enabled; it is empty for none.
SettingsControl spin(SettingsTab tab, const char *name, const char *caption, const char *suffix, const char *key,
                     int value, int minimum, int maximum, const char *enabledBy = "", const char *group = "",
                     const QString &section = G)
{
    return {tab, QLatin1String(name), ControlKind::Spin, QLatin1String(caption), QLatin1String(suffix), {}, section,
            QLatin1String(key), value, minimum, maximum, QLatin1String(enabledBy), QLatin1String(group)};
}

// Always in the General section. The default must match the kind, an int index for IndexCombo and
// a QString for TextCombo, because ReadControlValue converts it with toInt or toString.
SettingsControl combo(SettingsTab tab, const char *name, ControlKind kind, const char *caption,
                      const QStringList &items, const char *key, const QVariant &value, const char *group = "")
{
    return {tab, QLatin1String(name), kind, QLatin1String(caption), {}, items, G, QLatin1String(key), value, 0, 0, {},
            QLatin1String(group)};
}

// Rows of the Email section on the EmailFacebook tab, each with an empty text as default. The kind
// tells a plain Line from a Password.
SettingsControl line(const char *name, ControlKind kind, const char *caption, const char *key)
{
    return {SettingsTab::EmailFacebook, QLatin1String(name), kind, QLatin1String(caption), {}, {}, E,
            QLatin1String(key), QString(), 0, 0, {}, {}};
}

// The service sharing posts to: empty boxes leave "Share on Facebook" off.
SettingsControl facebookLine(const char *name, const char *caption, const char *key)
{
    return {SettingsTab::EmailFacebook, QLatin1String(name), ControlKind::Line, QLatin1String(caption), {}, {}, F,
            QLatin1String(key), QString(), 0, 0, {}, {}};
}

// The dialog adds a tab's rows in this vector's order, so the order here is the order on the page.
// Each row that sits beside a check box must come right after it and in the same group.
std::vector<SettingsControl> buildControls()
{
    using T = SettingsTab;
    // Group captions. The dialog also names each group box after its caption, so rows share a box
    // only when they pass the same text.
    const char *store = "Hoardly should store:";
    const char *limits = "Limits";
    const char *hotkeyShows = "Hotkey will show";
    const char *sources = "Sources";
    std::vector<SettingsControl> rows = {
        check(T::General, "m_textCheck", "Text", G, "CopyText", true, store),
        check(T::General, "m_graphicsCheck", "Graphics", G, "CopyGraphics", true, store),
        combo(T::General, "m_graphicsStoreCombo", ControlKind::IndexCombo, "Store:",
              {QStringLiteral("Ask"), QStringLiteral("Image"), QStringLiteral("File")}, "GraphicsStore", 0, store),
        check(T::General, "m_filesCheck", "Files", G, "CopyFiles", true, store),
        spin(T::General, "m_fileSizeSpin", "Only when smaller than", "KB", "FileSize", 0, 0, kUnlimited, "m_filesCheck", store),
        check(T::General, "m_foldersCheck", "Folders", G, "CopyFolders", true, store),
        spin(T::General, "m_folderSizeSpin", "Only when smaller than", "KB", "FolderSize", 0, 0, kUnlimited, "m_foldersCheck",
             store),
        check(T::General, "m_emailsCheck", "Emails", G, "CopyEmails", true, store),
        check(T::General, "m_urlsCheck", "URLs", G, "CopyURLs", true, store),
        check(T::General, "m_rtfCheck", "RTF", G, "CopyRTF", true, store),
        check(T::General, "m_htmlCheck", "HTML", G, "CopyHTML", true, store),
        combo(T::General, "m_htmlStoreCombo", ControlKind::IndexCombo, "Store:",
              {QStringLiteral("HTML"), QStringLiteral("TEXT"), QStringLiteral("Both")}, "HTMLStore", 0, store),
        spin(T::General, "m_clippedTextSizeSpin", "Clipped text size:", "px", "ClippedTextSize", 10, 6, 76),
        spin(T::General, "m_warnLimitSpin", "If no limits were set, Warn if files/folders are larger than:", "MB",
             "WarnLimit", 10, kNoMin, kNoMax),

        check(T::Advanced, "m_startMinimizeCheck", "Start minimize", G, "StartMinimize", false),
        check(T::Advanced, "m_confirmExitCheck", "Confirm exit", G, "ConfirmExit", false),
        check(T::Advanced, "m_minimizeXCheck", "X will minimize the application", G, "MinimizeX", false),
        spin(T::Advanced, "m_fileVersionsSpin", "Same-file versions to keep:", "", "FileVersionsToKeep", 1, 1, 50),
        spin(T::Advanced, "m_olderThanDaysSpin", "Delete items that are older than:", "days", "OlderThanDays", 0, 0,
             kUnlimited),
        check(T::Advanced, "m_playSoundCheck", "Play a sound:", G, "PlaySound", false),
        combo(T::Advanced, "m_doubleClickCombo", ControlKind::IndexCombo, "Double click on an item will:",
              {QStringLiteral("Copy to Clipboard"), QStringLiteral("Open/Edit Content")}, "DoubleClickOption", 0),
        spin(T::Advanced, "m_limitItemsSpin", "Items", "", "LimitItems", 0, 0, kUnlimited, "", limits),
        spin(T::Advanced, "m_limitKBSpin", "KB", "", "LimitKB", 0, 0, kUnlimited, "", limits),

        check(T::DataFolders, "m_zipCheck", "Zip items (local data only, will make things slower)", G, "ZipFolder",
              false),

        line("m_nameEdit", ControlKind::Line, "Name:", "Name"),
        line("m_emailEdit", ControlKind::Line, "Email:", "Email"),
        line("m_passwordEdit", ControlKind::Password, "Password:", "Pass"),
        line("m_serverEdit", ControlKind::Line, "Outgoing server:", "Server"),
        spin(T::EmailFacebook, "m_portSpin", "Port:", "", "Port", 25, kNoMin, kNoMax, "", "", E),
        check(T::EmailFacebook, "m_sslCheck", "SSL", E, "SSL", false),
        facebookLine("m_facebookWebHostEdit", "Facebook web host:", Keys::FacebookWebHost.key),
        facebookLine("m_facebookGraphHostEdit", "Graph API host:", Keys::FacebookGraphHost.key),
        facebookLine("m_facebookAppIdEdit", "Application ID:", Keys::FacebookAppId.key),
        facebookLine("m_facebookAppSecretEdit", "Application secret:", Keys::FacebookAppSecret.key),

        check(T::System, "m_lastUsedCheck", "Last used", G, "LastUsed", true, hotkeyShows),
        spin(T::System, "m_lastUsedCountSpin", "", "", "LastUsedCount", 10, 1, 25, "", hotkeyShows),
        check(T::System, "m_mostUsedCheck", "Most used", G, "MostUsed", true, hotkeyShows),
        spin(T::System, "m_mostUsedCountSpin", "", "", "MostUsedCount", 10, 1, 25, "", hotkeyShows),
        check(T::System, "m_favoritesCheck", "Favorites", G, "Favorites", true, hotkeyShows),
        check(T::System, "m_showSidebarCheck", "Show Sidebar", G, "ShowSidebar", false),
        check(T::System, "m_clipboardCheck", "Clipboard", G, "ClipboardAsSource", true, sources),
        check(T::System, "m_shellCheck", "Shell changes", G, "ShellAsSource", false, sources),
        combo(T::System, "m_dateFormatCombo", ControlKind::TextCombo, "Date format:",
              {QStringLiteral("dd/mm/yyyy"), QStringLiteral("mm/dd/yyyy"), QStringLiteral("yyyy-mm-dd")}, "DateFormat",
              QStringLiteral("dd/mm/yyyy")),
        combo(T::System, "m_timeFormatCombo", ControlKind::TextCombo, "Time format:",
              {QStringLiteral("hh:nn"), QStringLiteral("h:nn ampm")}, "TimeFormat", QStringLiteral("hh:nn")),

        check(T::Integrity, "m_checkVersionCheck", "Check version when application starts", G,
              "CheckVersionStartup", false),
    };
    // Store modes, size limits and entry counts belong to the check box before them.
    for (SettingsControl &row : rows) {
        // Worked cases: m_fileSizeSpin and m_olderThanDaysSpin (0 to kUnlimited) get the flag.
        // m_warnLimitSpin (kNoMin to kNoMax) and m_clippedTextSizeSpin (6 to 76) do not.
        row.zeroMeansNoLimit = row.kind == ControlKind::Spin && row.minimum == 0 && row.maximum == kUnlimited;
        // Chosen by object name, so renaming one of these rows puts it on a line of its own.
        row.besidePrevious = row.name == QLatin1String("m_graphicsStoreCombo") || row.name == QLatin1String("m_htmlStoreCombo")
            || row.name == QLatin1String("m_fileSizeSpin") || row.name == QLatin1String("m_folderSizeSpin")
            || row.name == QLatin1String("m_lastUsedCountSpin") || row.name == QLatin1String("m_mostUsedCountSpin");
    }
    return rows;
}
} // namespace

// Every enumerator has a case; the empty string is reached only by a value cast from outside the
// enum's range.
QString SettingsTabCaption(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::General: return QStringLiteral("General");
    case SettingsTab::Advanced: return QStringLiteral("Advanced");
    case SettingsTab::DataFolders: return QStringLiteral("Data Folders");
    case SettingsTab::Translations: return QStringLiteral("Translations");
    case SettingsTab::EmailFacebook: return QStringLiteral("Email\\Facebook");
    case SettingsTab::System: return QStringLiteral("System");
    case SettingsTab::Integrity: return QStringLiteral("Integrity");
    }
    return QString();
}

const std::vector<SettingsControl> &SettingsControls()
{
    // A function-local static: it is built on the first call, the language makes that
    // initialisation happen once even across threads, and it is never changed afterwards.
    static const std::vector<SettingsControl> rows = buildControls();
    return rows;
}

// Linear search by object name. It returns nullptr for an unknown name, and a found pointer refers
// into the static table.
const SettingsControl *FindSettingsControl(const QString &name)
{
    for (const SettingsControl &control : SettingsControls())
        if (control.name == name)
            return &control;
    return nullptr;
}

// The default is converted to the type the kind stores, so a default of the wrong type reads as
// false, 0 or an empty text. An empty QVariant comes back only for a kind outside the enum.
QVariant ReadControlValue(const SettingsControl &control, const SettingsStore &store)
{
    switch (control.kind) {
    case ControlKind::Check:
        return store.readBool(control.section, control.key, control.defaultValue.toBool());
    case ControlKind::Spin:
    case ControlKind::IndexCombo:
        return store.readInteger(control.section, control.key, control.defaultValue.toInt());
    case ControlKind::TextCombo:
    case ControlKind::Line:
    case ControlKind::Password:
        return store.readString(control.section, control.key, control.defaultValue.toString());
    }
    return {};
}

// One entry per table row, the Password row included; its key is read from the store as text, like
// a Line.
ControlValues ReadControlValues(const SettingsStore &store)
{
    ControlValues values;
    for (const SettingsControl &control : SettingsControls())
        values.insert(control.name, ReadControlValue(control, store));
    return values;
}

// Converts the value by kind before writing, so a QString holding "25" on a Spin row writes 25.
// The Password case writes nothing, so a password passed here never reaches the store.
void WriteControlValue(const SettingsControl &control, const QVariant &value, SettingsStore &store)
{
    switch (control.kind) {
    case ControlKind::Check:
        store.writeBool(control.section, control.key, value.toBool());
        break;
    case ControlKind::Spin:
    case ControlKind::IndexCombo:
        store.writeInteger(control.section, control.key, value.toInt());
        break;
    case ControlKind::TextCombo:
    case ControlKind::Line:
        store.writeString(control.section, control.key, value.toString());
        break;
    case ControlKind::Password:
        break;
    }
}

const std::vector<OkKey> &OkWriteOrder()
{
    // Built once by an immediately run lambda. The General list also carries keys with no row in
    // the table (SelectedExtensions, ExtensionsList, HotKey, WorkingFolders), whose values the
    // dialog's currentValues gathers apart from its rows.
    static const std::vector<OkKey> order = [] {
        std::vector<OkKey> keys;
        for (const char *key : {"Name", "Email", "Pass", "SSL", "Server", "Port"})
            keys.push_back({E, QLatin1String(key)});
        for (const char *key : {Keys::FacebookWebHost.key, Keys::FacebookGraphHost.key, Keys::FacebookAppId.key,
                                Keys::FacebookAppSecret.key})
            keys.push_back({F, QLatin1String(key)});
        for (const char *key :
             {"DateFormat", "TimeFormat", "ClipboardAsSource", "ShellAsSource", "SelectedExtensions", "ExtensionsList",
              "HotKey", "LastUsed", "MostUsed", "Favorites", "LastUsedCount", "MostUsedCount", "ZipFolder",
              "ShowSidebar", "CopyText", "CopyEmails", "CopyURLs", "CopyHTML", "CopyRTF", "CopyGraphics", "CopyFiles",
              "CopyFolders", "FileSize", "FolderSize", "HTMLStore", "GraphicsStore", "CheckVersionStartup",
              "PlaySound", "DoubleClickOption", "LimitItems", "LimitKB", "OlderThanDays", "FileVersionsToKeep",
              "StartMinimize", "ConfirmExit", "MinimizeX", "ClippedTextSize", "WarnLimit", "WorkingFolders"})
            keys.push_back({G, QLatin1String(key)});
        return keys;
    }();
    return order;
}
