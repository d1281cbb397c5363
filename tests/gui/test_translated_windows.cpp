// Every text the windows hand to TranslateForm, and every text of the item list's menus and filter lists,
// has a line in each language file shipped in translations/. The texts are recorded from the real
// windows, so a caption added to a window without a translation fails here.
#include "app/Application.h"
#include "app/BugReportWindow.h"
#include "app/MainWindow.h"
#include "core/settings/LanguageFile.h"
#include "core/settings/SettingsFile.h"
#include "items/ColumnFilterPopup.h"
#include "items/ItemHeaderMenu.h"
#include "items/ItemListView.h"
#include "items/ItemTableModel.h"
#include "items/TranslateForm.h"
#include "platform/PlatformServices.h"
#include "quickaccess/SideBar.h"
#include "settings/SettingsDialog.h"

#include "support/FakeHttpClient.h"
#include "support/TestState.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString translationsDir()
{
    return QStringLiteral(HOARDLY_SOURCE_DIR "/translations/");
}

// Texts a window shows that are values, not captions: numbers, single keys and modifier names, date and
// time formats, paths, the program's own name with its version, and rich text.
bool isCaption(const QString &text)
{
    static const QRegularExpression value(
        QStringLiteral(R"(^[^A-Za-z]*$|^.$|yyyy|nn|^Hoardly \d|^[A-Z]{2,5}\+?$|^F\d+$|^/|^<)"));
    // Tool tips that end in a shortcut are set again from their English hint whenever the language changes.
    static const QRegularExpression shortcut(QStringLiteral(R"( \((Ctrl|Shift|Alt|Del|F\d)[^)]*\)$)"));
    return !value.match(text).hasMatch() && !shortcut.match(text).hasMatch();
}

// A label the program filled from a looked-up part and a value ("Language: English"); the part has a line.
bool isComposed(const QString &text, const LanguageFile &translations)
{
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    return colon > 0 && (translations.contains(text.left(colon + 1)) || translations.contains(text.left(colon)));
}
} // namespace

TEST(TranslatedWindows, EveryCaptionHasATranslationInEachShippedFile)
{
    QSet<QString> texts;
    const auto record = [&texts](const QString &text) {
        if (isCaption(text))
            texts.insert(text);
        return text;
    };

    QTemporaryDir dir;
    Application app(dir.filePath(QStringLiteral("hoardly")), CreatePlatformServices());
    ASSERT_EQ(app.start(), Application::StartResult::Running);
    // The main window, its notification menu and every other window the program made.
    for (QWidget *window : QApplication::topLevelWidgets())
        TranslateForm(window, record);
    auto *list = app.mainWindow()->findChild<ItemListView *>();
    ASSERT_NE(list, nullptr);
    for (int column = 0; column < ItemTableModel::ColumnCount; ++column) {
        std::unique_ptr<QMenu> menu(CreateItemHeaderMenu(*list, column, record, nullptr));
        ColumnFilterPopup popup(*list, column, record);
    }

    TestState t;
    FakeHttpClient http;
    SettingsDialogServices services;
    services.http = &http;
    services.checkVersion = [](const std::function<void(bool)> &) {};
    SettingsDialog settings(t.state, services);
    TranslateForm(&settings, record);
    SideBar sidebar(t.state);
    TranslateForm(&sidebar, record);
    BugReportWindow bugReport(QStringLiteral("report"), QStringLiteral("support@example.org"), record);
    TranslateForm(&bugReport, record);

    ASSERT_GT(texts.size(), 80) << "too few texts were recorded";
    const QStringList languages = QDir(translationsDir()).entryList({QStringLiteral("*.clf")}, QDir::Files);
    ASSERT_GE(languages.size(), 2);
    for (const QString &language : languages) {
        QFile file(translationsDir() + language);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const LanguageFile translations = LanguageFile::fromBytes(file.readAll());
        for (const QString &text : texts)
            EXPECT_TRUE(translations.contains(text) || isComposed(text, translations)) << language.toStdString() << " has no line for \"" << text.toStdString() << "\"";
    }
}
