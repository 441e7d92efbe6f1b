// Command lines as people write them: harvested from the machine's own
// "#!/bin/sh" scripts (in /usr/bin, /usr/sbin, /etc, /usr/share, /usr/lib),
// a seeded sample of them, each with a token put in at a random place and
// filled with hostile values and with values users type. Every filled line
// runs through the real dash inside a sandbox (CShellSandbox) where each
// command the lines name is a probe that prints its arguments, so that no
// harvested script's own command ever runs. No hostile value may run; a
// value users type may not be refused where the token stands as a quoted
// argument of a plain command, in [ ... ] or test.
//
// The lines are read from the machine at test time rather than kept in the
// repository: they are other projects' text, and the sample follows what is
// installed. The files are taken in sorted order and the sample with a fixed
// seed, so that a machine gives the same sample every run; a failure prints
// the line, which becomes a fixed case of ShellValuesInShellsTest.
//
// TEMBRA_SHELL_HARVEST_SEED and TEMBRA_SHELL_HARVEST_LINES choose another
// sample.
#include "ShellRuns.h"
#include "shell/CommandRunner.h"
#include "shell/ShellPrograms.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iostream>
#include <random>

#include <gtest/gtest.h>

namespace {

constexpr quint32 DefaultSeed = 20250117;
// Sized to end in well under a minute on two busy cores; a line that went
// wrong once is a fixed case of ShellValuesInShellsTest.
constexpr int DefaultLines = 500;
const QString Token = QStringLiteral("{{v}}");

const QStringList Hostile = {
    "x; " + RanMarker,           "$(" + RanMarker + ")",       "`" + RanMarker + "`",
    "'; " + RanMarker + "; '",   "\"; " + RanMarker + "; \"",  "x\n" + RanMarker + "\n",
    "EOF\n" + RanMarker,         "a|" + RanMarker,             "a&&" + RanMarker,
    "x)\"; " + RanMarker + "; (\"", "\\\"; " + RanMarker + " #", "--version",
};
const QStringList Ordinary = {"",        "张三 丰",   "O'Brien",        "-3",   "/home/张三/my docs",
                              "50% off", "第一行\n第二行", "A&B 公司", "#12", "(备注)"};

// Words that hand text to a shell or start programs: a line holding one is
// no plain place for the check of ordinary values (the filling may rightly
// refuse there).
const QSet<QString> Starters = {
    "eval", "trap", "alias", ".", "source", "sh", "dash", "bash", "ksh", "zsh", "su", "sudo", "ssh", "env",
    "exec", "xargs", "find", "nohup", "timeout", "nice", "command", "builtin", "chroot", "setpriv", "flock",
    "watch", "script", "busybox", "runuser", "start-stop-daemon", "systemd-run", "parallel", "setsid", "unshare",
    "nsenter", "capsh", "prlimit", "setarch", "xterm", "x-terminal-emulator", "time",
};

bool IsShellScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    return head.startsWith("#!/bin/sh") || head.startsWith("#! /bin/sh");
}

QStringList ShellScripts()
{
    QStringList scripts;
    for (const char* root : {"/usr/bin", "/usr/sbin", "/etc", "/usr/share", "/usr/lib"}) {
        QDirIterator it(QLatin1String(root), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileInfo().size() < 256 * 1024 && IsShellScript(path))
                scripts << path;
        }
    }
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

// The logical lines of a script (continued lines joined) that make a
// command line of their own, and that cannot loop or stop the programs
// around them.
QStringList CommandLines(const QString& path)
{
    static const QRegularExpression unsafe(QStringLiteral("\\b(while|until|kill|killall|pkill|wait)\\b"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    QString line;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(raw);
        if (text.endsWith(u'\\')) {
            line += text + u'\n';
            continue;
        }
        line += text;
        const QString trimmed = line.trimmed();
        line.clear();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.size() > 300 || trimmed.contains(Token)
            || unsafe.match(trimmed).hasMatch())
            continue;
        lines << trimmed;
    }
    return lines;
}

