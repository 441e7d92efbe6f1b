/*
 * Builds a lookup table, once on first use, from command names to Program records that say how
 * each program's words are read: as data, as commands a shell reads again, as code of another
 * language, or as the name of a program it starts. Small builders (Of, Starter, Interpreter,
 * ScriptInterpreter) fill in only the fields a kind needs. AddInterpreters and GitSubcommands add
 * the interpreters, and git's entry points into a second static table. Find looks a name up by its
 * base name, falls back to an interpreter name with a version suffix, and returns a shared Data
 * record for anything else. The remaining functions answer set questions about git settings,
 * shells and reserved words.
 */
#include "shell/ShellPrograms.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace ShellPrograms {

namespace {

// Every other field keeps its default, so Of(Kind::Data) is a program with no options, no code
// words and no subcommands.
Program Of(Kind kind)
{
    Program program;
    program.kind = kind;
    return program;
}

// operands counts the words between the starter's options and the program it runs, e.g. 1 for
// timeout's duration in "timeout 5 cmd" or chroot's new root.
Program Starter(QStringList optionsWithArgument, int operands = 0)
{
    Program program = Of(Kind::Starter);
    program.optionsWithArgument = std::move(optionsWithArgument);
    program.operands = operands;
    return program;
}

// An interpreter: its code options, the options whose argument is data,
// the letters of those in clusters.
Program Interpreter(QStringList codeOptions, QStringList optionsWithArgument = {}, QString lettersWithArgument = {})
{
    Program program = Of(Kind::Interpreter);
    // The copy must come before the move on the next line, since that move empties the list; every
    // code option therefore also counts as giving the program.
    program.programOptions = codeOptions;
    program.codeOptions = std::move(codeOptions);
    program.optionsWithArgument = std::move(optionsWithArgument);
    program.lettersWithArgument = std::move(lettersWithArgument);
    return program;
}

// A program whose script is its first operand, unless an option gave it.
Program ScriptInterpreter(QStringList codeOptions, QStringList fileOptions, QStringList optionsWithArgument,
                          QString lettersWithArgument)
{
    // codeOptions is passed by copy here, so it still holds its words below, where the file
    // options are added to programOptions.
    Program program = Interpreter(codeOptions, std::move(optionsWithArgument), std::move(lettersWithArgument));
    program.programOptions = codeOptions + fileOptions;
    // With no -e or -f, the first operand is the script: in "sed s/a/b/ file" the word s/a/b/ is
    // code.
    program.codeOperand = 0;
    return program;
}

// git's subcommands that run commands given to them; the others read their
// words as data.
const QHash<QString, Program>& GitSubcommands()
{
    // Built once on first call; because the table has static storage, the Program for git can keep
    // a pointer to it.
    static const QHash<QString, Program> subcommands = [] {
        QHash<QString, Program> git;
        // config reads no code options, but with settingsRunCommands the value after a setting
        // name that SettingRunsCommand accepts is code, e.g. git config alias.x '!cmd'.
        Program config =
            Interpreter({}, {"-f", "--file", "--blob", "--type", "--default", "--comment", "--value"}, "f");
        config.settingsRunCommands = true;
        git.insert("config", config);
        git.insert("rebase", Interpreter({"-x", "--exec"}, {"--onto", "-s", "--strategy", "-X", "--strategy-option"}));
        git.insert("difftool", Interpreter({"-x", "--extcmd"}, {"-t", "--tool"}));
        for (const char* name : {"clone", "ls-remote", "fetch-pack"})
            git.insert(QLatin1String(name),
                       Interpreter({"-u", "--upload-pack", "--exec"},
                                   {"-o", "--origin", "-b", "--branch", "--depth", "-c", "--config"}));
        for (const char* name : {"fetch", "pull", "archive", "remote"})
            git.insert(QLatin1String(name), Interpreter({"--upload-pack", "--exec"}));
        for (const char* name : {"push", "send-pack"})
            git.insert(QLatin1String(name), Interpreter({"--receive-pack", "--exec"}));
        git.insert("grep",
                   Interpreter({"-O", "--open-files-in-pager"}, {"-e", "-f", "-A", "-B", "-C", "-m", "--max-depth"}));
        git.insert("filter-branch", Interpreter({"--env-filter", "--tree-filter", "--index-filter", "--parent-filter",
                                                 "--msg-filter", "--commit-filter", "--tag-name-filter"},
                                                {"-d", "--subdirectory-filter", "--original"}));
        git.insert("send-email", Interpreter({"--sendmail-cmd", "--smtp-server"}));
        // These inner tables are static too, so the subcommands pointers stored in the records
        // stay valid after the lambda returns; "git submodule foreach" hands its words to a shell.
        static const QHash<QString, Program> submodule = {{"foreach", Of(Kind::ShellRunner)}};
        Program submoduleCommand = Interpreter({});
        submoduleCommand.subcommands = &submodule;
        git.insert("submodule", submoduleCommand);
        // "git bisect run" starts the program named by its first word, with no options of its own.
        static const QHash<QString, Program> bisect = {{"run", Starter({})}};
        Program bisectCommand = Interpreter({});
        bisectCommand.subcommands = &bisect;
        git.insert("bisect", bisectCommand);
        return git;
    }();
    return subcommands;
}

// The programs whose words are partly code of another language.
void AddInterpreters(QHash<QString, Program>& programs)
{
    // -f and --file are both program options and options with an argument, so in "sed -f x.sed
    // file" x.sed is the argument and no operand is code.
    Program sed =
        ScriptInterpreter({"-e", "--expression"}, {"-f", "--file"}, {"-f", "--file", "-l", "--line-length"}, "fl");
    // sed -i.bak takes ".bak" as the argument of i only when it is joined; a bare -i takes no next
    // word.
    sed.lettersWithJoinedArgument = QStringLiteral("i");
    sed.language = CodeLanguage::Sed;
    programs.insert("sed", sed);
    const Program awk = ScriptInterpreter({"-e", "--source"}, {"-f", "--file", "-E", "--exec"},
                                          {"-v", "--assign", "-F", "--field-separator", "-f", "--file", "-W", "-E",
                                           "--exec", "-i", "--include", "-l", "--load"},
                                          "vFfWEil");
    for (const char* name : {"awk", "gawk", "mawk", "nawk", "original-awk"})
        programs.insert(QLatin1String(name), awk);
    // Perl's code options are -e, -E, -M and -m, but only -e and -E are kept as program options
    // (248), so "perl -Mstrict" with no operand still reads its code from its input.
    Program perl = Interpreter({"-e", "-E", "-M", "-m"}, {"-I"}, "I");
    perl.lettersWithJoinedArgument = QStringLiteral("ixdDCFV"); // -l and -0 take digits only
    perl.language = CodeLanguage::Perl;
    perl.programOptions = {"-e", "-E"};
    // With no operand and no -e or -E, e.g. "perl <<EOF", the here-document is code.
    perl.codeFromInputBelow = 1;
    programs.insert("perl", perl);
    Program python = Interpreter({"-c", "-m"}, {"-W", "-X", "--check-hash-based-pycs"}, "WX");
    python.codeFromInputBelow = 1;
    programs.insert("python", python);
    programs.insert("pypy", python);
    Program ruby = Interpreter({"-e"}, {"-I", "-r", "-C", "-E", "-F", "--encoding"}, "IrCEF");
    ruby.lettersWithJoinedArgument = QStringLiteral("0iKTWx");
    ruby.codeFromInputBelow = 1;
    programs.insert("ruby", ruby);
    Program node = Interpreter({"-e", "--eval", "-p", "--print"},
                                     {"-r", "--require", "--import", "--loader", "--input-type", "-C", "--conditions"},
                                     "rC");
    node.codeFromInputBelow = 1;
    programs.insert("node", node);
    programs.insert("nodejs", node);
    Program php = Interpreter({"-r", "-B", "-R", "-E"}, {"-c", "-d", "-f", "-z", "-t", "-S"}, "cdfztS");
    php.codeFromInputBelow = 1;
    programs.insert("php", php);
    Program lua = Interpreter({"-e"}, {"-l"}, "l");
    programs.insert("lua", lua);
    programs.insert("luajit", Interpreter({"-e"}, {"-l", "-j", "-O"}, "ljO"));
    programs.insert("Rscript", Interpreter({"-e"}));
    // Adding -f to the program options means "dc -f file" does not read its input as code, while
    // the file name itself stays data because -f is not a code option.
    Program dc = Interpreter({"-e", "--expression"}, {"-f", "--file"}, "f");
    dc.programOptions += {"-f", "--file"};
    dc.codeFromInputBelow = 1;
    programs.insert("dc", dc);
    Program expect = Interpreter({"-c"}, {"-f"}, "f");
    expect.programOptions += QStringLiteral("-f");
    expect.codeFromInputBelow = 1;
    programs.insert("expect", expect);
    programs.insert("gdb", Interpreter({"-ex", "--ex", "-eval-command", "--eval-command", "-iex", "--iex"},
                                       {"-x", "--x", "-p", "--pid", "-cd", "--cd"}));
    programs.insert("make", Interpreter({"--eval"}, {"-f", "--file", "--makefile", "-C", "--directory", "-I",
                                                     "--include-dir", "-j", "--jobs", "-o", "-W"},
                                        "fCIjoW"));
    Program tar = Interpreter({"--to-command", "--checkpoint-action", "--use-compress-program", "-I", "--info-script",
                               "--new-volume-script", "-F", "--rsh-command", "--rmt-command"},
                              {"-f", "--file", "-C", "--directory", "-b", "--blocking-factor", "-g",
                               "--listed-incremental", "-K", "--starting-file", "-L", "--tape-length", "-N",
                               "--newer", "--after-date", "-T", "--files-from", "-V", "--label", "-X",
                               "--exclude-from", "-H", "--format", "--transform", "--xform", "--exclude"},
                              "fCbgKLNTVXH");
    // A first word without "-" is an option cluster, as in "tar cf x.tar dir".
    tar.bundledFirstWord = true;
    programs.insert("tar", tar);
    programs.insert("bsdtar", tar);
    Program git = Interpreter({"-c"}, {"-C", "--git-dir", "--work-tree", "--namespace", "--super-prefix",
                                       "--config-env", "--list-cmds"},
                              "C");
    git.subcommands = &GitSubcommands();
    programs.insert("git", git);
    Program sqlite = Interpreter({"-cmd", "--cmd"}, {"-init", "--init", "-separator", "--separator", "-newline",
                                                     "--newline", "-nullvalue", "--nullvalue", "-vfs", "--vfs"});
    // Operand 0 is the database file and operand 1 the SQL; with fewer than two operands, e.g.
    // "sqlite3 db <<EOF", the input is code.
    sqlite.codeOperand = 1;
    sqlite.codeFromInputBelow = 2;
    programs.insert("sqlite3", sqlite);
    Program psql = Interpreter({"-c", "--command"}, {"-d", "--dbname", "-h", "--host", "-p", "--port", "-U",
                                                     "--username", "-f", "--file", "-o", "--output", "-v", "--set",
                                                     "--variable"},
                               "dhpUfov");
    psql.programOptions += {"-f", "--file"};
    // No operand count reaches INT_MAX, so psql reads its input as code whenever neither -c nor -f
    // gave the program.
    psql.codeFromInputBelow = std::numeric_limits<int>::max();
    programs.insert("psql", psql);
    Program mysql =
        Interpreter({"-e", "--execute"}, {"-h", "--host", "-u", "--user", "-D", "--database", "-P", "--port"}, "huDP");
    mysql.codeFromInputBelow = std::numeric_limits<int>::max();
    for (const char* name : {"mysql", "mariadb"})
        programs.insert(QLatin1String(name), mysql);
    // Commands these run through a shell, locally or on the other machine.
    programs.insert("rsync", Interpreter({"-e", "--rsh", "--rsync-path"}, {"-f", "--filter", "--exclude", "--include",
                                                                           "--files-from", "--log-file", "-T",
                                                                           "--temp-dir"},
                                         "fT"));
    for (const char* name : {"scp", "sftp"})
        programs.insert(QLatin1String(name),
                        Interpreter({"-o", "-S"}, {"-i", "-F", "-P", "-l", "-c", "-J", "-D"}, "iFPlcJD"));
    programs.insert("zip",
                    Interpreter({"-TT", "--unzip-command"}, {"-b", "-n", "-t", "-tt", "-x", "-i", "-O", "--out"}));
}

const QHash<QString, Program>& Table()
{
    // QHash::insert replaces an earlier entry under the same key, so the order of the inserts
    // decides which record a repeated name keeps.
    static const QHash<QString, Program> table = [] {
        QHash<QString, Program> programs;
        for (const char* name : {"eval", "trap", "alias"})
            programs.insert(QLatin1String(name), Of(Kind::CommandReader));
        // All shell names share one record; the letters o and O take an argument, as in "sh -o
        // pipefail" or a cluster "-eo pipefail".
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
        for (const char* name : {"systemd-run", "strace", "ltrace", "valgrind", "unshare", "nsenter", "setpriv",
                                 "prlimit", "setarch", "linux32", "linux64", "firejail", "bwrap", "busybox"})
            programs.insert(QLatin1String(name), Of(Kind::ScanningStarter));
        // find is the only scanning starter with start options; the others have none, so any of
        // their later words may name the program.
        Program find = Of(Kind::ScanningStarter);
        find.startOptions = {"-exec", "-execdir", "-ok", "-okdir"};
        programs.insert("find", find);
        programs.insert("xargs", Starter({"-a", "--arg-file", "-d", "--delimiter", "-E", "-I", "-L", "-n", "--max-args",
                                          "-P", "--max-procs", "-s", "--max-chars", "--process-slot-var"}));
        AddInterpreters(programs);
        for (const char* name : {"[", "test", ":", "true", "false"})
            programs.insert(QLatin1String(name), Of(Kind::NoOptions));
        // With optionsEndAtOperand, "echo hi -n" prints -n, because the options end at "hi".
        Program builtin = Of(Kind::Data);
        builtin.optionsEndAtOperand = true;
        programs.insert("printf", builtin);
        programs.insert("echo", builtin);
        Program expr = Of(Kind::Data);
        // "expr -1 + 2" reads -1 as an operand rather than an option.
        expr.numbersAreOperands = true;
        programs.insert("expr", expr);

        // "env -S 'prog a b'" splits its argument itself, so that argument and all words after it
        // are read again; NAME=VALUE words before the program are settings.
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
    // dash's reserved words only; the words other shells reserve are kept apart in
    // OtherReservedWords.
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

// lastIndexOf returns -1 when there is no slash, so the whole path comes back; a path ending in
// "/" gives an empty name.
QString BaseName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

const Program& Find(const QString& name)
{
    // Unknown names get this shared Data record, so callers always receive a valid reference and
    // never a null.
    static const Program data;
    const QString base = name.contains(u'/') ? BaseName(name) : name;
    auto found = Table().constFind(base);
    if (found == Table().cend()) {
        // python3.11, perl5.36, lua5.4: an interpreter with its version.
        qsizetype end = base.size();
        // The loop strips trailing digits and dots but keeps at least one character: "python3.11"
        // falls back to "python" and "perl5.36" to "perl", while a name made only of digits keeps
        // its first digit and is not found.
        while (end > 1 && (base[end - 1].isDigit() || base[end - 1] == u'.'))
            --end;
        if (end < base.size())
            found = Table().constFind(base.first(end));
        // Only interpreters may carry a version, so "bash5" finds sh-kind bash, is rejected here,
        // and becomes Data.
        if (found != Table().cend() && found->kind != Kind::Interpreter)
            found = Table().cend();
    }
    return found == Table().cend() ? data : *found;
}

bool SettingRunsCommand(const QString& name)
{
    // The last part of a setting's name that says it holds a command (or a
    // program, a path to one, or hooks that run): core.editor,
    // diff.x.textconv, filter.x.smudge, credential.helper, ...
    static const QSet<QString> lastParts = {
        "editor",  "pager",      "sshcommand", "askpass", "fsmonitor", "hookspath", "gitproxy",   "helper",
        "program", "cmd",        "command",    "driver",  "textconv",  "clean",     "smudge",     "process",
        "external", "path",      "tool",       "browser", "packobjectshook", "receivepack", "uploadpack",
        "vcs",     "allow",      "alternaterefscommand", "defaultkeycommand", "sendmailcmd", "smtpserver"};
    // Matching is case-insensitive, so Core.Editor and core.editor both match.
    const QString key = name.toLower();
    if (key.startsWith(QStringLiteral("alias.")) || key.startsWith(QStringLiteral("pager.")))
        return true;
    // Only the part after the last dot counts: "diff.x.textconv" checks "textconv", and a name
    // with no dot is checked whole.
    return lastParts.contains(key.mid(key.lastIndexOf(u'.') + 1));
}

bool IsShell(const QString& name)
{
    // Goes through Find, so "/usr/bin/dash" is a shell, but a versioned name such as "bash5.2" is
    // not, since only interpreters lose their version.
    return Find(name).kind == Kind::Shell;
}

bool IsReservedWord(const QString& word)
{
    return ReservedWords().contains(word);
}

bool IsAnyShellsReservedWord(const QString& word)
{
    // Covers dash's words as well, so every word for which IsReservedWord is true also passes
    // here.
    return ReservedWords().contains(word) || OtherReservedWords().contains(word);
}

} // namespace ShellPrograms
