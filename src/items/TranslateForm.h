#pragma once
#include <QString>

#include <functional>

class QWidget;
class SettingsStore;
class LanguageFile;

// Rewrites the texts of a window in the chosen language, once, when the window is created: its title;
// the texts of labels and buttons (check boxes included), group box titles, tab texts, the texts of
// actions (menus, tool bars), every tool tip, the current text of line edits, every combo box entry, and
// the horizontal header captions of item views. Nothing else: list contents, text edits and status bar
// panels keep their texts. Empty texts are left alone. Does nothing while "Language" is "English".
void TranslateForm(QWidget *window, const SettingsStore &store, const QString &settingsFolder);

// The same with a language file already read.
void TranslateForm(QWidget *window, const LanguageFile &language);

// The same walk with any lookup (a test records which texts a window asks for).
void TranslateForm(QWidget *window, const std::function<QString(const QString &)> &lookup);
