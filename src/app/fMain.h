#pragma once
#include "MainWindowUi.h"
#include "WindowLifecycle.h"
#include "core/SharedState.h"

#include <QElapsedTimer>
#include <QMainWindow>

#include <memory>

class AlertWindowManager;
class ClipboardWatcher;
class ISound;
class IWindowStack;
class IoError;
class PreviewController;
class X11Clipboard;
class X11SourceInfo;
class QTimer;
class SingleInstance;
class TrayController;

// The main window: owns the shared state for the whole run, starts the program up, lives in the
// notification area and shuts everything down in order.
class TfrmMain final : public QMainWindow, public IUserInterface
{
    Q_OBJECT
public:
    // executablePath: the running program's file; its folder is the program folder.
    explicit TfrmMain(const QString &executablePath, QWidget *parent = nullptr);
    ~TfrmMain() override;

    enum class StartResult { Running, UpdaterMode, AlreadyRunning };
    // The creation step. AlreadyRunning: another instance of the same working folder holds it and was
    // asked to come to the front; this one has written nothing and must end without showing itself.
    StartResult FormCreate();

    SharedState &shared() { return m_state; }
    // The notification icon's tip as shown now.
    QString trayTip() const;
    const MainWindowUi &components() const { return m_ui; }
    QTimer *Timer2 = nullptr;

    void RestoreWindowPosition();
    bool IsWindowCovered() const;
    void UpdateNoItemsLabel();
    void FocusFirstRecord();

    // IUserInterface
    Button ask(const QString &text, const QList<Button> &buttons) override;
    void showMessage(const QString &text) override;
    void setStatusText(const QString &text) override;
    void showAlert(const QString &caption, const QString &text, int displayMs) override;
    void closeAlerts() override;
    void setBusyCursor(bool busy) override;
    void processEvents() override;
    void bringToFront() override;
    bool showProgress(const QString &text) override;
    void beginItemUpdate() override;
    void endItemUpdate() override;
    void focusCurrentItem() override;
    void showLastCopied(const QString &caption, int contentType) override;
    void clearLastCopied() override;
    void updateNoItemsLabel() override { UpdateNoItemsLabel(); }
    bool hasSelectedItems() override;
    void focusFirstSelectedItem() override;

signals:
    // The window has closed for good and shut everything down: the program may end.
    void shutDown();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void FormActivate();
    void FormClose();
    void cbActiveClick();
    void cxSplitter1Moved();
    void TrayIconClick();
    void Exit1Click();
    void Timer2Timer();
    void SessionEnding();
    void WMDropFiles(const QStringList &paths);
    void copyToClipboard();
    void connectPreview();
    // Shows the focused item's preview; refresh: whatever was shown before (RefreshPreview).
    void previewFocusedRow(bool refresh = false);

    void MinimizeApp();
    void RestoreFromTray();
    bool acquireInstance();
    void saveSettings();
    void updateTrayTip();
    void report(const IoError &error);
    void joinClipboard();

    SharedState m_state;
    QString m_executablePath;
    MainWindowUi m_ui;
    WindowLifecycle m_lifecycle{m_state};
    std::unique_ptr<TrayController> m_tray;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<IWindowStack> m_windowStack;
    std::unique_ptr<AlertWindowManager> awProcessing;
    std::unique_ptr<X11Clipboard> m_clipboard;
    std::unique_ptr<X11SourceInfo> m_sourceInfo;
    std::unique_ptr<ISound> m_sound;
    std::unique_ptr<ClipboardWatcher> m_watcher;
    std::unique_ptr<PreviewController> m_preview;
    bool m_updaterMode = false;
    bool m_started = false;
    bool m_activationPending = true;
    int m_busyDepth = 0;
    QElapsedTimer m_progressClock; // paces the progress updates of a long capture
};
