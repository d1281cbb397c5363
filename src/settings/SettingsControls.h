#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class SettingsStore;

// The settings dialog's tabs, in their order.
enum class SettingsTab { General, Advanced, DataFolders, Translations, EmailFacebook, System, Integrity };
QString SettingsTabCaption(SettingsTab tab);

// How a control shows its key: Check a boolean; Spin an integer within [minimum, maximum]; IndexCombo
// the entry's index (none selected: -1); TextCombo the entry's text; Line and Password the text.
enum class ControlKind { Check, Spin, IndexCombo, TextCombo, Line, Password };

// One control of the dialog that shows one key of the settings store.
struct SettingsControl
{
    SettingsTab tab;
    QString name;    // the widget's object name
    ControlKind kind;
    QString caption; // check box text or the label before the control
    QString suffix;  // the unit after a spin box ("KB", "px", ...)
    QStringList items;
    QString section;
    QString key;
    QVariant defaultValue; // shown when the key is missing
    int minimum = 0;
    int maximum = 0;
    QString enabledBy; // the check box that enables this control while checked
    QString group;     // the group box the control sits in
    bool besidePrevious = false; // shown on the line of the control before it (its check box)
    bool zeroMeansNoLimit = false; // a spin box whose 0 stands for no limit (shown as such)
};

// Every such control, grouped by tab in the dialog's order.
const std::vector<SettingsControl> &SettingsControls();
const SettingsControl *FindSettingsControl(const QString &name);

// Values of the controls by object name: bool, int or QString as the kind says.
using ControlValues = QHash<QString, QVariant>;

// What each control shows for the store: the key's value, else the control's default.
QVariant ReadControlValue(const SettingsControl &control, const SettingsStore &store);
ControlValues ReadControlValues(const SettingsStore &store);
// Writes a control's value to its key (not for Password controls: secrets never go to the store).
void WriteControlValue(const SettingsControl &control, const QVariant &value, SettingsStore &store);

// The keys "OK" writes, in the order it writes them: "Email" first, then "General Settings".
struct OkKey
{
    QString section;
    QString key;
};
const std::vector<OkKey> &OkWriteOrder();
