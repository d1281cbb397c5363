/*
 * Shows the item commands' dialogs, each parented to the owner window. It remembers the folder of
 * the last chosen save file or folder, so the next save or folder dialog opens there; until then
 * it opens in the home folder.
 */
#include "DialogCommandDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

bool DialogCommandDialogs::askText(const QString &prompt, QString &answer)
{
    bool ok = false;
    answer = QInputDialog::getText(m_owner, QStringLiteral("Hoardly"), prompt, QLineEdit::Normal, QString(), &ok);
    return ok;
}

QString DialogCommandDialogs::chooseSaveFile(const QString &fileName, const QString &defaultSuffix)
{
    QFileDialog dialog(m_owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The command asks its own overwrite question, so the dialog's question is turned off to avoid
    // asking twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDirectory(m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder);
    // The dialog appends this suffix only to a name typed without an extension; an empty suffix
    // adds nothing.
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString DialogCommandDialogs::chooseFolder()
{
    const QString chosen = QFileDialog::getExistingDirectory(m_owner, QString(),
                                                             m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder);
    // A cancelled folder dialog returns an empty string and leaves the remembered folder
    // unchanged.
    if (!chosen.isEmpty())
        m_lastFolder = chosen;
    return chosen;
}
