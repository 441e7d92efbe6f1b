#include "shell/ShellCommandGrammar.h"

#include <algorithm>
#include <utility>


namespace {

bool IsAssignment(const ShellWord& word)
{
    // NAME= written plainly before anything quoted or expanded.
    const QStringView head = word.Head();
    const qsizetype equals = head.indexOf(u'=');
    if (equals <= 0)
        return false;
    for (qsizetype i = 0; i < equals; ++i) {
        const QChar c = head[i];
        const bool letter = c.unicode() < 128 && (c.isLetter() || c == u'_');
        if (!letter && !(i > 0 && c.unicode() < 128 && c.isDigit()))
            return false;
    }
    return true;
}

using ShellPrograms::BaseName;

bool IsReserved(const ShellWord& word)
{
    return !word.quoted && word.Literal() && ShellPrograms::IsReservedWord(word.text);
}

// env -S and the like: the option, alone or with its argument joined, or
// in a cluster of short options (-iS).
bool IsSplitOption(const ShellPrograms::Program& program, const QString& text)
{
    for (const QString& option : program.splitOptions) {
        if (option.startsWith(QStringLiteral("--"))) {
            if (text == option || text.startsWith(option + u'='))
                return true;
        } else if (text.startsWith(u'-') && !text.startsWith(QStringLiteral("--")) && text.indexOf(option[1]) > 0) {
            return true;
        }
    }
    return false;
}

// An option of the list by its name: a long one also by the start of its
// name, as GNU programs take it (tar --to-com=..., sed --expr).
bool IsOneOf(const QStringList& options, QStringView name)
{
    if (options.contains(name))
        return true;
    if (!name.startsWith(u"--") || name.size() < 3)
        return false;
    return std::any_of(options.begin(), options.end(),
                       [name](const QString& option) { return option.startsWith(name); });
}

// A file name that is the program's input.
bool IsInput(QStringView name)
{
    return name == u"-" || name == u"/dev/stdin" || name == u"/dev/fd/0" || name == u"/proc/self/fd/0";
}

bool ReadsInput(const ShellWord& word)
{
    return word.Literal() && IsInput(word.text);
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

bool CShellCommandGrammar::NextWordMayBeOption() const
{
    return m_expect == Expect::Arguments && m_command.takesOptions && !m_command.optionsEnded
        && !m_command.optionArgument && !m_command.codeNext && m_command.pendingArguments.isEmpty()
        && (m_command.reading == Reading::Data || m_command.reading == Reading::Starter
            || m_command.reading == Reading::ScanningStarter || m_command.reading == Reading::Interpreter);
}

namespace {

// What follows the text of an interpreter's option word: code (where it
// begins: after "=" of a long code option, after the letter of a short one
// in a cluster, -ne, -eprint), or the data argument of an option (-1), or
// more option letters (-2).
constexpr qsizetype ArgumentOfOption = -1;
constexpr qsizetype MoreLetters = -2;

qsizetype CodeInOption(const ShellPrograms::Program& program, QStringView text)
{
    const qsizetype equals = text.indexOf(u'=');
    if (equals > 0 && text.startsWith(u"--") && IsOneOf(program.codeOptions, text.first(equals)))
        return equals + 1;
    if (IsOneOf(program.codeOptions, text))
        return text.size();
    if (text.startsWith(u"--") || program.optionsWithArgument.contains(text))
        return ArgumentOfOption;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar letter = text[i];
        if (program.codeOptions.contains(QStringLiteral("-") + letter))
            return i + 1;
        if (program.lettersWithArgument.contains(letter) || program.lettersWithJoinedArgument.contains(letter))
            return ArgumentOfOption;
    }
    return MoreLetters;
}

} // namespace

bool CShellCommandGrammar::NumbersAreOperands() const
{
    return m_command.reading == Reading::Data && m_command.program && m_command.program->numbersAreOperands;
}

bool CShellCommandGrammar::NextWordKeepsCode() const
{
    return m_expect == Expect::Arguments && m_command.reading == Reading::Interpreter
        && m_command.program->language != ShellPrograms::CodeLanguage::Other;
}

std::optional<ShellCodeWord> CShellCommandGrammar::CodeAt(const ShellWord& partial) const
{
    if (m_expect != Expect::Arguments)
        return std::nullopt;
    const ShellCodeWord whole{m_command.program ? m_command.program->language : ShellPrograms::CodeLanguage::Other,
                              partial.keepsCode ? 0 : -1};
    if (m_command.allCode || m_command.codeNext)
        return whole;
    // A word beginning with "-" is an option; else the operand that comes.
    const bool option = !m_command.optionsEnded && partial.Written().startsWith(u'-');
    switch (m_command.reading) {
    case Reading::Starter:
        // The program it starts: not an option, an operand before it, or env's NAME=value.
        if (m_command.optionArgument || m_command.operands > 0 || option
            || (m_command.program->takesAssignments && partial.Written().contains(u'=')))
            return std::nullopt;
        return ShellCodeWord{};
    case Reading::Interpreter: {
        const ShellPrograms::Program& program = *m_command.program;
        if (!m_command.pendingArguments.isEmpty())
            return m_command.pendingArguments.first() ? std::optional(whole) : std::nullopt;
        if (m_command.optionArgument)
            return std::nullopt;
        if (option) {
            // Letters a value adds to a cluster of options are options too.
            const qsizetype start = CodeInOption(program, partial.Written());
            if (start == ArgumentOfOption)
                return std::nullopt;
            if (start == MoreLetters)
                return ShellCodeWord{};
            return ShellCodeWord{whole.language, partial.keepsCode ? start : -1};
        }
        // Options bundled in tar's first word are as much its code.
        if ((program.bundledFirstWord && m_command.firstInterpreted)
            || (program.subcommands && m_command.operandIndex == 0)
            || (program.settingsRunCommands && m_command.operandIndex == 1 && m_command.settingRunsCommand)
            || (!m_command.programGiven && m_command.operandIndex == program.codeOperand))
            return whole;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool CShellCommandGrammar::SplitsWithin(const ShellWord& partial) const
{
    return m_expect == Expect::Arguments && m_command.reading == Reading::Starter && !m_command.optionsEnded
        && !m_command.optionArgument && IsSplitOption(*m_command.program, partial.text);
}

bool CShellCommandGrammar::InFedFunction() const
{
    for (const CShellCommandGrammar* list = this; list; list = list->m_parent) {
        for (const Group& group : list->m_groups) {
            if (!group.function.isEmpty() && m_reading.functions.fed.contains(group.function))
                return true;
        }
    }
    return false;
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
    if (word.Literal()) {
        const ShellPrograms::Program& known = ShellPrograms::Find(word.text);
        const bool plainName = !word.text.contains(u'/');
        if (known.kind == ShellPrograms::Kind::ScriptReader && plainName) {
            // . and source as a command's name: "." is a folder elsewhere.
            m_command.reading = Reading::ShellOptions;
            m_command.dashReadsAgain = true;
            StartsShell();
        } else {
            m_command.name = word.text;
            ReadsAs(word.text, known, plainName);
        }
    } else if (word.Tail().contains(u'/')) {
        // "$dir"/tool: the program's own name is written out.
        const QString program = BaseName(word.Tail().toString());
        ReadsAs(program, ShellPrograms::Find(program), false);
    } else {
        // A name that an expansion makes may be any program, a shell too.
        m_command.reading = Reading::ReadAgain;
        StartsShell();
    }
}

void CShellCommandGrammar::ReadsAs(const QString& program, const ShellPrograms::Program& known, bool plainName)
{
    using ShellPrograms::Kind;
    m_command.dashReadsAgain = false;
    m_command.program = nullptr;
    m_command.optionsEnded = false;
    m_command.optionArgument = false;
    m_command.takesOptions = true;
    m_command.optionsEndAtOperand = false;
    switch (known.kind) {
    case Kind::CommandReader:
        m_command.reading = Reading::ReadAgain;
        m_command.dashReadsAgain = true;
        m_command.alias = BaseName(program) == u"alias";
        // eval "$(cat)" reads its input as commands too.
        StartsShell();
        return;
    case Kind::Shell:
        m_command.reading = Reading::ShellOptions;
        m_command.program = &known;
        m_command.dashReadsAgain = BaseName(program) == u"sh" || BaseName(program) == u"dash";
        StartsShell();
        return;
    case Kind::ShellRunner:
        ReadsRestAgain();
        return;
    case Kind::Starter:
        m_command.reading = Reading::Starter;
        m_command.program = &known;
        m_command.operands = known.operands;
        // exec without a program keeps its redirections for the rest of the line.
        if (BaseName(program) == u"exec")
            StartsShell();
        return;
    case Kind::ScanningStarter:
        m_command.reading = Reading::ScanningStarter;
        m_command.program = &known;
        return;
    case Kind::Interpreter:
        Interprets(known);
        return;
    case Kind::NoOptions:
        m_command.reading = Reading::Data;
        m_command.takesOptions = false;
        return;
    case Kind::ScriptReader:
    case Kind::Data:
        break;
    }
    m_command.reading = Reading::Data;
    m_command.program = &known;
    m_command.optionsEndAtOperand = known.optionsEndAtOperand;
    // A function whose body starts a shell may hand it its arguments.
    if (plainName && m_reading.functions.startShells.contains(program))
        ReadsRestAgain();
}

void CShellCommandGrammar::ReadsRestAgain()
{
    m_command.reading = Reading::ReadAgain;
    m_command.dashReadsAgain = false;
    StartsShell();
}

void CShellCommandGrammar::Interprets(const ShellPrograms::Program& program)
{
    m_command.reading = Reading::Interpreter;
    m_command.program = &program;
    m_command.codeNext = false;
    m_command.programGiven = false;
    m_command.operandIndex = 0;
    m_command.pendingArguments.clear();
    m_command.settingRunsCommand = false;
    m_command.firstInterpreted = true;
}

void CShellCommandGrammar::Argument(const ShellWord& word)
{
    // find -exec: a word ";" or "+" ends the words of the program it runs.
    if (m_command.scanner && word.Literal() && (word.text == u";" || word.text == u"+")) {
        const ShellPrograms::Program& scanner = *std::exchange(m_command.scanner, nullptr);
        ReadsAs(QString(), scanner, false);
        ++m_command.words;
        return;
    }
    ++m_command.words;
    switch (m_command.reading) {
    case Reading::ReadAgain:
    case Reading::ScriptArguments:
        return;
    case Reading::Data:
        DataArgument(word);
        return;
    case Reading::Starter:
        StarterArgument(word);
        return;
    case Reading::ScanningStarter:
        ScanningArgument(word);
        return;
    case Reading::Interpreter:
        InterpreterArgument(word);
        return;
    case Reading::ShellOptions:
        ShellArgument(word);
        return;
    }
}

void CShellCommandGrammar::DataArgument(const ShellWord& word)
{
    if (!word.Literal())
        return;
    if (!m_command.optionsEnded
        && (word.text == u"--" || (m_command.optionsEndAtOperand && !word.text.startsWith(u'-'))))
        m_command.optionsEnded = true;
    // A program not known here that is given a shell's name runs that shell.
    else if (ShellPrograms::IsShell(word.text))
        ReadsRestAgain();
}

void CShellCommandGrammar::StarterArgument(const ShellWord& word)
{
    const ShellPrograms::Program& starter = *m_command.program;
    if (m_command.optionArgument) {
        m_command.optionArgument = false;
        return;
    }
    if (!word.Literal()) {
        // It may name the program, or be an option that does.
        ReadsRestAgain();
        return;
    }
    const QString& text = word.text;
    if (!m_command.optionsEnded && text == u"--") {
        m_command.optionsEnded = true;
    } else if (!m_command.optionsEnded && text.size() > 1 && text.startsWith(u'-')) {
        if (IsSplitOption(starter, text))
            ReadsRestAgain();
        else
            m_command.optionArgument = starter.optionsWithArgument.contains(text);
    } else if (starter.takesAssignments && IsAssignment(word)) {
        // env NAME=value: a setting, not the program.
    } else if (m_command.operands > 0) {
        --m_command.operands;
    } else {
        // The program it starts, with options of its own.
        ReadsAs(text, ShellPrograms::Find(text), false);
    }
}

void CShellCommandGrammar::ScanningArgument(const ShellWord& word)
{
    using ShellPrograms::Kind;
    if (std::exchange(m_command.codeNext, false)) {
        Runs(word);
        return;
    }
    if (!word.Literal()) {
        // It may name the program.
        ReadsRestAgain();
        return;
    }
    // find runs the programs its -exec options name, and no other word.
    if (!m_command.program->startOptions.isEmpty()) {
        m_command.codeNext = m_command.program->startOptions.contains(word.text);
        return;
    }
    // A word that names a program of the table is taken for the program it
    // runs; "." and source are no programs here.
    const ShellPrograms::Program& known = ShellPrograms::Find(word.text);
    if (known.kind != Kind::Data && known.kind != Kind::NoOptions && known.kind != Kind::ScriptReader)
        ReadsAs(word.text, known, false);
}

void CShellCommandGrammar::Runs(const ShellWord& word)
{
    const ShellPrograms::Program* scanner = m_command.program;
    if (word.Literal())
        ReadsAs(word.text, ShellPrograms::Find(word.text), false);
    else
        ReadsRestAgain(); // it may name a shell
    m_command.scanner = scanner;
}

void CShellCommandGrammar::InterpreterArgument(const ShellWord& word)
{
    const bool first = std::exchange(m_command.firstInterpreted, false);
    // tar cIf prog x.tar: the letters' arguments come in order.
    if (first && m_command.program->bundledFirstWord && !word.Written().startsWith(u'-')) {
        for (const QChar letter : word.text) {
            if (m_command.program->codeOptions.contains(QStringLiteral("-") + letter))
                m_command.pendingArguments.append(true);
            else if (m_command.program->lettersWithArgument.contains(letter))
                m_command.pendingArguments.append(false);
        }
        if (!word.Literal())
            m_command.allCode = true;
        return;
    }
    if (std::exchange(m_command.codeNext, false)) {
        m_command.programGiven = true;
        return;
    }
    if (!m_command.pendingArguments.isEmpty()) {
        m_command.programGiven = m_command.programGiven || m_command.pendingArguments.takeFirst();
        return;
    }
    if (std::exchange(m_command.optionArgument, false)) {
        if (std::exchange(m_command.programFileNext, false) && ReadsInput(word))
            m_command.codeFromInput = true;
        return;
    }
    if (!m_command.optionsEnded && word.Literal() && word.text == u"--") {
        m_command.optionsEnded = true;
        return;
    }
    // An option, as far as its written start shows; a word that an
    // expansion begins is an operand (a value that begins with "-" goes
    // in nowhere an option may stand).
    if (!m_command.optionsEnded && word.Written().size() > 1 && word.Written().startsWith(u'-')) {
        InterpreterOption(word.Written().toString(), word.expands);
        return;
    }
    InterpreterOperand(word);
}

void CShellCommandGrammar::InterpreterOption(const QString& text, bool joinedExpansion)
{
    const ShellPrograms::Program& program = *m_command.program;
    const qsizetype equals = text.indexOf(u'=');
    const QString name = text.startsWith(QStringLiteral("--")) && equals > 0 ? text.first(equals) : text;
    const bool joined = name.size() < text.size() || joinedExpansion;
    const bool code = IsOneOf(program.codeOptions, name);
    const bool givesProgram = IsOneOf(program.programOptions, name);
    const bool programFile = givesProgram && !code;
    if (givesProgram)
        m_command.programGiven = true;
    if (code || IsOneOf(program.optionsWithArgument, name)) {
        if (!joined) {
            m_command.codeNext = code;
            m_command.optionArgument = !code;
            m_command.programFileNext = programFile;
        } else if (programFile) {
            // --file=- and the like
            m_command.codeFromInput = m_command.codeFromInput || IsInput(QStringView(text).sliced(equals + 1));
        }
        return;
    }
    if (text.startsWith(QStringLiteral("--")))
        return;
    // A cluster of short options: the first that takes an argument takes
    // the rest of the word, or else the next word.
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QString option = QStringLiteral("-") + text[i];
        const bool last = i + 1 == text.size() && !joinedExpansion;
        if (program.programOptions.contains(option))
            m_command.programGiven = true;
        if (program.codeOptions.contains(option)) {
            m_command.codeNext = last;
            return;
        }
        if (program.lettersWithArgument.contains(text[i])) {
            m_command.optionArgument = last;
            const bool file = program.programOptions.contains(option);
            m_command.programFileNext = last && file;
            m_command.codeFromInput = m_command.codeFromInput || (file && IsInput(QStringView(text).sliced(i + 1)));
            return;
        }
        if (program.lettersWithJoinedArgument.contains(text[i]))
            return;
    }
}

void CShellCommandGrammar::InterpreterOperand(const ShellWord& word)
{
    const ShellPrograms::Program& program = *m_command.program;
    const int index = m_command.operandIndex++;
    if (program.subcommands && index == 0) {
        // git config, git submodule foreach: the subcommand reads the rest.
        const auto found = word.Literal() ? program.subcommands->constFind(word.text) : program.subcommands->cend();
        if (!word.Literal())
            m_command.allCode = true;
        else if (found == program.subcommands->cend())
            Interprets(ShellPrograms::Find(QString()));
        else
            ReadsAs(word.text, *found, false);
        return;
    }
    if (program.settingsRunCommands && index == 0) {
        // git config [set] name value
        if (word.Literal() && (word.text == u"set" || word.text == u"add"))
            m_command.operandIndex = 0;
        else
            m_command.settingRunsCommand = !word.Literal() || ShellPrograms::SettingRunsCommand(word.text);
        return;
    }
    if (!m_command.programGiven && index == program.codeOperand)
        m_command.programGiven = true;
    // python3 -: the script from the input.
    if (!m_command.programGiven && index == 0 && program.codeFromInputBelow > 0 && ReadsInput(word))
        m_command.codeFromInput = true;
}

void CShellCommandGrammar::ShellArgument(const ShellWord& word)
{
    // A word the shell's options cannot be told from makes every word after
    // it a command.
    if (!word.Literal()) {
        m_command.reading = Reading::ReadAgain;
        m_command.dashReadsAgain = false;
        return;
    }
    const QString& text = word.text;
    if (m_command.optionArgument) {
        m_command.optionArgument = false;
    } else if (!m_command.operandNext && (text == u"--" || text == u"-")) {
        m_command.operandNext = true;
    } else if (!m_command.operandNext && text.size() > 1 && (text[0] == u'-' || text[0] == u'+')) {
        // A shell named by a script reader (.) has no entry: no option takes an argument.
        const ShellPrograms::Program* shell = m_command.program;
        m_command.optionArgument = shell
            && (shell->optionsWithArgument.contains(text)
                || (text[1] != u'-'
                    && std::any_of(text.begin() + 1, text.end(),
                                   [&](QChar c) { return shell->lettersWithArgument.contains(c); })));
    } else {
        // The first operand; the words after it are the script's arguments.
        m_command.reading = Reading::ScriptArguments;
        m_command.takesOptions = false;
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
        // The lists around a list take no word while it is open: marked
        // once, they stay marked for it. Walking them again for every
        // command would cost the square of the nesting depth.
        if (list->m_outerMarked)
            break;
        list->m_outerMarked = true;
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
    End();
    m_command = SimpleCommand();
}

void CShellCommandGrammar::End()
{
    if (ReadsCodeFromInput())
        MarkCodeFromInput();
}

bool CShellCommandGrammar::ReadsCodeFromInput() const
{
    return m_command.reading == Reading::Interpreter
        && (m_command.codeFromInput
            || (!m_command.programGiven && m_command.operandIndex < m_command.program->codeFromInputBelow));
}

void CShellCommandGrammar::MarkCodeFromInput()
{
    const ShellPrograms::CodeLanguage language = m_command.program->language;
    m_reading.commandsReadingCode.insert(CommandIndex(), language);
    // Every group around it, and every pipeline it is a later command of.
    for (const CShellCommandGrammar* list = this; list; list = list->m_parent) {
        for (const Group& group : list->m_groups)
            m_reading.commandsReadingCode.insert(group.command, language);
        for (const Pipeline& pipeline : list->m_pipelines) {
            if (pipeline.commands > 0)
                m_reading.codeFedPipelines.insert(pipeline.id);
        }
    }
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
    if (!group.function.isEmpty() && m_reading.commandsStartShells[group.command])
        m_reading.functions.startShells.insert(group.function);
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
            m_reading.functions.defined.insert(m_command.name);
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

void CShellCommandGrammar::AppendPipelines(QList<int>& ids) const
{
    for (const Pipeline& pipeline : m_pipelines)
        ids.append(pipeline.id);
}
