/*
 * A seam bound to one program folder. Its RemoveUpdateFolder goes to RemoveUpdateFolderOf, which
 * removes the update folder under that program folder unless the folder is in use.
 */
#include "ShellUpdateSeams.h"

#include "AppTexts.h"

#include "durable/FolderUse.h"

#include <QFile>

CShellUpdateSeams::CShellUpdateSeams(const QString& programFolder)
    : m_strProgramFolder(programFolder)
{
}

void CShellUpdateSeams::RemoveUpdateFolder()
{
    RemoveUpdateFolderOf(m_strProgramFolder);
}

void RemoveUpdateFolderOf(const QString& programFolder)
{
    durable::RemoveFolderUnlessInUse(QFile::encodeName(programFolder + AppText::UpdateFolder).toStdString());
}
