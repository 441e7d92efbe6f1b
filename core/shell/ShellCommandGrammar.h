#pragma once

#include "shell/ShellPrograms.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>

class CShellTemplateReader;

// A word of a command line, as far as the command it stands in depends on it.
struct ShellWord
{
    // The reading of the text a shell reads again, which this word's
    // characters go on (null where the word is read as it stands).
    CShellTemplateReader* again = nullptr;
    QString text;             // its literal characters, quotes and escapes removed
    qsizetype headLength = 0; // of the characters before its first quote, escape or expansion
    qsizetype tailStart = 0;  // where the literal characters after its last expansion begin
    qsizetype expansionStart = 0; // where its first expansion stands among its literal characters
    bool quoted = false;  // it holds quotes or escapes
    bool expands = false; // it holds an expansion or a substitution
    bool pattern = false; // it holds an unquoted * or ?, or an unquoted [ with a ] after it
    bool bracket = false; // it holds an unquoted [ (a pattern once a ] follows)
    // Its text as a program reads it as code, kept where the filling looks
    // into that code: the literal characters, and U+FFFC for each expansion.
    bool keepsCode = false;
    QString codeText;

    // The shell reads it as the text it shows.
    bool Literal() const { return !expands && !pattern; }
    QStringView Head() const { return QStringView(text).first(headLength); }
    // Its characters as the program gets them, up to its first expansion
    // (quotes and escapes removed): "-e" is an option as -e is.
    QStringView Written() const { return expands ? QStringView(text).first(expansionStart) : QStringView(text); }
    QStringView Tail() const { return QStringView(text).sliced(tailStart); }
};

enum class ShellOperator {
    Newline,
    Semicolon,
    Ampersand,
    Pipe,
    And,
    Or,
    CaseEnd,     // ;;
    OpenParen,
    CloseParen,
    Redirect,    // < > >> <& >& <> >|; a word follows
    HereDocument // << <<-; its word follows
};

// How the words a command line holds are read beyond the command itself.
enum class ShellWordRole {
    Plain,     // text the command gets
    ReadAgain, // text a shell reads again as a command (eval, sh -c, ...)
    HereWord,  // the word that ends a here-document
};

// Where a word that begins now (or has begun) is code that its program
// reads in a language of its own.
struct ShellCodeWord
{
    ShellPrograms::CodeLanguage language = ShellPrograms::CodeLanguage::Other;
    // Where the code begins in the word's code text (after --to-command=,
    // after the e of -ne); -1 where that text is not kept.
    qsizetype start = -1;
};

// A call of a command by its name, for what may read its output.
struct ShellCommandCall
{
    QString name;
    QList<int> pipelines; // the pipelines it stands in, at every level of grouping
};

// What is known of the functions of a command line: learnt while it is
// read, and handed to the next reading of the same line, as a function may
// be called before the text that tells this.
struct ShellFunctionKnowledge
{
    QSet<QString> defined;     // every function the line defines
    QSet<QString> startShells; // functions whose body starts a shell (or may): they read their arguments again
    QSet<QString> fed;         // functions whose output a shell reads: their body is read again

    bool operator==(const ShellFunctionKnowledge&) const = default;
};

// What the commands of one reading share: pipelines and commands are counted
// across the command lists of substitutions.
struct ShellReading
{
    int pipelines = 0;
    QSet<int> fedPipelines;            // pipelines whose later commands are shells reading their input
    QStringList* closingWords = nullptr; // every here-document's closing word met, at every depth
    QList<bool> commandsStartShells;   // per command or group: it starts a shell (or may)
    // Commands or groups whose input a program reads as its code (python3
    // with no script, sed -f -), with that code's language; and the
    // pipelines whose later commands are such.
    QHash<int, ShellPrograms::CodeLanguage> commandsReadingCode;
    QSet<int> codeFedPipelines;
    ShellFunctionKnowledge functions;
    QList<ShellCommandCall> calls;     // the functions called
};

// Follows the commands of one command list of a dash command line (the top
// level, a $(...) or a backquoted text) as far as the way its words are read
// depends on it: where commands begin, reserved words, case patterns,
// function definitions, groups and pipelines, which commands read some of
// their arguments again as commands (by the rules of ShellPrograms.h), and
// which words may be options. Anything it does not follow makes it lost;
// the reader then trusts nothing after that point.
class CShellCommandGrammar
{
public:
    // parent: the command list this one is a substitution inside, or null.
    CShellCommandGrammar(ShellReading& reading, const CShellCommandGrammar* parent, bool substitution);

