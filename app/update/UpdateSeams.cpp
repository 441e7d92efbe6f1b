/*
 * Supplies the default seams the update stages call: messages through the program's sink, a Yes/No
 * question box, and the updater's start by posix_spawn. StartUpdater prepares spawn file actions
 * and attributes, spawns with this program's environment, then frees both whether or not the spawn
 * worked.
 */
#include "UpdateSeams.h"

#include "UpdateTexts.h"
#include "state/MessageSink.h"

#include <QMessageBox>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

// The process environment, handed unchanged to the spawned updater.
extern char** environ;

int UpdateSeams::StartUpdater(const QString& programFolder, const QString& updaterSwitch)
{
    return ::StartUpdater(programFolder, updaterSwitch);
}

void UpdateSeams::ShowMessage(const QString& text)
{
    ::ShowMessage(text);
}

bool UpdateSeams::AskYesNo(const QString& text, const QString& caption)
{
    // A box with no parent window; any answer but Yes reads false.
    return QMessageBox::question(nullptr, caption, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

int StartUpdater(const QString& programFolder, const QString& updaterSwitch)
{
    const QByteArray path = (programFolder + UpdateTexts::UpdaterName).toLocal8Bit();
    const QByteArray argument = ("-" + updaterSwitch).toLocal8Bit();
    const QByteArray folder = programFolder.toLocal8Bit();

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init(&files) != 0)
        return -1;
    // Only the file actions are held at this point, so only they are freed.
    if (::posix_spawnattr_init(&attributes) != 0) {
        ::posix_spawn_file_actions_destroy(&files);
        return -1;
    }
    ::posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addchdir_np(&files, folder.constData());
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // argv[0] is the updater's own path, and the list ends in nullptr as exec requires.
    char* const arguments[] = {const_cast<char*>(path.constData()), const_cast<char*>(argument.constData()),
                               nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, path.constData(), &files, &attributes, arguments, environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&files);
    // Its priority is left as it is: while the updater waits it takes no
    // processor time, and the programs it starts inherit its priority, which
    // a user cannot raise again once it is lowered.
    return error == 0 ? 1 : -1;
}
