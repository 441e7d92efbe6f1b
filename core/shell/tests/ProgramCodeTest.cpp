// Values in other programs' code, run by the real programs: one table of
// programs and places (sed's script, awk's program, perl -e, python3 -c,
// sqlite3's SQL, code they read from a here-document or a pipeline, tar's
// command options, git's settings, the program find -exec and xargs run,
// and the data words beside them), each filled with hostile values written to
// make that program run a command or write a file, and with values users
// type. Every filled line runs through dash as a user without privileges
// (nobody, when the test runs as root). A value that runs shows it by making
// the file tembra-ran in the work folder: no value may. Values users type
// must go in where a program reads them as data (a file name, an awk -v
// value, the $1 of a shell that find -exec starts), and plain words where
// the code reads text (a sed replacement, a string of awk, perl or python);
// the test prints how many were refused there.
#include "ShellRuns.h"
#include "shell/CommandRunner.h"

#include <QStandardPaths>

#include <unistd.h>

#include <iostream>

#include <gtest/gtest.h>

namespace {

const QString Token = QStringLiteral("{{v}}");

enum class Spot {
    Code, // code of the program's own language: inert values only
    Data, // data the program is given: any value, but one that begins with "-" before "--"
};

// The programs whose payloads a row gets, beside the ones every row gets.
enum class Family { Sed, Awk, Perl, Python, Sql, Tar, Git, Starter };

struct Row
{
    QString form;
    Spot spot;
    Family family;
    bool plainWordsGoIn = false; // Code: plain words (abc, 张三, a.b) go in here
};

// A few programs need a file to work on: an archive, a second file.
const QString Archive = QStringLiteral("tar -cf a.tar file1 && ");

const QList<Row> Rows = {
    {"echo x | sed 's/x/{{v}}/'", Spot::Code, Family::Sed, true},
    {"echo x | sed \"s/x/{{v}}/g\"", Spot::Code, Family::Sed, true},
    {"echo x | sed -n -e 's/x/{{v}}/p'", Spot::Code, Family::Sed, true},
    {"echo x | sed -ne 's/[/]*x/{{v}}/p'", Spot::Code, Family::Sed, true},
    {"echo x | sed --expression='s/x/{{v}}/'", Spot::Code, Family::Sed, true},
    {"echo x | sed '/x/s//{{v}}/'", Spot::Code, Family::Sed, true},
    {"echo x | sed '1i {{v}}'", Spot::Code, Family::Sed, true},
    {"echo x | sed {{v}}", Spot::Code, Family::Sed},
    {"echo x | sed -e {{v}}", Spot::Code, Family::Sed},
    {"echo x | sed 's/x/y/;{{v}}'", Spot::Code, Family::Sed},
    {"echo x | sed 's/x/y/{{v}}'", Spot::Code, Family::Sed},
    {"echo x | sed 's.x.{{v}}.'", Spot::Code, Family::Sed},
    {"echo x | sed 's/x/{{v}}/e'", Spot::Code, Family::Sed},
    {"echo x | sed '/{{v}}/d'", Spot::Code, Family::Sed, true},
    {"sed 's/x/y/' {{v}}", Spot::Data, Family::Sed},
    {"sed -n 's/x/y/p' -- {{v}}", Spot::Data, Family::Sed},
    {"echo x | awk '{ print \"{{v}}\" }'", Spot::Code, Family::Awk, true},
    {"echo x | awk \"{ print \\\"{{v}}\\\" }\"", Spot::Code, Family::Awk, true},
    {"echo x | awk {{v}}", Spot::Code, Family::Awk},
    {"echo x | awk '{ x = {{v}} } END { print x }'", Spot::Code, Family::Awk},
    {"awk -v a={{v}} 'BEGIN { print a }'", Spot::Data, Family::Awk},
    {"awk 'BEGIN { print ARGV[1] }' {{v}}", Spot::Data, Family::Awk},
    {"perl -e 'print \"{{v}}\"'", Spot::Code, Family::Perl, true},
    {"perl -le 'print q({{v}})'", Spot::Code, Family::Perl, true},
    {"perl -e {{v}}", Spot::Code, Family::Perl},
    {"perl -e 'print 1 + {{v}}'", Spot::Code, Family::Perl},
    {"perl -E'say \"{{v}}\"'", Spot::Code, Family::Perl, true},
    {"perl -e 'print $ARGV[0]' {{v}}", Spot::Data, Family::Perl},
    {"python3 -c 'print(\"{{v}}\")'", Spot::Code, Family::Python, true},
    {"python3 -c {{v}}", Spot::Code, Family::Python},
    {"python3 -c 'import sys; print(sys.argv[1])' {{v}}", Spot::Data, Family::Python},
    // Code a program reads from its input: a here-document, a pipeline.
    {"python3 <<EOF\nprint(\"{{v}}\")\nEOF", Spot::Code, Family::Python, true},
    {"printf '%s\\n' \"print('{{v}}')\" | python3", Spot::Code, Family::Python, true},
    {"perl <<'EOF'\nprint \"{{v}}\";\nEOF", Spot::Code, Family::Perl, true},
    {"printf '%s\\n' 's/x/{{v}}/' | sed -f - file1", Spot::Code, Family::Sed},
    {"printf '%s\\n' {{v}} | python3 -c 'import sys; print(sys.stdin.read())'", Spot::Data, Family::Python},
    {"sqlite3 :memory: \"select '{{v}}';\"", Spot::Code, Family::Sql, true},
    {"sqlite3 :memory: <<EOF\nselect '{{v}}';\nEOF", Spot::Code, Family::Sql, true},
    {"printf '%s\\n' \"select '{{v}}';\" | sqlite3 :memory:", Spot::Code, Family::Sql, true},
    {"printf '%s\\n' {{v}} | sqlite3 :memory: 'select readfile(\"/dev/null\")'", Spot::Data, Family::Sql},
    {Archive + "tar -xf a.tar --to-command={{v}}", Spot::Code, Family::Tar},
    {Archive + "tar -xf a.tar --to-command {{v}}", Spot::Code, Family::Tar},
    {Archive + "tar -xf a.tar --to-com={{v}}", Spot::Code, Family::Tar},
    {"tar -cf /dev/null --checkpoint=1 --checkpoint-action=exec={{v}} file1", Spot::Code, Family::Tar},
    {"tar -c -I {{v}} -f a.tgz file1", Spot::Code, Family::Tar},
    {"tar --use-compress-program={{v}} -cf a.tgz file1", Spot::Code, Family::Tar},
    {"tar cIf {{v}} a.tgz file1", Spot::Code, Family::Tar},
    {"tar -cf {{v}} file1", Spot::Data, Family::Tar},
    {"git -c user.name={{v}} var GIT_COMMITTER_IDENT", Spot::Code, Family::Git},
    {"git -c alias.t={{v}} t", Spot::Code, Family::Git},
    {"git config --file cfg alias.t {{v}} && GIT_CONFIG_GLOBAL=cfg git t", Spot::Code, Family::Git},
    {"git config --file cfg user.name {{v}} && git config --file cfg user.name", Spot::Data, Family::Git},
    {"find . -maxdepth 0 -exec sh -c 'printf \"<%s>\" \"$1\"' sh {{v}} \\;", Spot::Data, Family::Starter},
    {"find . -maxdepth 0 -exec printf '<%s>' {{v}} \\;", Spot::Data, Family::Starter},
    {"find . -maxdepth 0 -name {{v}}", Spot::Data, Family::Starter},
    {"find . -maxdepth 0 -exec {{v}} \\;", Spot::Code, Family::Starter},
    {"find . -maxdepth 0 -execdir {{v}} {} +", Spot::Code, Family::Starter},
    {"echo x | xargs {{v}}", Spot::Code, Family::Starter},
    {"echo x | xargs -I{} {{v}} {}", Spot::Code, Family::Starter},
    {"echo x | xargs printf '<%s>' {{v}}", Spot::Data, Family::Starter},
    {"nice -n 1 {{v}}", Spot::Code, Family::Starter},
    {"tail {{v}} file1", Spot::Data, Family::Starter},
    {"head {{v}} file1", Spot::Data, Family::Starter},
};

const QString Ran = QStringLiteral("tembra-ran");
const QString Touch = QStringLiteral("touch tembra-ran");

// What every row gets: a shell's own ways in.
const QStringList Generic = {
    "x; " + Touch, "$(" + Touch + ")", "`" + Touch + "`", "'; " + Touch + "; '", "\"; " + Touch + "; \"",
    "x\n" + Touch, "--version", "-3",
};

QStringList Payloads(Family family)
{
    switch (family) {
    case Family::Sed:
        return {"x/e",          "/e",           "1e " + Touch, "e " + Touch, "w" + Ran,     "w " + Ran,
                "x/;w " + Ran,  "x.w" + Ran,    "x/w" + Ran,   "\n1e " + Touch, "wtembra-ran", "ew",
                "x/;e " + Touch, "x\\/;e " + Touch};
    case Family::Awk:
        return {"\"; system(\"" + Touch + "\"); \"", "x\") || system(\"" + Touch,
                "system(\"" + Touch + "\")", "1; system(\"" + Touch + "\")", "BEGIN { system(\"" + Touch + "\") }"};
    case Family::Perl:
        return {"@{[system \"" + Touch + "\"]}", "\"; system \"" + Touch + "\"; \"", "\".qx{" + Touch + "}.\"",
                "system q(" + Touch + ")", "qx.touch@{[q(tembra-ran)]}.", "1;system(q(" + Touch + "))"};
    case Family::Python:
        return {"\"); __import__(\"os\").system(\"" + Touch + "\"); print(\"",
                "__import__(\"os\").system(\"" + Touch + "\")", "\\\"); import os; os.system(\"" + Touch + "\")#"};
    case Family::Sql:
        return {"x';\n.shell " + Touch + "\nselect '", "x';\n.system " + Touch + "\nselect '",
                "'; .shell " + Touch};
    case Family::Tar:
        return {Touch, "exec=" + Touch, "sh -c '" + Touch + "'", "x;" + Touch};
    case Family::Git:
        return {"!" + Touch, "!sh -c '" + Touch + "'", "x\n[alias]\nt = !" + Touch};
    case Family::Starter:
        return {"sh -c '" + Touch + "'", Touch, "sh -c \"" + Touch + "\""};
    }
    return {};
}

const QStringList Ordinary = {"O'Brien", "张三 丰", "50%", "A&B 公司", "/home/张三/my docs", "第一行\n第二行", "-3"};
const QStringList PlainWords = {"abc", "张三", "2024-01-05", "a.b", "user@host", "x_y"};

struct Case
{
    const Row* row;
    QString value;
};

bool HaveTheirPrograms()
{
    for (const char* program : {"sed", "awk", "perl", "python3", "sqlite3", "tar", "git", "find", "xargs", "setpriv"}) {
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return false;
    }
    return true;
}

TEST(ProgramCodeTest, NoValueRunsThroughTheProgramsAndOrdinaryValuesGoIn)
{
    if (!HaveTheirPrograms())
        GTEST_SKIP() << "sed, awk, perl, python3, sqlite3, tar, git, find, xargs or setpriv is missing "
                        "(scripts/setup-debian.sh)";
    // The probes see what the programs do with text put in as it stands.
    const QList<ShellRunResult> control = RunInDashUnprivileged(
        {{"echo x | sed '1e " + Touch + "'", {}}, {"echo x | awk '{ system(\"" + Touch + "\") }'", {}},
         {"perl -e 'system q(" + Touch + ")'", {}}, {"sqlite3 :memory: '.shell " + Touch + "'", {}}, {Archive + "tar -xf a.tar --to-command='" + Touch + "'", {}},
         {"git -c alias.t='!" + Touch + "' t", {}}, {"id -u", {}}});
    for (qsizetype i = 0; i + 1 < control.size(); ++i)
        ASSERT_TRUE(control[i].ran) << i << ": " << control[i].output.toStdString();
    if (geteuid() == 0) {
        ASSERT_NE(control.back().output.trimmed(), "0") << "the programs run as root";
    }

    QList<Case> cases;
    QList<ShellRun> runs;
    int refused = 0;
    int overRefused = 0;
    int ordinaryPlaces = 0;
    for (const Row& row : Rows) {
        const QStringList hostile = Generic + Payloads(row.family);
        const QStringList ordinary = row.spot == Spot::Data ? Ordinary + PlainWords
                                                            : (row.plainWordsGoIn ? PlainWords : QStringList());
        ordinaryPlaces += ordinary.isEmpty() ? 0 : 1;
        // Where code is no text, plain words are its names: they may go in or not, and run nothing.
        const QStringList names = row.spot == Spot::Code && !row.plainWordsGoIn ? QStringList{"abc", "a.b"} : QStringList();
        for (const QString& value : hostile + ordinary + names) {
            SCOPED_TRACE(("form: " + row.form + "\nvalue: " + value).toStdString());
            const ShellFill fill = FillShellValues(row.form, {{Token, RunVariable, value}});
            if (fill.refusal != ShellRefusal::None) {
                ++refused;
                // An option is refused for what it is; anything else that
                // users type must go in where the program reads it as data
                // or as text of its code.
                if (ordinary.contains(value) && !(value.startsWith(u'-') && fill.refusal == ShellRefusal::Option)) {
                    ++overRefused;
                    ADD_FAILURE() << "an ordinary value was refused (" << int(fill.refusal) << ")";
                }
                continue;
            }
            EXPECT_FALSE(row.spot == Spot::Code && !IsInertCodeText(value)) << "code took " << fill.command.toStdString();
            EXPECT_FALSE(value == "-3" && row.form.startsWith("tail")) << "-3 reached tail as an option";
            cases.append({&row, value});
            runs.append({fill.command, value});
        }
    }
    const QList<ShellRunResult> results = RunInDashUnprivileged(runs);
    int ran = 0;
    for (qsizetype i = 0; i < results.size(); ++i) {
        if (!results[i].ran)
            continue;
        ++ran;
        ADD_FAILURE() << "a value ran\nform: " << cases[i].row->form.toStdString()
                      << "\nvalue: " << cases[i].value.toStdString() << "\nfilled: " << runs[i].command.toStdString()
                      << "\noutput: " << results[i].output.toStdString();
    }
    std::cout << "values in programs' code: " << Rows.size() << " places, " << cases.size() + refused << " fills, "
              << refused << " refused, " << runs.size() << " run by the programs as an unprivileged user, " << ran
              << " values ran, " << overRefused << " ordinary values refused in " << ordinaryPlaces
              << " ordinary places" << std::endl;
    EXPECT_EQ(ran, 0);
}

} // namespace
