/*
 * Checks that TranslateForm, given a window, a settings store and a folder, replaces each
 * translatable text of the window with its line from the language file named by the Language
 * setting. The fixture writes a file that maps every entry of kTexts to that text plus "-de",
 * selects Deutsch, and builds a main window with one widget of each kind. Each test then calls
 * TranslateForm once and compares texts: captions, hints, combo entries, tab texts and headers
 * change, while list entries, memo text, status panels, values and empty texts stay as they were.
 */
#include "items/TranslateForm.h"

#include "core/files/AtomicFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
// Every English text of the window below maps to "<text>-de".
const char *const kTexts[] = {"Settings", "Name:", "&Save", "Active", "Options", "General", "Advanced", "File",
                              "Exit", "Save the item", "Reload", "Ask", "Image", "Caption", "Last Used",
                              "typed text", "An entry", "Ready", "Memo text", "Tip", "Never", "Open"};

class TranslateFormTest : public ::testing::Test
{
protected:
    // The language file is written and the language is set before build(), so every test starts
    // from a finished Deutsch window. m_dir is declared first, so its folder exists before
    // anything is written into it.
    TranslateFormTest()
    {
        // The file has a [Strings] section and CRLF line ends, and each line reads
        // "English=English-de", for example "&Save=&Save-de". The third test writes bare \n line
        // ends, so both kinds of line end are exercised.
        QByteArray file("[Strings]\r\n");
        for (const char *t : kTexts)
            file += QByteArray(t) + "=" + t + "-de\r\n";
        // The name Deutsch.clf matches the language value written on the next line, and the tests
        // pass the same folder to TranslateForm.
        WriteFileAtomically(m_dir.path() + QStringLiteral("/Deutsch.clf"), file);
        Write(store, Keys::Language, QStringLiteral("Deutsch"));
        build();
    }
    void build()
    {
        // Every text set here has a line in kTexts, except the toolbar title "Tools", which no
        // test checks, and the combo entry "Unknown", which is expected to stay English.
        window.setWindowTitle(QStringLiteral("Settings"));
        auto *central = new QWidget(&window);
        auto *layout = new QVBoxLayout(central);
        layout->addWidget(label = new QLabel(QStringLiteral("Name:")));
        layout->addWidget(button = new QPushButton(QStringLiteral("&Save")));
        button->setToolTip(QStringLiteral("Save the item"));
        layout->addWidget(check = new QCheckBox(QStringLiteral("Active")));
        layout->addWidget(group = new QGroupBox(QStringLiteral("Options")));
        layout->addWidget(tabs = new QTabWidget);
        tabs->addTab(new QWidget, QStringLiteral("General"));
        tabs->addTab(new QWidget, QStringLiteral("Advanced"));
        layout->addWidget(edit = new QLineEdit(QStringLiteral("typed text")));
        layout->addWidget(combo = new QComboBox);
        combo->addItems({QStringLiteral("Ask"), QStringLiteral("Image"), QStringLiteral("Unknown")});
        layout->addWidget(tree = new QTreeWidget);
        tree->setHeaderLabels({QStringLiteral("Caption"), QStringLiteral("Last Used")});
        layout->addWidget(list = new QListWidget);
        list->addItem(QStringLiteral("An entry"));
        layout->addWidget(memo = new QTextEdit(QStringLiteral("Memo text")));
        layout->addWidget(spin = new QSpinBox);
        // "Never" does have a line in the file, so the later check shows that the spin box's
        // editor is skipped on purpose rather than just missing a translation.
        spin->findChild<QLineEdit *>()->setText(QStringLiteral("Never")); // a value, not a caption
        layout->addWidget(empty = new QLabel);
        window.setCentralWidget(central);

        QMenu *menu = window.menuBar()->addMenu(QStringLiteral("File"));
        exitAction = menu->addAction(QStringLiteral("Exit"));
        // The reload action's tool tip, "Tip", is translated separately from its text.
        reloadAction = window.addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Reload"));
        reloadAction->setToolTip(QStringLiteral("Tip"));
        // "Ready" has a line in the file, yet the test expects it unchanged, so status bar panels
        // are left alone on purpose.
        window.statusBar()->addWidget(panel = new QLabel(QStringLiteral("Ready")));
        // This action has no parent, so it is outside the window's object tree and reachable only
        // as an action of the menu. The "Open-de" check shows that TranslateForm also reaches
        // actions through the widgets that show them.
        unowned = new QAction(QStringLiteral("Open"));
        menu->addAction(unowned);
    }
    // The destructor body runs before the members are destroyed, so the action is deleted while
    // the menu still lists it. Deleting a QAction removes it from the widgets it was added to.
    ~TranslateFormTest() override { delete unowned; }

