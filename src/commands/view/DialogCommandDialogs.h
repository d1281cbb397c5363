#pragma once
#include "commands/CommandDialogs.h"

#include <QPointer>
#include <QWidget>

// The item commands' dialogs: an input box, the save dialog and the folder dialog, owned by a window.
// The save dialog does not ask about overwriting itself: the command asks its own question.
class DialogCommandDialogs final : public ICommandDialogs
{
public:
    explicit DialogCommandDialogs(QWidget *owner) : m_owner(owner) {}

    bool askText(const QString &prompt, QString &answer) override;
    QString chooseSaveFile(const QString &fileName, const QString &defaultSuffix) override;
    QString chooseFolder() override;

private:
    QPointer<QWidget> m_owner;
    QString m_lastFolder; // where the last save went: the next dialog starts there
};
