#pragma once
#include <QComboBox>

#include <functional>

class QStatusBar;
struct SharedState;

// The language chooser of the main window's status bar: "English" and the language files of the settings
// folder in use, read again each time the list opens (so a file just downloaded, or another working
// folder's files, show at once). Only an entry of the list can be chosen. Its entries are names of files
// and stay as they are in every language.
class LanguageChooser final : public QComboBox
{
    Q_OBJECT
public:
    LanguageChooser(SharedState &state, QWidget *parent = nullptr);

    // Lists the languages again and shows the one in use.
    void fill();
    void showPopup() override;

protected:
    void showEvent(QShowEvent *event) override;

signals:
    // The user chose a language file: the windows are to show its texts now.
    void languageApplied();

private:
    void choose(const QString &text);

    SharedState &m_state;
};

// Puts a chooser at the right end of the status bar; applyLanguage runs after each language chosen.
LanguageChooser *AddLanguageChooser(QStatusBar *statusBar, SharedState &state, std::function<void()> applyLanguage);