    QTemporaryDir m_dir;
    SettingsStore store;
    QMainWindow window;
    // These widgets are owned by the window's object tree; only unowned must be deleted by hand.
    QLabel *label, *panel, *empty;
    QPushButton *button;
    QCheckBox *check;
    QGroupBox *group;
    QTabWidget *tabs;
    QLineEdit *edit;
    QComboBox *combo;
    QTreeWidget *tree;
    QListWidget *list;
    QTextEdit *memo;
    QSpinBox *spin;
    QAction *exitAction, *reloadAction, *unowned;
};
}

TEST_F(TranslateFormTest, TranslatesCaptionsHintsEntriesAndHeaders)
{
    TranslateForm(&window, store, m_dir.path() + QLatin1Char('/'));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Settings-de"));
    EXPECT_EQ(label->text(), QStringLiteral("Name:-de"));
    EXPECT_EQ(button->text(), QStringLiteral("&Save-de"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Save the item-de"));
    EXPECT_EQ(check->text(), QStringLiteral("Active-de"));
    EXPECT_EQ(group->title(), QStringLiteral("Options-de"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("General-de"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Advanced-de"));
    // A line edit's text is translated, unlike the spin box's inner editor and the memo checked
    // below.
    EXPECT_EQ(edit->text(), QStringLiteral("typed text-de"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Ask-de"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Image-de"));
    // An entry with no line in the file keeps its English text.
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Unknown"));
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Caption-de"));
    EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("Last Used-de"));
    // The File menu is reached as the menu bar's first action, because its title is the text of
    // that action.
    EXPECT_EQ(window.menuBar()->actions().value(0)->text(), QStringLiteral("File-de"));
    EXPECT_EQ(exitAction->text(), QStringLiteral("Exit-de"));
    EXPECT_EQ(reloadAction->text(), QStringLiteral("Reload-de"));
    EXPECT_EQ(reloadAction->toolTip(), QStringLiteral("Tip-de"));
    EXPECT_EQ(unowned->text(), QStringLiteral("Open-de"));

    // Left alone: list contents, memo contents, status bar panels, values and empty texts.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("An entry"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Memo text"));
    EXPECT_EQ(panel->text(), QStringLiteral("Ready"));
    EXPECT_EQ(spin->findChild<QLineEdit *>()->text(), QStringLiteral("Never"));
    EXPECT_TRUE(empty->text().isEmpty());
}

// The language is switched to English after the fixture chose Deutsch, while Deutsch.clf is still
// in the folder. The three texts checked must stay English, so the Deutsch lines are not applied.
TEST_F(TranslateFormTest, EnglishChangesNothing)
{
    Write(store, Keys::Language, QStringLiteral("English"));
    TranslateForm(&window, store, m_dir.path() + QLatin1Char('/'));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(button->text(), QStringLiteral("&Save"));
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Ask"));
}

// The file is overwritten with swapped pairs. "Exit" becomes "File", and a second lookup would
// turn it back into "Exit"; "Open" becomes "Reload", and a second lookup would turn it back into
// "Open". The expected values therefore prove that each text is looked up exactly once.
TEST_F(TranslateFormTest, EachTextIsTranslatedOnce)
{
    // A translation that is itself an English key must not be looked up again.
    WriteFileAtomically(m_dir.path() + QStringLiteral("/Deutsch.clf"),
                        QByteArray("[Strings]\nExit=File\nFile=Exit\nReload=Open\nOpen=Reload\n"));
    TranslateForm(&window, store, m_dir.path() + QLatin1Char('/'));
    EXPECT_EQ(exitAction->text(), QStringLiteral("File"));
    EXPECT_EQ(window.menuBar()->actions().value(0)->text(), QStringLiteral("Exit"));
    EXPECT_EQ(reloadAction->text(), QStringLiteral("Open"));
    EXPECT_EQ(unowned->text(), QStringLiteral("Reload"));
}
