#include "shell/ShellCommandGrammar.h"

#include "shell/ShellTexts.h"

namespace {

bool IsAssignment(const ShellWord& word)
{
    // NAME= written plainly before anything quoted or expanded.
    const qsizetype equals = word.head.indexOf(u'=');
    if (equals <= 0)
        return false;
    for (qsizetype i = 0; i < equals; ++i) {
        const QChar c = word.head[i];
        const bool letter = c.unicode() < 128 && (c.isLetter() || c == u'_');
        if (!letter && !(i > 0 && c.unicode() < 128 && c.isDigit()))
            return false;
    }
    return true;
}

QString BaseName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

bool IsReserved(const ShellWord& word)
{
    return !word.quoted && word.Literal() && ShellTexts::ReservedWords.contains(word.text);
}

} // namespace

CShellCommandGrammar::CShellCommandGrammar(ShellReading& reading, const CShellCommandGrammar* parent,
                                           bool substitution)
    : m_reading(reading)
    , m_parent(parent)
    , m_substitution(substitution)
{
    NewPipeline();
}

ShellWordRole CShellCommandGrammar::NextWordRole() const
{
    if (m_expect == Expect::Target)
        return m_hereWord ? ShellWordRole::HereWord : ShellWordRole::Plain;
    if (m_expect == Expect::Arguments
        && (m_command.reading == Reading::ReadAgain || m_command.reading == Reading::ShellOptions))
        return ShellWordRole::ReadAgain;
    return ShellWordRole::Plain;
}

void CShellCommandGrammar::Word(const ShellWord& word)
{
    if (m_lost)
        return;
    switch (m_expect) {
    case Expect::Command:
        if (IsReserved(word))
            Reserved(word.text);
        else if (!IsAssignment(word))
            CommandName(word);
        return;
    case Expect::Arguments:
        Argument(word);
        return;
    case Expect::Target:
        m_expect = m_afterTarget;
        return;
    case Expect::ForName:
        m_expect = Expect::ForIn;
        return;
    case Expect::ForIn:
        if (IsReserved(word) && word.text == u"in")
            m_expect = Expect::ForWords;
        else if (IsReserved(word) && word.text == u"do")
            m_expect = Expect::Command;
        else
            Lose();
        return;
    case Expect::ForWords:
        return;
    case Expect::CaseWord:
        m_expect = Expect::CaseIn;
        return;
    case Expect::CaseIn:
        if (IsReserved(word) && word.text == u"in")
            m_expect = Expect::CasePattern;
        else
            Lose();
        return;
    case Expect::CasePattern:
        if (IsReserved(word) && word.text == u"esac")
            CloseGroup(GroupKind::Case);
        else
            m_expect = Expect::CasePatternEnd;
        return;
    case Expect::AfterGroup:
        // A reserved word may follow a group directly: if { a; } then ...
        if (IsReserved(word) && word.text != u"{" && word.text != u"!")
            Reserved(word.text);
        else
            Lose();
        return;
    case Expect::CasePatternEnd:
    case Expect::FunctionParen:
        Lose();
        return;
    }
}

void CShellCommandGrammar::Reserved(const QString& word)
{
    EndCommand();
    if (word == u"if") {
        OpenGroup(GroupKind::If);
    } else if (word == u"while" || word == u"until") {
        OpenGroup(GroupKind::Loop);
    } else if (word == u"{") {
        OpenGroup(GroupKind::Brace);
    } else if (word == u"for") {
        OpenGroup(GroupKind::Loop);
        m_expect = Expect::ForName;
        return;
    } else if (word == u"case") {
        OpenGroup(GroupKind::Case);
        m_expect = Expect::CaseWord;
        return;
    } else if (word == u"fi") {
        CloseGroup(GroupKind::If);
        return;
    } else if (word == u"done") {
        CloseGroup(GroupKind::Loop);
        return;
    } else if (word == u"}") {
        CloseGroup(GroupKind::Brace);
        return;
    } else if (word == u"esac") {
        CloseGroup(GroupKind::Case);
        return;
    } else if (word == u"in") {
        Lose();
        return;
    }
    // then, else, elif, do, ! and the openers: a command follows.
    m_expect = Expect::Command;
}

