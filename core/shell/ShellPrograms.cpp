#include "shell/ShellPrograms.h"

#include <QHash>
#include <QSet>

namespace ShellPrograms {

namespace {

Program Of(Kind kind)
{
    Program program;
    program.kind = kind;
    return program;
}

Program Starter(QStringList optionsWithArgument, int operands = 0)
{
    Program program = Of(Kind::Starter);
    program.optionsWithArgument = std::move(optionsWithArgument);
    program.operands = operands;
    return program;
}

const QHash<QString, Program>& Table()
{
    static const QHash<QString, Program> table = [] {
        QHash<QString, Program> programs;
        for (const char* name : {"eval", "trap", "alias"})
            programs.insert(QLatin1String(name), Of(Kind::CommandReader));
        Program shell = Of(Kind::Shell);
        shell.optionsWithArgument = {"--rcfile", "--init-file"};
        shell.lettersWithArgument = QStringLiteral("oO");
        for (const char* name : {"sh", "dash", "bash", "rbash", "ksh", "ksh93", "mksh", "lksh", "pdksh", "zsh", "ash",
                                 "yash", "posh", "csh", "tcsh", "fish"})
            programs.insert(QLatin1String(name), shell);
        for (const char* name : {".", "source"})
            programs.insert(QLatin1String(name), Of(Kind::ScriptReader));
        for (const char* name : {"su", "sudo", "doas", "runuser", "ssh", "watch", "script", "flock", "parallel",
                                 "tmux", "screen", "sg", "capsh", "pkexec"})
            programs.insert(QLatin1String(name), Of(Kind::ShellRunner));
        for (const char* name : {"find", "xargs", "systemd-run", "strace", "ltrace", "valgrind", "unshare", "nsenter",
                                 "setpriv", "prlimit", "setarch", "linux32", "linux64", "firejail", "bwrap", "busybox"})
            programs.insert(QLatin1String(name), Of(Kind::ScanningStarter));
        for (const char* name : {"[", "test", ":", "true", "false"})
            programs.insert(QLatin1String(name), Of(Kind::NoOptions));
        Program builtin = Of(Kind::Data);
        builtin.optionsEndAtOperand = true;
        programs.insert("printf", builtin);
        programs.insert("echo", builtin);

        Program env = Starter({"-u", "--unset", "-C", "--chdir"});
        env.splitOptions = {"-S", "--split-string"};
        env.takesAssignments = true;
        programs.insert("env", env);
        programs.insert("nohup", Starter({}));
        programs.insert("exec", Starter({}));
        programs.insert("command", Starter({}));
        programs.insert("builtin", Starter({}));
        programs.insert("time", Starter({"-f", "--format", "-o", "--output"}));
        programs.insert("nice", Starter({"-n", "--adjustment"}));
        programs.insert("ionice", Starter({"-c", "--class", "-n", "--classdata"}));
        programs.insert("timeout", Starter({"-s", "--signal", "-k", "--kill-after"}, 1));
        programs.insert("setsid", Starter({}));
        programs.insert("stdbuf", Starter({"-i", "--input", "-o", "--output", "-e", "--error"}));
        programs.insert("chroot", Starter({"--userspec", "--groups"}, 1));
        programs.insert("taskset", Starter({}, 1));
        programs.insert("chrt", Starter({}, 1));
        programs.insert("fakeroot", Starter({"-l", "--lib", "--faked", "-s", "-i"}));
        return programs;
    }();
    return table;
}

const QSet<QString>& ReservedWords()
{
    static const QSet<QString> words = {"if", "then", "else", "elif", "fi",  "do", "done", "while",
                                        "until", "for", "case", "esac", "in", "{", "}",    "!"};
    return words;
}

const QSet<QString>& OtherReservedWords()
{
    static const QSet<QString> words = {"select", "function", "time", "coproc", "repeat", "foreach", "end", "nocorrect"};
    return words;
}

} // namespace

QString BaseName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

const Program& Find(const QString& name)
{
    static const Program data;
    const auto found = Table().constFind(name.contains(u'/') ? BaseName(name) : name);
    return found == Table().cend() ? data : *found;
}

bool IsShell(const QString& name)
{
    return Find(name).kind == Kind::Shell;
}

bool IsReservedWord(const QString& word)
{
    return ReservedWords().contains(word);
}

bool IsAnyShellsReservedWord(const QString& word)
{
    return ReservedWords().contains(word) || OtherReservedWords().contains(word);
}

} // namespace ShellPrograms