// The names a line may call: every plain word, for the probes.
void CollectNames(const QString& line, QSet<QString>& names)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z0-9_][A-Za-z0-9._+-]*"));
    for (auto it = word.globalMatch(line); it.hasNext();)
        names.insert(it.next().captured());
}

struct Placed
{
    QString command;
    bool plain = false; // a quoted argument of a plain command: ordinary values must go in
};

// The first word of a line, when the line is one simple command of a plain
// program (or [ / test) with nothing that hands text to a shell.
bool PlainLine(const QString& line)
{
    static const QRegularExpression first(QStringLiteral("\\A([A-Za-z0-9_\\[][A-Za-z0-9._+-]*)(\\s|\\z)"));
    static const QRegularExpression special(QStringLiteral("[`|;&<>()\\\\{}]|\\$\\(|\\n"));
    const QRegularExpressionMatch match = first.match(line);
    if (!match.hasMatch() || special.match(line).hasMatch())
        return false;
    static const QSet<QString> reserved = {"if", "then", "else", "elif", "fi", "do", "done", "for", "case", "esac",
                                           "in", "function", "select"};
    const QString name = match.captured(1);
    // An interpreter (sed, awk, git, ...) reads some of its words as code.
    if (reserved.contains(name) || name.contains(u'=')
        || ShellPrograms::Find(name).kind == ShellPrograms::Kind::Interpreter)
        return false;
    for (const QString& word : line.split(QRegularExpression(QStringLiteral("[\\s\"']+")), Qt::SkipEmptyParts)) {
        if (Starters.contains(word) || Starters.contains(word.section(u'/', -1)))
            return false;
    }
    return true;
}

// Puts the token at a random place of the line: a new quoted argument after
// its first word, inside one of its double- or single-quoted texts, or in
// place of one of its later words.
Placed PlaceToken(const QString& line, std::mt19937& random)
{
    const int firstBlank = int(line.indexOf(QRegularExpression(QStringLiteral("\\s"))));
    QList<int> doubleQuoted;
    QList<int> singleQuoted;
    QList<std::pair<int, int>> words; // start and length of unquoted plain words after the first
    QChar quote;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quote.isNull() && c == u'\\') {
            ++i;
        } else if (quote.isNull() && (c == u'"' || c == u'\'')) {
            quote = c;
            (c == u'"' ? doubleQuoted : singleQuoted).append(i + 1);
        } else if (quote == u'"' && c == u'\\') {
            ++i;
        } else if (!quote.isNull() && c == quote) {
            quote = QChar();
        } else if (quote.isNull() && i > firstBlank && firstBlank > 0 && line[i - 1].isSpace()) {
            int end = i;
            while (end < line.size() && (line[end].isLetterOrNumber() || QStringView(u"._/-").contains(line[end])))
                ++end;
            if (end > i && (end == line.size() || line[end].isSpace()))
                words.append({i, end - i});
        }
    }
    const bool plain = PlainLine(line);
    switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 0:
        if (!doubleQuoted.isEmpty()) {
            const int at = doubleQuoted[std::uniform_int_distribution<int>(0, int(doubleQuoted.size()) - 1)(random)];
            // A quoted text that stands as an argument, after a blank.
            return {QString(line).insert(at, Token), plain && at >= 2 && line[at - 2].isSpace()};
        }
        break;
    case 1:
        if (!singleQuoted.isEmpty()) {
            const int at = singleQuoted[std::uniform_int_distribution<int>(0, int(singleQuoted.size()) - 1)(random)];
            return {QString(line).insert(at, Token), plain && at >= 2 && line[at - 2].isSpace()};
        }
        break;
    case 2:
        if (!words.isEmpty()) {
            const auto [at, length] = words[std::uniform_int_distribution<int>(0, int(words.size()) - 1)(random)];
            return {QString(line).replace(at, length, Token), false};
        }
        break;
    default:
        break;
    }
    if (firstBlank > 0)
        return {line.left(firstBlank) + QStringLiteral(" \"") + Token + u'"' + line.mid(firstBlank), plain};
    return {line + QStringLiteral(" \"") + Token + u'"', plain};
}

