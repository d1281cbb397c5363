#pragma once
#include "HotKeyBoxes.h"
#include "SettingsControls.h"
#include "SettingsOk.h"

#include <QDialog>
#include <QHash>

#include <functional>

class DataCheckPanel;
class DataFoldersTab;
class ExtensionListEditor;
class IHttpClient;
class ISound;
class IStartupEntry;
class QCheckBox;
class HotKeyCapture;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;
class QPushButton;
class QVBoxLayout;
struct SharedState;

// What the settings dialog uses of the desktop; each may be null.
struct SettingsDialogServices
{
    ISound *sound = nullptr;
    IStartupEntry *startupEntry = nullptr;
    QString executablePath;
    // "Check Version" (absent: no button) and whether the machine is online; done(true) when the updater runs.
    std::function<void(const std::function<void(bool)> &done)> checkVersion = {};
    std::function<bool()> connected = {};
    // The TLS library in use, shown on the "Email\Facebook" tab; empty when none could be loaded.
    QString tlsLibrary = {};
    // Fetches the language files of the "Translations" tab; may be null.
    IHttpClient *http = nullptr;
};

// The modal settings dialog: seven tabs of controls that show the settings store, "OK" writes them back
// and saves (ApplySettingsOk), "Cancel" writes nothing. A new dialog is made for every opening.
class SettingsDialog final : public QDialog
{
    Q_OBJECT
public:
    SettingsDialog(SharedState &state, SettingsDialogServices services, QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // Read by the main window after the dialog closed.
    bool changedWorkingFolder() const { return m_changedWorkingFolder; }
    void setChangedWorkingFolder(bool changed) { m_changedWorkingFolder = changed; }
    bool changeHotKey() const { return m_changeHotKey; }
    // The date and time formats joined by one blank.
    QString lastUsedFormat() const;

    // What the browse button asks for; the file dialog by default (tests script it). Empty: cancelled.
    std::function<QString()> chooseSoundFile;
    // Converts the stored copies when "Zip items" changed at OK (not set: nothing to convert).
    std::function<void(bool zip)> convertStoredCopies;

    QWidget *control(const QString &name) const { return m_controls.value(name); }
    // Opens on that page instead of "General".
    void showTab(SettingsTab tab);
    // The values the controls hold now, as "OK" would write them.
    SettingsDialogValues currentValues() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    QWidget *buildControl(const SettingsControl &row, QWidget *parent);
    void showSecretStoreProblem(const QString &detail);
    void addControlRow(const SettingsControl &row, QWidget *page, QVBoxLayout *layout);
    void addSpecialsAfter(const QString &name, QWidget *page, QVBoxLayout *layout);
    void buildHotKeyRow(QWidget *page, QVBoxLayout *layout);
    void buildExtensionList(QWidget *page, QVBoxLayout *layout);
    void buildSoundRow(QWidget *page, QVBoxLayout *layout);
    void buildEmailTab(QWidget *page, QVBoxLayout *layout);
    void buildDataFoldersTab(QWidget *page, QVBoxLayout *layout);
    void addTlsLine(QWidget *page, QVBoxLayout *layout);

    void loadValues();
    void setControlValue(const SettingsControl &row, const QVariant &value);
    QVariant controlValue(const SettingsControl &row) const;
    void followEnablingRules();
    void hotKeyBoxChanged(bool modifierBox);
    void showHotKeyBoxes(const HotKeyBoxes &boxes);
    HotKeyBoxes shownHotKey() const;
    void browseSoundFile();
    void playSoundFile();
    void okClicked();

    SharedState &m_state;
    SettingsDialogServices m_services;
    QHash<QString, QWidget *> m_controls;
    bool m_changedWorkingFolder = false;
    bool m_changeHotKey = false;
    bool m_currentlyZipped = false;
    bool m_loading = false;
    bool m_passwordEdited = false;

    QWidget *m_lastLine = nullptr; // the row of the control added last, while building
    QTabWidget *m_pages = nullptr;
    QComboBox *m_modifier1Combo = nullptr;
    QComboBox *m_modifier2Combo = nullptr;
    QComboBox *m_keyCombo = nullptr;
    HotKeyCapture *m_hotKeyCapture = nullptr;
    QCheckBox *m_startupCheck = nullptr;
    ExtensionListEditor *m_extensionEditor = nullptr;
    QLineEdit *m_soundFileEdit = nullptr;
    QToolButton *m_soundBrowseButton = nullptr;
    QToolButton *m_playSoundButton = nullptr;
    QLabel *m_secretNoteLabel = nullptr;
    QLabel *m_facebookLabel = nullptr;
    DataFoldersTab *m_dataFoldersTab = nullptr;
    DataCheckPanel *m_dataCheckPanel = nullptr;
    QLabel *m_languageLabel = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
