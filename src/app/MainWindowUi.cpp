/*
 * Builds the main window's widgets in code and keeps pointers to them in MainWindowUi's public
 * fields, which the window then wires up. A vertical column holds the fixed-height toolbar band
 * above Panel2. Panel2's vertical splitter has the "Last copied" box and the item list on top and
 * the preview frame below. The status bar with one stretching label is set last. Every field
 * starts null until setupUi runs, and every widget ends up in the window's parent tree.
 */
#include "MainWindowUi.h"

#include "items/Glyphs.h"
#include "items/ItemListView.h"
#include "preview/view/PreviewPane.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Names the widget and hands back the same pointer with its own type, so building, naming and
// assigning fit in one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
}

void MainWindowUi::setupUi(QMainWindow *window, SharedState &state)
{
    auto *central = new QWidget(window);
    auto *column = new QVBoxLayout(central);
    // No margins and no spacing, so the toolbar band sits directly on the splitter area.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Toolbar band: buttons on the left, the "Active" switch on the right.
    cxGroupBox1 = named(new QFrame(central), "cxGroupBox1");
    cxGroupBox1->setFixedHeight(ToolbarHeight);
    cxGroupBox1->setFrameShape(QFrame::StyledPanel);
    cxGroupBox1->setFrameShadow(QFrame::Raised);
    auto *toolbar = new QHBoxLayout(cxGroupBox1);
    toolbar->setContentsMargins(8, 3, 12, 3);
    m_copyButton = named(new QToolButton(cxGroupBox1), "m_copyButton");
    m_copyButton->setToolTip(QStringLiteral("Copy To Clipboard"));
    m_copyButton->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"), Glyphs::application()));
    m_copyButton->setFixedSize(31, 35);
    m_copyButton->setAutoRaise(true);
    toolbar->addWidget(m_copyButton);
    // The stretch pushes the "Active" switch to the right end of the band.
    toolbar->addStretch();
    cbActive = named(new QCheckBox(QStringLiteral("Active"), cxGroupBox1), "cbActive");
    // Checked until the start-up settings set the switch.
    cbActive->setChecked(true);
    toolbar->addWidget(cbActive);
    column->addWidget(cxGroupBox1);

    Panel2 = named(new QWidget(central), "Panel2");
    auto *panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(4, 4, 4, 0);
    cxSplitter1 = named(new QSplitter(Qt::Vertical, Panel2), "cxSplitter1");
    cxSplitter1->setHandleWidth(7);
    // Neither panel can be dragged down to zero height.
    cxSplitter1->setChildrenCollapsible(false);
    // The height is taken when the splitter is released, not while it is dragged.
    cxSplitter1->setOpaqueResize(false);
    panel2Layout->addWidget(cxSplitter1);

    Panel1 = named(new QWidget(cxSplitter1), "Panel1");
    auto *panel1Layout = new QHBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    panel1Layout->setSpacing(4);
    gbSelected = named(new QGroupBox(QStringLiteral("Last copied:"), Panel1), "gbSelected");
    auto *selectedLayout = new QVBoxLayout(gbSelected);
    selectedLayout->setContentsMargins(4, 4, 4, 4);
    lvSelected = named(new QListWidget(gbSelected), "lvSelected");
    lvSelected->setFixedWidth(100);
    lvSelected->setViewMode(QListView::IconMode);
    lvSelected->setIconSize(QSize(32, 32));
    lvSelected->setWordWrap(true);
    // One entry: the kind icon above its caption, both within the box's width.
    lvSelected->setGridSize(QSize(90, 72));
    lvSelected->setTextElideMode(Qt::ElideRight);
    lvSelected->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvSelected->setFlow(QListView::TopToBottom);
    lvSelected->setMovement(QListView::Static);
    // A display only: no selection and no focus, so keyboard input stays with the item list.
    lvSelected->setSelectionMode(QAbstractItemView::NoSelection);
    lvSelected->setFocusPolicy(Qt::NoFocus);
    selectedLayout->addWidget(lvSelected);
    panel1Layout->addWidget(gbSelected);

    itemList = named(new ItemListView(state, Panel1), "itemList");
    // These are the item list's own child widgets, not new ones.
    cxGrid1 = itemList->cxGrid1;
    lblNoItems1 = itemList->lblNoItems1;
    // Stretch 1 gives the item list all spare width, while the "Last copied" box keeps its fixed
    // width.
    panel1Layout->addWidget(itemList, 1);
    cxSplitter1->addWidget(Panel1);

    pnlPreview = named(new QFrame(cxSplitter1), "pnlPreview");
    // The field is declared as QWidget, so a cast is needed to reach the frame settings of the
    // QFrame built here.
    static_cast<QFrame *>(pnlPreview)->setFrameShape(QFrame::StyledPanel);
    pnlPreview->setAutoFillBackground(true);
    pnlPreview->setBackgroundRole(QPalette::Base);
    auto *previewLayout = new QVBoxLayout(pnlPreview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewPane = named(new PreviewPane(state, pnlPreview), "previewPane");
    previewLayout->addWidget(previewPane);
    cxSplitter1->addWidget(pnlPreview);
    // Extra height from a resize goes to the preview, and the list panel keeps its height.
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);
    column->addWidget(Panel2, 1);
    window->setCentralWidget(central);

    dxStatusBar1 = named(new QStatusBar(window), "dxStatusBar1");
    // Drops the frame Qt draws around each status bar item.
    dxStatusBar1->setStyleSheet(QStringLiteral("QStatusBar::item { border: none; }"));
    statusPanel0 = named(new QLabel(dxStatusBar1), "statusPanel0");
    // Panel 0 follows the window's width (see TfrmMain::resizeEvent) and never holds the window wider.
    statusPanel0->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dxStatusBar1->addWidget(statusPanel0, 1);
    window->setStatusBar(dxStatusBar1);
}