void CShellCommandGrammar::CommandName(const ShellWord& word)
{
    m_expect = Expect::Arguments;
    m_command.named = true;
    if (word.Literal() && ShellTexts::ScriptReaders.contains(word.text)) {
        m_command.reading = Reading::ShellOptions;
        StartsShell();
    } else if (word.Literal()) {
        m_command.name = word.text;
        ReadsAs(BaseName(word.text), true);
    } else if (word.tail.contains(u'/')) {
        // "$dir"/tool: the program's own name is written out.
        ReadsAs(BaseName(word.tail), false);
    } else {
        // A name that an expansion makes may be any program, a shell too.
        m_command.reading = Reading::ReadAgain;
        StartsShell();
    }
}

void CShellCommandGrammar::ReadsAs(const QString& program, bool literal)
{
    if (ShellTexts::CommandReaders.contains(program)) {
        m_command.reading = Reading::ReadAgain;
        m_command.alias = program == u"alias";
        // eval "$(cat)" reads its input as commands too.
        StartsShell();
    } else if (ShellTexts::Shells.contains(program)) {
        m_command.reading = Reading::ShellOptions;
        StartsShell();
    } else if (ShellTexts::ShellRunners.contains(program)) {
        m_command.reading = Reading::ReadAgain;
        StartsShell();
    } else if (ShellTexts::ProgramStarters.contains(program)) {
        m_command.reading = Reading::Starter;
        // exec without a program keeps its redirections for the rest of the line.
        if (program == u"exec")
            StartsShell();
    } else if (literal && m_reading.functions.contains(program)) {
        if (m_reading.commandsStartShells[m_reading.functions[program]])
            StartsShell();
    }
}

void CShellCommandGrammar::Argument(const ShellWord& word)
{
    ++m_command.words;
    switch (m_command.reading) {
    case Reading::Data:
    case Reading::ReadAgain:
        return;
    case Reading::Starter:
        if (!word.Literal()) {
            m_command.reading = Reading::ReadAgain;
            StartsShell();
        } else {
            ReadsAs(BaseName(word.text), true);
        }
        return;
    case Reading::ShellOptions:
        break;
    }
    // A word the shell's options cannot be told from makes every word after
    // it a command.
    if (!word.Literal()) {
        m_command.reading = Reading::ReadAgain;
        return;
    }
    const QString& text = word.text;
    if (m_command.optionArgument) {
        m_command.optionArgument = false;
    } else if (!m_command.operandNext && (text == u"--" || text == u"-")) {
        m_command.operandNext = true;
    } else if (!m_command.operandNext && text.size() > 1 && (text[0] == u'-' || text[0] == u'+')) {
        m_command.optionArgument = ShellTexts::ShellOptionsWithArgument.contains(text)
            || (text[1] != u'-' && (text.contains(u'o') || text.contains(u'O')));
    } else {
        // The first operand; the words after it are the script's arguments.
        m_command.reading = Reading::Data;
    }
}

void CShellCommandGrammar::StartsShell()
{
    m_reading.commandsStartShells[CommandIndex()] = true;
    // Every group around it, and every pipeline it is a later command of,
    // may hand a shell its input.
    for (const CShellCommandGrammar* list = this; list; list = list->m_parent) {
        for (const Group& group : list->m_groups)
            m_reading.commandsStartShells[group.command] = true;
        for (const Pipeline& pipeline : list->m_pipelines) {
            if (pipeline.commands > 0)
                m_reading.fedPipelines.insert(pipeline.id);
        }
    }
}

int CShellCommandGrammar::CommandIndex()
{
    if (m_command.command < 0) {
        m_command.command = int(m_reading.commandsStartShells.size());
        m_reading.commandsStartShells.append(false);
    }
    return m_command.command;
}

int CShellCommandGrammar::HereDocumentCommand()
{
    return m_expect == Expect::AfterGroup ? m_lastGroupCommand : CommandIndex();
}

void CShellCommandGrammar::EndCommand()
{
    // An alias changes how the words after it are read.
    if (m_command.alias)
        Lose();
    m_command = SimpleCommand();
}

void CShellCommandGrammar::NewPipeline()
{
    const Pipeline pipeline{m_reading.pipelines++};
    if (m_pipelines.size() > m_groups.size())
        m_pipelines.back() = pipeline;
    else
        m_pipelines.append(pipeline);
}

