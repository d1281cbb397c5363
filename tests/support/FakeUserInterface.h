/*
 * Stands in for the program's user interface: each call is appended to a list or counted,
 * questions are answered from a script, and the "Last copied" entry is kept in three fields.
 */
#pragma once
#include "core/Prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

// Records what the logic shows and answers questions from a script (then with the first button).
class FakeUserInterface final : public IUserInterface
{
public:
    QList<Button> answers; // consumed front to back
    QStringList questions, messages, statusTexts, alerts;
    int alertsClosed = 0;
    // Goes up with setBusyCursor(true) and down with false, so zero after an operation shows the
    // calls were paired.
    int busyDepth = 0;
    int processEventsCalls = 0;
    // Raised by beginItemUpdate and lowered by endItemUpdate, so zero means every begin had its
    // end.
    int itemUpdateDepth = 0;
    QString lastCopiedCaption;
    int lastCopiedKind = -1;
    bool lastCopiedShown = false;

    Button ask(const QString &text, const QList<Button> &buttons) override
    {
        questions << text;
        if (!answers.isEmpty())
            return answers.takeFirst();
        // With the script used up, the first offered button is the answer, or Ok when no buttons
        // were offered.
        return buttons.value(0, Button::Ok);
    }
    void showMessage(const QString &text) override { messages << text; }
    void setStatusText(const QString &text) override { statusTexts << text; }
    void showAlert(const QString &caption, const QString &text, int displayMs) override
    {
        // Caption, text and display time are joined with '|' so one string comparison checks all
        // three.
        alerts << caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(displayMs);
    }
    void closeAlerts() override { ++alertsClosed; }
    void setBusyCursor(bool busy) override { busyDepth += busy ? 1 : -1; }
    void processEvents() override { ++processEventsCalls; }
    void beginItemUpdate() override { ++itemUpdateDepth; }
    void endItemUpdate() override { --itemUpdateDepth; }
    void showLastCopied(const QString &caption, int contentType) override
    {
        lastCopiedCaption = caption;
        lastCopiedKind = contentType;
        lastCopiedShown = true;
    }
    void clearLastCopied() override
    {
        lastCopiedCaption.clear();
        // -1 is also the starting value, meaning no entry is shown.
        lastCopiedKind = -1;
        lastCopiedShown = false;
    }
};
