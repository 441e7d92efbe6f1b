#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// What the command filling knows of the shell's language and of programs:
// which words of a command a shell reads again as commands, and which word
// names the program that another program starts.
//
// The grammar (CShellCommandGrammar) reads a simple command's words by
// these rules, in this order:
// 1. A command whose name an expansion makes may be any program, a shell
//    too: all its words are read again.
// 2. A program of the table reads its words as its kind says (by the name
//    after the last "/", so /bin/sh is sh).
// 3. Any other program reads its words as data; but from a word that names
//    a shell on, the words after it are read again: a program not named here
//    that runs a shell hands them to it (setpriv, prlimit, setarch, linux64
//    and those to come).
// 4. A function defined in the command line reads its arguments again when
//    its body starts a shell, and its body is text a shell reads again when
//    the function is called where a shell reads its output.
// 5. A word that begins with "-" is an option to the program, until a word
//    "--" ends its options (or its first other word, for the programs that
//    say so); [, test, :, true and false have none.
// 6. Some of the words of an interpreter (sed, awk, perl, python3, tar,
//    git, ...) are code in a language of its own: its script, the argument
//    of its code options (perl -e, tar --to-command), the program another
//    program starts (find -exec, xargs, nice); the words after them are its
//    arguments. An interpreter given no program reads it from its input:
//    its here-documents, and what a pipeline prints into it, are code.
namespace ShellPrograms {

// The one shell that runs command lines: the filling follows its language
// and no other.
inline const QString CommandShell = QStringLiteral("/bin/dash");

enum class Kind {
    Data,            // reads its words as text (every program not in the table)
    CommandReader,   // a shell's own command that reads all its words again: eval, trap, alias
    Shell,           // a shell: its options and first operand are commands, the words after it its arguments
    ScriptReader,    // . and source: the script file named is read as commands
    ShellRunner,     // hands all its words to a shell as one command line: su, sudo, ssh, watch, capsh, ...
    Starter,         // runs the program its first word after its options and operands names
    ScanningStarter, // runs a program that any later word may name (strace, ...), or its start options (find -exec)
    NoOptions,       // a shell's own command without options: [, test, :, true, false
    Interpreter,     // reads some of its words as code of its own language: sed, awk, perl, tar, git, ...
};

// Languages whose code the filling reads further, where a value's place in
// it tells what the value may hold.
enum class CodeLanguage {
    Other,
    Sed,  // letters are its commands; text only in its regular expressions, replacements, texts and names
    Perl, // q, qq, qw, qx, m, s, tr and y quote with any punctuation: qx.cmd. runs a command
};

struct Program
{
    Kind kind = Kind::Data;
    // Starter, Shell and Interpreter: options that take the next word as
    // their argument, unless it is joined to them (-n5, --signal=KILL).
    QStringList optionsWithArgument;
    // Shell and Interpreter: the letters of short options that take the
    // rest of their cluster, or else the next word, as their argument
    // (-eo pipefail, +O extglob, -xf archive).
    QString lettersWithArgument;
    // Interpreter: letters whose argument is the rest of their cluster only
    // (sed -i.bak, perl -l0).
    QString lettersWithJoinedArgument;
    // Interpreter: options whose argument is code, the next word or joined
    // (perl -e, -ne 'code', --to-command=code).
    QStringList codeOptions;
    // Interpreter: options that give the program text or its file: no
    // operand is code after them (sed -e, -f).
    QStringList programOptions;
    // Interpreter: the operand that is code while no option gave the
    // program (0: sed's script, awk's program; 1: sqlite3's SQL), or -1.
    int codeOperand = -1;
    // Interpreter: it reads its code from its input (a here-document, a
    // pipeline) when no option gave the program and fewer operands than
    // this came (python3, perl: 1, no script; sqlite3: 2, no SQL; psql:
    // any), or when its script or script file is "-" or /dev/stdin; 0: only then.
    int codeFromInputBelow = 0;
    // Interpreter: a first word without "-" is a cluster of option letters
    // whose arguments are the next words in order (tar cIf prog x.tar).
    bool bundledFirstWord = false;
    // Interpreter: the operand after a setting's name is code where the
    // setting names a command (git config alias.x ...).
    bool settingsRunCommands = false;
    // Interpreter: its subcommands, named by its first operand (git), each
    // read as its entry says.
    const QHash<QString, Program>* subcommands = nullptr;
    // ScanningStarter: options whose next word is a program it runs, with
    // arguments up to a word ";" or "+" (find -exec).
    QStringList startOptions;
    CodeLanguage language = CodeLanguage::Other;
    // Starter: words between its options and the program (timeout's time).
    int operands = 0;
    // Options whose argument is a command line that the program splits into
    // words itself (env -S): that argument and all words after it are read
    // again.
    QStringList splitOptions;
    // Starter: words of the form NAME=VALUE before the program are settings
    // (env).
    bool takesAssignments = false;
    // Its options end at its first other word (dash's printf and echo).
    bool optionsEndAtOperand = false;
    // Data: a number that begins with "-" is an operand, not an option (expr).
    bool numbersAreOperands = false;
};

// The program a command's name (or a path to it) names; an interpreter's
// version after its name is dropped (python3.11, perl5.36).
const Program& Find(const QString& name);
// A git setting whose value is a command that git runs, or names one
// (alias.*, core.pager, credential.helper, filter.*.clean, ...).
bool SettingRunsCommand(const QString& name);
// The name names a shell (sh, bash, /usr/bin/dash, ...).
bool IsShell(const QString& name);
// dash's reserved words, which begin or end its compound commands.
bool IsReservedWord(const QString& word);
// A reserved word of dash or of another shell (select, function, end, ...).
bool IsAnyShellsReservedWord(const QString& word);
// The name after the last "/".
QString BaseName(const QString& path);

} // namespace ShellPrograms