    // The role of a word that begins now.
    ShellWordRole NextWordRole() const;
    // A word that begins now is an argument its program may read as an
    // option when it begins with "-".
    bool NextWordMayBeOption() const;
    // The word read so far (an argument that begins now included) is an
    // option whose text the program splits into words and runs (env -S).
    bool SplitsWithin(const ShellWord& partial) const;
    // The text that follows the word read so far (an argument that begins
    // now included) is code another program reads: an interpreter's script
    // or code option, the program a starter runs.
    std::optional<ShellCodeWord> CodeAt(const ShellWord& partial) const;
    // The command reads a number that begins with "-" as a number (expr).
    bool NumbersAreOperands() const;
    // A word that begins now keeps its code text (ShellWord::codeText).
    bool NextWordKeepsCode() const;
    // Within the body of a function whose output a shell reads.
    bool InFedFunction() const;
    void Word(const ShellWord& word);
    // A word that begins now names a command.
    bool ExpectsCommand() const { return m_expect == Expect::Command; }
    // The words of the command that are read again are read as one text,
    // joined by blanks (eval's, sudo's); else each on its own (a shell's
    // command text).
    bool JoinsWordsReadAgain() const { return m_command.reading == Reading::ReadAgain; }
    // The text the command reads again is read by dash itself, whose
    // reading the reader follows; another shell's (bash -c, su, a shell an
    // expansion names) only where the two read alike.
    bool DashReadsAgain() const { return m_command.dashReadsAgain; }
    void Operator(ShellOperator op);
    // A ")" here ends the substitution this list is.
    bool CloseParenEndsList() const;
    // The command a here-document whose operator was just read feeds: an
    // index into ShellReading::commandsStartShells.
    int HereDocumentCommand();
    // Adds the pipelines text read now belongs to, one for each level of
    // grouping in this list.
    void AppendPipelines(QList<int>& ids) const;
    bool Lost() const { return m_lost; }
    // The end of the list: what its last command reads is known.
    void End();

private:
    enum class Expect {
        Command,        // a command begins: reserved words, assignments, its name
        Arguments,      // after the command's name
        Target,         // the word of a redirection
        ForName,
        ForIn,
        ForWords,
        CaseWord,
        CaseIn,
        CasePattern,
        CasePatternEnd, // after a pattern: | or )
        FunctionParen,  // name( : the )
        AfterGroup,     // after }, ), fi, done, esac: redirections or an operator
    };
    // How a simple command reads its arguments.
    enum class Reading {
        Data,            // as text
        ReadAgain,       // all as commands
        ShellOptions,    // a shell's options and first operand as commands, the rest as text
        Starter,         // it starts the program named after its options and operands
        ScanningStarter, // it starts a program that any later argument may name
        ScriptArguments, // the arguments of a shell's command text: text, never options
        Interpreter,     // some words are code of the program's own language, the others data
    };
    enum class GroupKind { Brace, Paren, If, Loop, Case };
    struct Group
    {
        GroupKind kind;
        int command; // index into commandsStartShells
        QString function; // the function this group is the body of
    };
    struct Pipeline
    {
        int id;
        int commands = 0; // commands of it seen before the current one
    };
    struct SimpleCommand
    {
        bool named = false;
        int words = 0;        // words after the name
        int command = -1;     // index into commandsStartShells, made when needed
        Reading reading = Reading::Data;
        bool optionArgument = false; // an option waits for its argument
        bool operandNext = false;    // "--" or "-": the next word is the shell's operand
        bool alias = false;
        bool dashReadsAgain = false; // what it reads again, dash reads (eval, sh -c, .)
        bool optionsEnded = false;   // "--" ended the options of the program
        bool takesOptions = true;
        bool optionsEndAtOperand = false;
        const ShellPrograms::Program* program = nullptr; // a starter's, a shell's or an interpreter's entry
        int operands = 0;            // a starter's operands still to come before its program
        QString name;
        // Interpreter (and find -exec): what its words are.
        bool codeNext = false;       // the next word is code: a code option's argument, the program to run
        bool allCode = false;        // every word from here may be code (a subcommand an expansion names)
        bool programGiven = false;   // an option gave the program: no operand is code
        int operandIndex = 0;        // operands seen
        QList<bool> pendingArguments; // the arguments of a bundled first word still to come: code or not
        bool settingRunsCommand = false; // the setting named (git config) takes a command
        bool firstInterpreted = true;    // the interpreter's first word comes next
        bool programFileNext = false;    // the next word names the file of the program (sed -f)
        bool codeFromInput = false;      // the program is read from the input (sed -f -, python3 -)
        // find: the program -exec runs, whose words end at ";" or "+".
        const ShellPrograms::Program* scanner = nullptr;
    };

    void Reserved(const QString& word);
    void CommandName(const ShellWord& word);
    // known: the entry Find gives for program.
    void ReadsAs(const QString& program, const ShellPrograms::Program& known, bool plainName);
    void Argument(const ShellWord& word);
    void DataArgument(const ShellWord& word);
    void StarterArgument(const ShellWord& word);
    void ShellArgument(const ShellWord& word);
    void ScanningArgument(const ShellWord& word);
    void InterpreterArgument(const ShellWord& word);
    void InterpreterOption(const QString& text, bool joinedExpansion);
    void InterpreterOperand(const ShellWord& word);
    // The program a scanning starter runs, named by a word.
    void Runs(const ShellWord& word);
    // The interpreter's entry that reads the words from here.
    void Interprets(const ShellPrograms::Program& program);
    void ReadsRestAgain();
    void StartsShell();
    // The command reads its code from its input: what its here-documents
    // hold, and what the commands before it in a pipeline print, is code.
    bool ReadsCodeFromInput() const;
    void MarkCodeFromInput();
    int CommandIndex();
    void EndCommand();
    void NewPipeline();
    void OpenGroup(GroupKind kind);
    void CloseGroup(GroupKind kind);
    void Lose() { m_lost = true; }

    ShellReading& m_reading;
    const CShellCommandGrammar* m_parent;
    bool m_substitution;
    Expect m_expect = Expect::Command;
    Expect m_afterTarget = Expect::Command;
    bool m_hereWord = false;
    QList<Group> m_groups;
    // The current pipeline of each group level; most lists (a substitution
    // each) hold one or two, kept without an allocation of their own.
    QVarLengthArray<Pipeline, 2> m_pipelines;
    SimpleCommand m_command;
    int m_lastGroupCommand = -1;  // the group closed last, for its redirections
    QString m_pendingFunction;    // name() read: the next group is its body
    // The groups and pipelines of the lists this one is inside are marked
    // as holding a command that starts a shell (set by the lists inside it).
    mutable bool m_outerMarked = false;
    bool m_lost = false;
};