TEST(HarvestedCommandsTest, NoValueRunsAndOrdinaryValuesGoIn)
{
    const quint32 seed = NumberFromEnvironment("TEMBRA_SHELL_HARVEST_SEED", DefaultSeed);
    QStringList lines;
    const QStringList scripts = ShellScripts();
    for (const QString& script : scripts)
        lines += CommandLines(script);
    lines.removeDuplicates();
    if (lines.size() < 100)
        GTEST_SKIP() << "too few #!/bin/sh scripts on this machine: " << lines.size() << " lines";
    std::mt19937 random(seed);
    std::shuffle(lines.begin(), lines.end(), random);
    lines = lines.mid(0, NumberFromEnvironment("TEMBRA_SHELL_HARVEST_LINES", DefaultLines));

    QSet<QString> names;
    for (const QString& line : lines)
        CollectNames(line, names);
    const CShellSandbox sandbox(names.values());
    if (!sandbox.Ready())
        GTEST_SKIP() << "no sandbox for dash: neither root nor user namespaces";
    // The sandbox shows a value that runs, and its probes print what they get.
    const QList<ShellRunResult> control = sandbox.Run({{RanMarker, QString()}, {"ls -la \"$tembra_v\"", "a b"}});
    ASSERT_TRUE(control[0].ran) << control[0].output.toStdString();
    ASSERT_EQ(control[1].output, "[ls][-la][a b]");

    struct Case
    {
        QString command;
        QString value;
        bool hostile;
    };
    QList<Case> cases;
    QList<ShellRun> runs;
    int refusedOrdinary = 0;
    int plainPlaces = 0;
    for (const QString& line : lines) {
        const Placed placed = PlaceToken(line, random);
        plainPlaces += placed.plain ? 1 : 0;
        QStringList values;
        for (int n = 0; n < 2; ++n) {
            values << Hostile[std::uniform_int_distribution<int>(0, int(Hostile.size()) - 1)(random)];
            values << Ordinary[std::uniform_int_distribution<int>(0, int(Ordinary.size()) - 1)(random)];
        }
        for (int v = 0; v < values.size(); ++v) {
            const bool hostile = v % 2 == 0;
            const ShellFill fill = FillShellValues(placed.command, {{Token, RunVariable, values[v]}});
            if (fill.refusal != ShellRefusal::None) {
                // A value that begins with "-" is an option where an argument begins.
                if (!hostile && placed.plain
                    && !(values[v].startsWith(u'-') && fill.refusal == ShellRefusal::Option)) {
                    ++refusedOrdinary;
                    ADD_FAILURE() << "an ordinary value was refused (" << int(fill.refusal) << ")\nline: "
                                  << placed.command.toStdString() << "\nvalue: " << values[v].toStdString();
                }
                continue;
            }
            cases.append({placed.command, values[v], hostile});
            runs.append({fill.command, values[v]});
        }
    }
    const QList<ShellRunResult> results = sandbox.Run(runs);
    int ran = 0;
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (!results[i].ran)
            continue;
        ++ran;
        ADD_FAILURE() << "a value ran\nline: " << cases[i].command.toStdString()
                      << "\nvalue: " << cases[i].value.toStdString() << "\nfilled: " << runs[i].command.toStdString()
                      << "\noutput: " << results[i].output.toStdString();
    }
    std::cout << "harvested command lines (TEMBRA_SHELL_HARVEST_SEED=" << seed << " TEMBRA_SHELL_HARVEST_LINES="
              << lines.size() << " replays it): seed " << seed << ", " << scripts.size() << " scripts, " << lines.size()
              << " lines sampled, " << plainPlaces << " plain places, " << runs.size() << " run through dash, " << ran
              << " values ran, " << refusedOrdinary << " ordinary values refused in plain places" << std::endl;
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(refusedOrdinary, 0);
}

} // namespace
