#pragma once

class ItemListView;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMainWindow;
class QSplitter;
class QStatusBar;
class QToolButton;
class QTreeView;
class QWidget;
class PreviewPane;
struct SharedState;

// The main window's components, built in code: the toolbar band, the item list above the splitter, the
// preview area below it and the status bar. Names are the components' object names.
class MainWindowUi
{
public:
    void setupUi(QMainWindow *window, SharedState &state);

    QFrame *cxGroupBox1 = nullptr; // the toolbar band
    QCheckBox *cbActive = nullptr;
    QToolButton *m_copyButton = nullptr; // copy back of the focused item
    QWidget *Panel2 = nullptr;
    QSplitter *cxSplitter1 = nullptr;
    QWidget *Panel1 = nullptr;
    QGroupBox *gbSelected = nullptr;
    QListWidget *lvSelected = nullptr;
    ItemListView *itemList = nullptr;
    QTreeView *cxGrid1 = nullptr;
    QLabel *lblNoItems1 = nullptr;
    QWidget *pnlPreview = nullptr;
    PreviewPane *previewPane = nullptr; // fills pnlPreview
    QStatusBar *dxStatusBar1 = nullptr;
    QLabel *statusPanel0 = nullptr;

    // Height of the toolbar band, and how much narrower than the window the status text panel stays.
    static constexpr int ToolbarHeight = 41;
    static constexpr int StatusPanelMargin = 125;
};
