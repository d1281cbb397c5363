/*
 * Each method returns its preset field at once. askText copies textAnswer into the caller's string
 * even when textAccepted is false. Every text prompt is kept, while chooseSaveFile keeps only the
 * latest proposed name and suffix, so the counts tell how many save and folder dialogs ran.
 */
#pragma once
#include "commands/CommandDialogs.h"

#include <QStringList>

// Answers the item commands' dialogs from a script and records what they proposed.
class FakeCommandDialogs final : public ICommandDialogs
{
public:
    QString textAnswer;
    bool textAccepted = true;
    QString saveAnswer;   // empty: cancelled
    QString folderAnswer; // empty: cancelled

    QStringList prompts;
    QString proposedName, proposedSuffix;
    int saveDialogs = 0, folderDialogs = 0;

    bool askText(const QString &prompt, QString &answer) override
    {
        prompts << prompt;
        answer = textAnswer;
        return textAccepted;
    }
    QString chooseSaveFile(const QString &fileName, const QString &defaultSuffix) override
    {
        ++saveDialogs;
        proposedName = fileName;
        proposedSuffix = defaultSuffix;
        return saveAnswer;
    }
    QString chooseFolder() override
    {
        ++folderDialogs;
        return folderAnswer;
    }
};
