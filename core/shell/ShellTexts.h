#pragma once

#include <QString>
#include <QStringList>

// The texts of opening files and links with the desktop's program, and of
// running command lines.
namespace ShellTexts {

// The desktop's opener found no program for the target (%1 the file's full
// path or the link).
inline const QString OpenFailed = QStringLiteral("无法打开“%1”：本机没有可以打开它的程序。");

// The one shell that runs command lines: the command reader follows its
// language and no other.
inline const QString CommandShell = QStringLiteral("/bin/dash");

// dash's reserved words, which begin or end its compound commands.
inline const QStringList ReservedWords = {
    QStringLiteral("if"),    QStringLiteral("then"), QStringLiteral("else"), QStringLiteral("elif"),
    QStringLiteral("fi"),    QStringLiteral("do"),   QStringLiteral("done"), QStringLiteral("while"),
    QStringLiteral("until"), QStringLiteral("for"),  QStringLiteral("case"), QStringLiteral("esac"),
    QStringLiteral("in"),    QStringLiteral("{"),    QStringLiteral("}"),    QStringLiteral("!"),
};
// The other shells' reserved words made of letters.
inline const QStringList OtherReservedWords = {
    QStringLiteral("select"), QStringLiteral("function"), QStringLiteral("time"),   QStringLiteral("coproc"),
    QStringLiteral("repeat"), QStringLiteral("foreach"),  QStringLiteral("end"),    QStringLiteral("nocorrect"),
};

// Commands of the shell that read their arguments again as commands.
inline const QStringList CommandReaders = {QStringLiteral("eval"), QStringLiteral("trap"), QStringLiteral("alias")};

// Shells: their options and their first operand (the text of -c, or a
// script file) are read as commands.
inline const QStringList Shells = {
    QStringLiteral("sh"),   QStringLiteral("dash"),  QStringLiteral("bash"),  QStringLiteral("rbash"),
    QStringLiteral("ksh"),  QStringLiteral("ksh93"), QStringLiteral("mksh"),  QStringLiteral("lksh"),
    QStringLiteral("pdksh"), QStringLiteral("zsh"),  QStringLiteral("ash"),   QStringLiteral("yash"),
    QStringLiteral("posh"), QStringLiteral("csh"),   QStringLiteral("tcsh"),  QStringLiteral("fish"),
};

// Commands of the shell that read a script file (/dev/stdin too) as
// commands, as a command's name only: "." is a folder elsewhere.
inline const QStringList ScriptReaders = {QStringLiteral("."), QStringLiteral("source")};

// Programs that hand their arguments to a shell as one command line.
inline const QStringList ShellRunners = {
    QStringLiteral("su"),     QStringLiteral("sudo"),   QStringLiteral("doas"),     QStringLiteral("runuser"),
    QStringLiteral("ssh"),    QStringLiteral("watch"),  QStringLiteral("script"),   QStringLiteral("flock"),
    QStringLiteral("parallel"), QStringLiteral("tmux"), QStringLiteral("screen"),   QStringLiteral("sg"),
};

// Programs that start a program named by one of their arguments.
inline const QStringList ProgramStarters = {
    QStringLiteral("env"),     QStringLiteral("nohup"),   QStringLiteral("timeout"), QStringLiteral("nice"),
    QStringLiteral("ionice"),  QStringLiteral("xargs"),   QStringLiteral("exec"),    QStringLiteral("command"),
    QStringLiteral("builtin"), QStringLiteral("time"),    QStringLiteral("setsid"),  QStringLiteral("stdbuf"),
    QStringLiteral("chroot"),  QStringLiteral("taskset"), QStringLiteral("unshare"), QStringLiteral("nsenter"),
    QStringLiteral("busybox"), QStringLiteral("find"),    QStringLiteral("chrt"),    QStringLiteral("systemd-run"),
    QStringLiteral("fakeroot"), QStringLiteral("strace"), QStringLiteral("ltrace"),  QStringLiteral("valgrind"),
};

// Options of a shell that take the next word as their argument.
inline const QStringList ShellOptionsWithArgument = {
    QStringLiteral("--rcfile"), QStringLiteral("--init-file"),
};

} // namespace ShellTexts