void CShellCommandGrammar::OpenGroup(GroupKind kind)
{
    Group group{kind, -1, std::exchange(m_pendingFunction, QString())};
    group.command = int(m_reading.commandsStartShells.size());
    m_reading.commandsStartShells.append(false);
    m_groups.append(group);
    m_pipelines.append(Pipeline{m_reading.pipelines++});
    m_expect = Expect::Command;
}

void CShellCommandGrammar::CloseGroup(GroupKind kind)
{
    EndCommand();
    if (m_groups.isEmpty() || m_groups.back().kind != kind) {
        Lose();
        return;
    }
    const Group group = m_groups.takeLast();
    m_pipelines.removeLast();
    m_lastGroupCommand = group.command;
    if (!group.function.isEmpty())
        m_reading.functions[group.function] = group.command;
    m_expect = Expect::AfterGroup;
}

void CShellCommandGrammar::Operator(ShellOperator op)
{
    if (m_lost)
        return;
    const bool inCommand =
        m_expect == Expect::Command || m_expect == Expect::Arguments || m_expect == Expect::AfterGroup;
    switch (op) {
    case ShellOperator::Newline:
        switch (m_expect) {
        case Expect::Arguments:
        case Expect::AfterGroup:
        case Expect::ForWords:
            EndCommand();
            m_expect = Expect::Command;
            NewPipeline();
            return;
        case Expect::Command:
        case Expect::ForIn:
        case Expect::CaseIn:
        case Expect::CasePattern:
        case Expect::FunctionParen:
            return;
        default:
            Lose();
            return;
        }
    case ShellOperator::Semicolon:
    case ShellOperator::Ampersand:
    case ShellOperator::And:
    case ShellOperator::Or:
        if (inCommand || m_expect == Expect::ForWords
            || (m_expect == Expect::ForIn && op == ShellOperator::Semicolon)) {
            EndCommand();
            m_expect = Expect::Command;
            NewPipeline();
        } else {
            Lose();
        }
        return;
    case ShellOperator::Pipe:
        if (m_expect == Expect::CasePatternEnd) {
            m_expect = Expect::CasePattern; // a|b)
        } else if (m_expect == Expect::Arguments || m_expect == Expect::AfterGroup) {
            EndCommand();
            m_expect = Expect::Command;
            ++m_pipelines.back().commands;
        } else {
            Lose();
        }
        return;
    case ShellOperator::CaseEnd:
        if (inCommand && !m_groups.isEmpty() && m_groups.back().kind == GroupKind::Case) {
            EndCommand();
            NewPipeline();
            m_expect = Expect::CasePattern;
        } else {
            Lose();
        }
        return;
    case ShellOperator::OpenParen:
        if (m_expect == Expect::Command) {
            OpenGroup(GroupKind::Paren);
        } else if (m_expect == Expect::CasePattern) {
            // the optional ( before a pattern
        } else if (m_expect == Expect::Arguments && m_command.words == 0 && !m_command.name.isEmpty()) {
            m_pendingFunction = m_command.name;
            m_command = SimpleCommand();
            m_expect = Expect::FunctionParen;
        } else {
            Lose();
        }
        return;
    case ShellOperator::CloseParen:
        if (m_expect == Expect::CasePatternEnd) {
            m_expect = Expect::Command;
        } else if (m_expect == Expect::FunctionParen) {
            m_expect = Expect::Command;
        } else if (inCommand && !m_groups.isEmpty() && m_groups.back().kind == GroupKind::Paren) {
            CloseGroup(GroupKind::Paren);
        } else {
            Lose();
        }
        return;
    case ShellOperator::Redirect:
    case ShellOperator::HereDocument:
        if (inCommand) {
            m_afterTarget = m_expect;
            m_expect = Expect::Target;
            m_hereWord = op == ShellOperator::HereDocument;
        } else {
            Lose();
        }
        return;
    }
}

bool CShellCommandGrammar::CloseParenEndsList() const
{
    return m_substitution && m_groups.isEmpty()
        && (m_expect == Expect::Command || m_expect == Expect::Arguments || m_expect == Expect::AfterGroup);
}

QList<int> CShellCommandGrammar::Pipelines() const
{
    QList<int> ids;
    for (const Pipeline& pipeline : m_pipelines)
        ids.append(pipeline.id);
    return ids;
}
