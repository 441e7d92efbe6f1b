#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// A word of a command line, as far as the command it stands in depends on it.
struct ShellWord
{
    QString text;         // its literal characters, quotes and escapes removed
    QString head;         // the characters before its first quote, escape or expansion
    QString tail;         // the literal characters after its last expansion
    bool quoted = false;  // it holds quotes or escapes
    bool expands = false; // it holds an expansion or a substitution
    bool pattern = false; // it holds an unquoted * ? or [

    // The shell reads it as the text it shows.
    bool Literal() const { return !expands && !pattern; }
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

// What the commands of one reading share: pipelines and commands are counted
// across the command lists of substitutions.
struct ShellReading
{
    int pipelines = 0;
    QSet<int> fedPipelines;            // pipelines whose later commands are shells reading their input
    QList<bool> commandsStartShells;   // per command or group: it starts a shell (or may)
    QHash<QString, int> functions;     // functions the command line defines, by the group of their body
};

// Follows the commands of one command list of a dash command line (the top
// level, a $(...) or a backquoted text) as far as the way its words are read
// depends on it: where commands begin, reserved words, case patterns,
// function definitions, groups and pipelines, and which commands read some
// of their arguments again as commands. Anything it does not follow makes
// it lost; the reader then trusts nothing after that point.
class CShellCommandGrammar
{
public:
    // parent: the command list this one is a substitution inside, or null.
    CShellCommandGrammar(ShellReading& reading, const CShellCommandGrammar* parent, bool substitution);

    // The role of a word that begins now.
    ShellWordRole NextWordRole() const;
    void Word(const ShellWord& word);
    void Operator(ShellOperator op);
    // A ")" here ends the substitution this list is.
    bool CloseParenEndsList() const;
    // The command a here-document whose operator was just read feeds: an
    // index into ShellReading::commandsStartShells.
    int HereDocumentCommand();
    // The pipelines text read now belongs to, one for each level of
    // grouping in this list.
    QList<int> Pipelines() const;
    bool Lost() const { return m_lost; }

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
        Data,         // as text
        ReadAgain,    // all as commands
        ShellOptions, // a shell's options and first operand as commands, the rest as text
        Starter,      // it starts a program that a later argument names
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
        bool optionArgument = false; // a shell option waits for its argument
        bool operandNext = false;    // "--" or "-": the next word is the shell's operand
        bool alias = false;
        QString name;
    };

    void Reserved(const QString& word);
    void CommandName(const ShellWord& word);
    void ReadsAs(const QString& program, bool literal);
    void Argument(const ShellWord& word);
    void StartsShell();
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
    QList<Pipeline> m_pipelines;  // the current pipeline of each group level
    SimpleCommand m_command;
    int m_lastGroupCommand = -1;  // the group closed last, for its redirections
    QString m_pendingFunction;    // name() read: the next group is its body
    bool m_lost = false;
};
