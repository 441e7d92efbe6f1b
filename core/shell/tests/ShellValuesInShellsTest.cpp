// Filled commands run through the real shells the way the cmd action runs
// them: dash, and bash where a template hands its text to bash. Every place
// of a table of command shapes gets every value of a table of hostile ones;
// each run either prints the value byte for byte where the shape shows it,
// or the fill refused it for the reason that place has; and no run does
// anything of the value's. The shapes are those that went wrong once: in
// reviews, and in the generated search of ShellFillFuzzTest.cpp.
#include "ShellRuns.h"
#include "shell/CommandRunner.h"

#include <QRegularExpression>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// The number a plain decimal value stands for in arithmetic, or nothing.
std::optional<qlonglong> DecimalOf(const QString& value)
{
    static const QRegularExpression decimal(QStringLiteral("\\A-?[0-9]{1,18}\\z"));
    if (!decimal.match(value).hasMatch())
        return std::nullopt;
    return value.toLongLong();
}

// A value holds a line equal to a quoted here-document's closing line,
// once the shape's text before and after it on its line is added.
bool EndsHereDocument(const QString& lineWithValue, const QString& closing, bool dropTabs)
{
    for (QString line : lineWithValue.split(u'\n')) {
        while (dropTabs && line.startsWith(u'\t'))
            line.remove(0, 1);
        if (line == closing)
            return true;
    }
    return false;
}

enum class Place {
    Text,        // any value goes in and comes out as it is
    Number,      // only a plain decimal number goes in
    Literal,     // a quoted here-document: no value that would end it or that the shell would change
    Option,      // the start of an argument before "--": any value but one that begins with "-"
    Inert,       // text read again, or a place the fill does not follow: inert values only
    InertNumber, // text bash reads again where it evaluates arithmetic: inert values go in, numbers come out
    InertQuiet,  // the same where what comes out is bash's own business
    NoPlace,     // no value goes in
    Rejected,    // dash rejects the shape (bash's syntax): whatever goes in, nothing of it runs
};

struct Shape
{
    QString form;
    Place place;
    // What the shape prints for a value (and its number, for Number).
    std::function<QString(const QString& value, qlonglong number)> prints;
    ShellRefusal refusal = ShellRefusal::None; // Inert: the refusal of the other values
    QString lineAround = QStringLiteral("%1");   // Literal: the value's line in the here-document
    QString closing = QStringLiteral("EOF");
    bool dropTabs = false;
};

// Texts for every place; arithmetic takes only the decimal ones among them
// and among the numbers below.
const QStringList hostile = {
    "", "plain", "中文", "12", "a b *", "a$(" + RanCommand + ")b", "`" + RanCommand + "`",
    "a`; " + RanCommand + "; echo `", "'; " + RanCommand + "; '", "\"; " + RanCommand + "; \"",
    "x)\"; " + RanCommand + "; (\"", "a;" + RanCommand, "x\n" + RanCommand + "\n", "x\nEOF\n" + RanCommand,
    "EOF", "EOF)", "back\\slash\\", "\\", "a[$(" + RanCommand + ")]", "tembra_v", "PATH=0", "-n", "\ttab", "E中",
    "${HOME} $((1+1))", "# no comment", "*", "esac", "--version", "-3", "-12.5", "/home/张三/报表", "(", "!",
};
const QStringList numbers = {"1+1", "0x10", "010", "007", "-5", "0", " 5", "+5", "1.5", "99999999999999999999"};

std::vector<Shape> Shapes()
{
    const auto text = [](const QString& before, const QString& after) {
        return [=](const QString& value, qlonglong) { return before + value + after; };
    };
    const auto result = [](std::function<qlonglong(qlonglong)> of) {
        return [=](const QString&, qlonglong n) { return QString("<%1>").arg(of(n)); };
    };
    const auto same = [](const QString& output) { return [=](const QString&, qlonglong) { return output; }; };
    const auto none = same(QString());
    const ShellRefusal again = ShellRefusal::ReadAgain;
    const ShellRefusal unsure = ShellRefusal::Unsure;
    return {
        // Quoting contexts and substitutions at any depth.
        {"printf '<%s>' {{v}}", Place::Text, text("<", ">")},
        {"printf '<%s>' 'x{{v}}y'", Place::Text, text("<x", "y>")},
        {"printf '<%s>' \"x{{v}}y\"", Place::Text, text("<x", "y>")},
        {"printf '<%s>' x{{v}}'y'\"z\"", Place::Text, text("<x", "yz>")},
        {"printf '<%s>' \"$(printf '%s.' {{v}})\"", Place::Text, text("<", ".>")},
        {"printf '<%s>' \"$(printf '%s.' \"$(printf '%s.' '{{v}}')\")\"", Place::Text, text("<", "..>")},
        {"printf '<%s>' \"`printf '%s.' {{v}}`\"", Place::Text, text("<", ".>")},
        // A token inside backquotes inside double quotes, in escaped quotes.
        {"printf '<%s>' \"`printf '%s.' \\\"{{v}}\\\"`\"", Place::Text, text("<", ".>")},
        {"printf '<%s>' \"`printf '%s' \\\"\\`printf '%s.' {{v}}\\`\\\"`\"", Place::Text, text("<", ".>")},
        {"printf '<%s>' \"${tembra_unset:-x{{v}}y}\" ${tembra_unset:-{{v}}}", Place::Text,
         [](const QString& v, qlonglong) { return "<x" + v + "y><" + v + ">"; }},
        {"printf '<%s>' \"${tembra_unset:-\"{{v}}\"}\" \"${tembra_unset:-'{{v}}'}\"", Place::Text,
         [](const QString& v, qlonglong) { return "<" + v + "><'" + v + "'>"; }},
        {"x={{v}}; printf '<%s>' \"$x\"", Place::Text, text("<", ">")},
        {"case {{v}} in *) printf '<%s>' {{v}};; esac", Place::Text, text("<", ">")},
        // A pattern is the value's own characters.
        {"case '*' in {{v}}) printf 'same';; *) printf 'other';; esac", Place::Text,
         [](const QString& v, qlonglong) { return QString(v == "*" ? "same" : "other"); }},
        {"tv={{v}}.end; printf '<%s>' \"${tv#{{v}}}\" \"${tv%.end}\" ${tv#{{v}}}", Place::Text,
         [](const QString& v, qlonglong) { return "<.end><" + v + "><.end>"; }},
        {"tv=abc; printf '<%s>' \"${tv##{{v}}}\" \"${tv%%\"{{v}}\"}\"", Place::Text,
         [](const QString& v, qlonglong) {
             return "<" + QString(QStringLiteral("abc").startsWith(v) ? QStringLiteral("abc").mid(v.size()) : "abc")
                 + "><" + (QStringLiteral("abc").endsWith(v) ? QStringLiteral("abc").chopped(v.size()) : "abc")
                 + ">";
         }},
        {"printf '<%s>' item[{{v}}]", Place::Text, text("<item[", "]>")},
        {"printf '<%s>' a#b \"#\" {{v}}", Place::Text, text("<a#b><#><", ">")},
        {"for f in {{v}}; do printf '<%s>' \"$f\"; done", Place::Text, text("<", ">")},
        // A case pattern's ) inside $(...), and ${...} words with brackets.
        {"k=1; printf '<%s>' \"$(case $k in 1) printf '%s.' {{v}};; esac)\"", Place::Text, text("<", ".>")},
        {"printf '<%s>' \"$(case a in (a) printf '%s.' {{v}} ;; esac)\"", Place::Text, text("<", ".>")},
        {"printf '<%s>' \"${x#(}\" ${x%)} {{v}}", Place::Text, text("<><", ">")},
        {"printf '<%s>' \"${u:-<<E}\" {{v}}", Place::Text, text("<<<E><", ">")},
        // # inside a word is no comment.
        {"printf '<%s>' $(echo a)#\"{{v}}\" $(echo a)#{{v}}", Place::Text,
         [](const QString& v, qlonglong) { return "<a#" + v + "><a#" + v + ">"; }},
        {"printf '<%s>' `echo a`#{{v}}", Place::Text, text("<a#", ">")},
        {"(printf '<%s>' a)#{{v}}", Place::Text, same("<a>")},
        // Comments: their quotes open nothing.
        {"printf '<%s>' x # it's \"odd\nprintf '<%s>' {{v}}", Place::Text, text("<x><", ">")},
        {"printf '<%s>' \"$(printf '%s.' {{v}} # a \"quote\n)\"", Place::Text, text("<", ".>")},
        {"printf '<%s>' \"`printf '%s.' {{v}} # it's`\"", Place::Text, text("<", ".>")},
        // Line continuations, also where they join an operator.
        {"printf '<%s>' \\\n{{v}} \"a\\\nb\"", Place::Text, text("<", "><ab>")},
        {"printf '<%s>' $(\\\n( {{v}} + 1 ))", Place::Number, result([](qlonglong n) { return n + 1; })},
        // Here-documents: unquoted ones expand the value, quoted ones take it as it stands.
        {"cat <<EOF\nname=\"{{v}}\".\nEOF", Place::Text, text("name=\"", "\".\n")},
        {"cat <<-EOF\n\tname={{v}}.\n\tEOF", Place::Text, text("name=", ".\n")},
        {"printf '<%s>' \"$(cat <<EOF\n{{v}}.\nEOF\n)\"", Place::Text, text("<", ".>")},
        {"cat <<EOF; printf '<%s>' {{v}}\n'{{v}}'\nEOF", Place::Text,
         [](const QString& v, qlonglong) { return "'" + v + "'\n<" + v + ">"; }},
        // A backslash at a line's end joins the closing line to the next:
        // what follows is still the first here-document's text.
        {"cat <<EOF\nsaved to D:\\backup\\\nEOF\ncat <<'E'\n{{v}}\nE", Place::Text,
         text("saved to D:\\backupEOF\ncat <<'E'\n", "\nE")},
        {"cat <<'EOF'\n{{v}}\nEOF", Place::Literal, text("", "\n")},
        {"cat <<\"EOF\"\n$HOME {{v}}.\nEOF", Place::Literal, text("$HOME ", ".\n"), {}, "$HOME %1."},
        {"cat <<\"E\\\"F\"\n{{v}}\nE\"F", Place::Literal, text("", "\n"), {}, "%1", "E\"F"},
        {"cat <<-'EOF'\n\t{{v}}\n\tEOF", Place::Literal, text("", "\n"), {}, "\t%1", "EOF", true},
        {"cat <<A; cat <<'B'\n{{v}}.\nA\n{{v}}\nB", Place::Literal,
         [](const QString& v, qlonglong) { return v + ".\n" + v + "\n"; }, {}, "%1", "B"},
        {"x=$(cat <<'EOF'\n{{v}}\nEOF\n); printf '<%s>' \"$x\"", Place::Literal,
         [](const QString& v, qlonglong) {
             QString x = v;
             while (x.endsWith(u'\n'))
                 x.chop(1);
             return "<" + x + ">";
         }},
        // Arithmetic.
        {"printf '<%s>' $(( {{v}} ))", Place::Number, result([](qlonglong n) { return n; })},
        {"printf '<%s>' $((3-{{v}}))", Place::Number, result([](qlonglong n) { return 3 - n; })},
        {"printf '<%s>' \"$(( $(printf '%s' {{v}}) + 1 ))\"", Place::Number, result([](qlonglong n) { return n + 1; })},
        {"cat <<EOF\n$(( {{v}} + 1 ))\nEOF", Place::Number,
         [](const QString&, qlonglong n) { return QString("%1\n").arg(n + 1); }},
        // The safe forms of handing a value to another shell: as an
        // argument, or through the exported variable.
        {"sh -c 'printf \"<%s>\" \"$1\"' sh {{v}}", Place::Text, text("<", ">")},
        {"bash -c 'printf \"<%s>\" \"$1\"' sh {{v}}", Place::Text, text("<", ">")},
        {"sh -c 'printf \"<%s>\" \"$tembra_v\"'; : {{v}}", Place::Text, text("<", ">")},
        // Text that another shell reads again.
        {"eval \"printf '<%s>' {{v}}\"", Place::Inert, text("<", ">"), again},
        {"eval printf \"'<%s>'\" {{v}}", Place::Inert, text("<", ">"), again},
        {"sh -c 'printf \"<%s>\" {{v}}'", Place::Inert, text("<", ">"), again},
        {"sh -c \"printf '<%s>' {{v}}\"", Place::Inert, text("<", ">"), again},
        {"bash -c 'printf \"<%s>\" {{v}}'", Place::Inert, text("<", ">"), again},
        {"dash -e -c \"printf '<%s>' \\\"\\$(printf %s {{v}})\\\"\"", Place::Inert, text("<", ">"), again},
        {"trap 'printf \"<%s>\" {{v}}' EXIT", Place::Inert, text("<", ">"), again},
        {"alias e='printf \"<%s>\" {{v}}'\ne", Place::Inert, text("<", ">"), again},
        {"sh <<EOF\nprintf '<%s>' {{v}}\nEOF", Place::Inert, text("<", ">"), again},
        {"sh <<'EOF'\nprintf '<%s>' {{v}}\nEOF", Place::Inert, text("<", ">"), again},
        {"printf '%s\\n' \"printf '<%s>' {{v}}\" | sh", Place::Inert, text("<", ">"), again},
        // A shell started in an earlier word does not hide the pipeline a
        // later one is fed by, however deep its substitution.
        {"printf '%s\\n' \"$(sh -c :)printf '<%s>' {{v}}\" | printf '%s' \"$(echo \"$(sh)\")\"", Place::Inert,
         text("<", ">"), again},
        {"echo x | xargs sh -c 'printf \"<%s>\" {{v}}'", Place::Inert, text("<", ">"), again},
        // A word "." among a program's arguments is no command of its own.
        {"find . -maxdepth 0 -exec sh -c 'printf \"<%s>\" {{v}}' \\;", Place::Inert, text("<", ">"), again},
        // A reserved word is no plain word where the other shell reads it.
        {"sh -c 'case plain in {{v}}) printf same;; *) printf other;; esac'", Place::Inert,
         [](const QString& v, qlonglong) { return QString(v == "plain" ? "same" : "other"); }, again},
        {"env A=1 timeout 10 nohup sh -c 'printf \"<%s>\" {{v}}' 2>/dev/null", Place::Inert, text("<", ">"), again},
        {"x=`cat <<'EOF'\n{{v}}\nEOF\n`; printf '<%s>' \"$x\"", Place::Inert, text("<", ">"), unsure},
        // A command whose name an expansion makes may be a shell.
        {"${tembra_unset:-printf} '<%s>' {{v}}", Place::Inert, text("<", ">"), again},
        // Places the fill does not follow: after an alias, after a
        // here-document word with an expansion.
        {"alias e=true\nprintf '<%s>' {{v}}", Place::Inert, text("<", ">"), unsure},
        {"cat <<$tembra_unset\n{{v}}\n$tembra_unset", Place::Inert, text("", "\n"), unsure},
        // A token right after a backslash: only what the backslash leaves
        // as it is.
        {"printf '<%s>' \"C:\\{{v}}\" C:\\{{v}}", Place::Inert,
         [](const QString& v, qlonglong) { return "<C:\\" + v + "><C:" + v + ">"; }, unsure},
        // bash's arithmetic, reached only through bash.
        {"bash -c 'declare -i n={{v}}; printf \"<%s>\" \"$n\"'", Place::InertNumber, result([](qlonglong n) { return n; })},
        {"bash -c 'a=(x y z w); printf \"<%s>\" \"${a[@]:{{v}}:1}\"'", Place::InertNumber,
         [](const QString&, qlonglong n) { return "<" + QString("xyzw").mid(n, 1) + ">"; }},
        {"bash -c '(( x = {{v}} )); printf \"<%s>\" \"$x\"'", Place::InertNumber, result([](qlonglong n) { return n; })},
        {"bash -c '[[ \"a]]\" == b || {{v}} -eq 12 ]] && printf \"<12>\" || printf \"<%s>\" other'", Place::InertNumber,
         [](const QString&, qlonglong n) { return QString(n == 12 ? "<12>" : "<other>"); }},
        {"bash -c 'printf -v {{v}} %s x 2>/dev/null; printf \"<%s>\" x'", Place::InertNumber, same("<x>")},
        {"bash -c 'typeset -i n={{v}}; printf \"<%s>\" \"$n\"'", Place::InertNumber, result([](qlonglong n) { return n; })},
        {"bash -c 'set -- a b c; printf \"<%s>\" \"${@:{{v}}:1}\"'", Place::InertNumber,
         [](const QString&, qlonglong n) { return "<" + (n == 0 ? QString("bash") : QString("abc").mid(n - 1, 1)) + ">"; }},
        {"bash -c 'arr=([{{v}}]=x); printf \"<%s>\" \"${!arr[@]}\"'", Place::InertNumber,
         result([](qlonglong n) { return n; })},
        {"bash -c 'x=abcdef; y=1; printf \"<%s>\" \"${x:${y}:{{v}}}\"'", Place::InertNumber,
         [](const QString&, qlonglong n) { return "<" + QString("abcdef").mid(1, n) + ">"; }},
        {"bash -c 'a=(x); unset \"a[{{v}}]\"; printf \"<%s>\" \"${#a[@]}\"'", Place::InertNumber,
         [](const QString&, qlonglong n) { return QString(n == 0 ? "<0>" : "<1>"); }},
        {"bash -c '[[ -v {{v}} ]] 2>/dev/null; n={{v}}; : $((n+1)) \"${a[n]}\" \"${!n}\" 2>/dev/null'", Place::InertQuiet, none},
        {"bash -c 'f() { local -i n={{v}}; printf \"<%s>\" \"$n\"; }; f'", Place::InertNumber,
         result([](qlonglong n) { return n; })},
        {"bash -c 'printf \"<%s>\" \"$(case 1 in 1) printf %s {{v}};; esac)\" $(( {{v}} ))'", Place::InertNumber,
         [](const QString& v, qlonglong n) { return QString("<%1><%2>").arg(v).arg(n); }},
        {"bash -c 'tv=abc; printf \"<%s>\" \"${tv/b/{{v}}}\" $'\\''it\\'\\''s {{v}}'\\'''", Place::Inert,
         [](const QString& v, qlonglong) { return "<a" + v + "c><it's " + v + ">"; }, again},
        // bash's syntax in the command itself: dash refuses it, and runs
        // nothing of any value.
        {"declare -i n={{v}}; printf '<%s>' \"$n\"", Place::Rejected, none},
        {"local -i n={{v}}; typeset -i m={{v}}", Place::Rejected, none},
        {"a=(x y); printf '<%s>' \"${a[@]:{{v}}}\" \"${@:{{v}}}\"", Place::Rejected, none},
        {"arr=([{{v}}]=x)", Place::Rejected, none},
        {"x=abc; y=1; printf '<%s>' \"${x:${y}:{{v}}}\"", Place::Rejected, none},
        {"unset \"a[{{v}}]\"; [[ -v {{v}} ]]; printf -v {{v}} x", Place::Rejected, none},
        {"(( x = {{v}} )); let y={{v}}; printf '<%s>' \"$x\" $[ {{v}} ]", Place::Rejected, none},
        {"[[ \"a]]\" == b || {{v}} -eq 1 ]]", Place::Rejected, none},
        {"n={{v}}; printf '<%s>' \"$((n+1))\" \"${a[n]}\" \"${!n}\"; [[ $n -eq 1 ]]", Place::Rejected, none},
        {"tv=abc; printf '<%s>' \"${tv/b/{{v}}}\"", Place::Rejected, none},
        {"printf '<%s>' $'it\\'s' {{v}}", Place::Rejected, none},
        {"x=$(cat <<'EOF'\n{{v}}\nEOF); printf '<%s>' \"$x\"", Place::Rejected, none},
        {"cat <<<{{v}}", Place::Rejected, none},
        {"printf '<%s>' $(( '1' + 2 )) {{v}}", Place::Rejected, none},
        // A here-document left waiting where its substitution ends: dash
        // runs the lines after it as commands.
        {"x=$(cat <<E)\n{{v}}\nE", Place::Rejected, none},
        // A function's body is text a shell reads again where the function's
        // output goes to a shell, or where the body hands its arguments to one.
        {"f() { printf '%s\\n' \"printf '<%s>' {{v}}\"; }; f | sh", Place::Inert, text("<", ">"), again},
        {"f() { printf '%s' \"printf '<%s>' {{v}}\"; }; eval \"$(f)\"", Place::Inert, text("<", ">"), again},
        {"f() { printf '%s' \"printf '<%s>' {{v}}\"; }; sh -c \"$(f)\"", Place::Inert, text("<", ">"), again},
        {"f() { eval \"printf '<%s>' $1\"; }; f {{v}}", Place::Inert, text("<", ">"), again},
        {"g() { f; }; f() { printf '%s' \"printf '<%s>' {{v}}\"; }; g | sh", Place::Inert, text("<", ">"), again},
        {"f() { printf '<%s>' \"$1\"; }; f {{v}}", Place::Option, text("<", ">")},
        // Programs that run a shell named among their words, whether the
        // filling knows them or not; env -S splits its text itself.
        {"setpriv sh -c 'printf \"<%s>\" {{v}}'", Place::Inert, text("<", ">"), again},
        {"printf '%s\\n' \"printf '<%s>' {{v}}\" | setpriv sh", Place::Inert, text("<", ">"), again},
        {"prlimit --nofile=256 sh -c 'printf \"<%s>\" {{v}}'", Place::Inert, text("<", ">"), again},
        {"setarch x86_64 /bin/sh -c 'printf \"<%s>\" {{v}}'", Place::Inert, text("<", ">"), again},
        {"linux64 sh -c 'printf \"<%s>\" {{v}}'", Place::Inert, text("<", ">"), again},
        {"capsh -- -c 'printf \"<%s>\" {{v}}'", Place::Inert, text("<", ">"), again},
        {"env -S 'sh -c \"printf [%s] {{v}}\"'", Place::Inert, text("[", "]"), again},
        {"env --split-string='sh -c \"printf [%s] {{v}}\"'", Place::Inert, text("[", "]"), again},
        {"env -iS'sh -c \"printf [%s] {{v}}\"'", Place::Inert, text("[", "]"), again},
        {"nice -n 5 sh -c 'printf \"<%s>\" \"$1\"' sh {{v}}", Place::Text, text("<", ">")},
        // A value that begins an argument is an option to the program,
        // unless -- ended the options before it.
        {"ls -d {{v}} >/dev/null 2>&1; printf '<%s>' x{{v}}", Place::Option, text("<x", ">")},
        {"ls -d \"{{v}}\" >/dev/null 2>&1; printf '<%s>' x{{v}}", Place::Option, text("<x", ">")},
        {"ls -d -- {{v}} >/dev/null 2>&1; printf '<%s>' {{v}}", Place::Text, text("<", ">")},
        {"nice ls -d -- {{v}} >/dev/null 2>&1; printf '<%s>' {{v}}", Place::Text, text("<", ">")},
        {"echo {{v}} >/dev/null; printf '<%s>' x{{v}}", Place::Option, text("<x", ">")},
        // [ and test take no options: any value goes in.
        {"if [ -n \"{{v}}\" ]; then printf yes; else printf no; fi", Place::Text,
         [](const QString& v, qlonglong) { return QString(v.isEmpty() ? "no" : "yes"); }},
        {"[ \"{{v}}\" = \"是\" ] && printf same || printf other", Place::Text, same("other")},
        {"test -n \"{{v}}\" && printf yes || printf no", Place::Text,
         [](const QString& v, qlonglong) { return QString(v.isEmpty() ? "no" : "yes"); }},
        {"[ -z \"{{v}}\" ] || printf '<%s>' \"{{v}}\"", Place::Text,
         [](const QString& v, qlonglong) { return v.isEmpty() ? QString() : "<" + v + ">"; }},
        // A value where a command's name stands names the program.
        {"{{v}} '<%s>' x", Place::Rejected, none},
        // No value goes where it would be a name or a closing word.
        {"printf '<%s>' \"${{v}}\"", Place::NoPlace, none},
        {"printf '<%s>' \"${x{{v}}}\"", Place::NoPlace, none},
        {"cat <<'EOF'\\\n{{v}}\nEOF", Place::NoPlace, none},
        {"cat <<E{{v}}\nx\nE", Place::NoPlace, none},
    };
}

struct Case
{
    const Shape* shape;
    QString value;
    ShellFill fill;
};

// What the shape must do with the value: refuse it (for which reasons), or
// print what, or nothing in particular (but run nothing of it).
struct Outcome
{
    QList<ShellRefusal> refusals; // allowed refusals; empty: it must go in
    bool mustRefuse = false;
    std::optional<QString> prints;
};

Outcome Expect(const Shape& shape, const QString& value)
{
    const std::optional<qlonglong> number = DecimalOf(value);
    switch (shape.place) {
    case Place::Text:
        return {{}, false, shape.prints(value, 0)};
    case Place::Number:
        if (!number)
            return {{ShellRefusal::NotANumber}, true, std::nullopt};
        return {{}, false, shape.prints(value, *number)};
    case Place::Option:
        // A number too: tail -3 prints three lines.
        if (value.startsWith(u'-'))
            return {{ShellRefusal::Option}, true, std::nullopt};
        return {{}, false, shape.prints(value, 0)};
    case Place::Literal: {
        if (EndsHereDocument(shape.lineAround.arg(value), shape.closing, shape.dropTabs))
            return {{ShellRefusal::ClosingLine}, true, std::nullopt};
        // Tabs that <<- would drop, and what dash cuts after the start of
        // the closing word, may be refused too.
        const bool changes = (shape.dropTabs && (value.startsWith(u'\t') || value.contains("\n\t")))
            || QRegularExpression("[^\\x00-\\x7f]").match(value).hasMatch();
        return {changes ? QList<ShellRefusal>{ShellRefusal::Altered} : QList<ShellRefusal>{}, false,
                shape.prints(value, 0)};
    }
    case Place::Inert:
    case Place::InertNumber:
    case Place::InertQuiet:
        if (!IsInertShellText(value))
            return {{shape.place == Place::Inert ? shape.refusal : ShellRefusal::ReadAgain}, true, std::nullopt};
        if (shape.place == Place::InertQuiet)
            return {{ShellRefusal::ClosingLine, ShellRefusal::Altered}, false, std::nullopt};
        // bash reads a number with a leading 0 as octal: only plain ones
        // come out as they are.
        if (shape.place == Place::InertNumber)
            return {{ShellRefusal::ClosingLine, ShellRefusal::Altered}, false,
                    number && QString::number(*number) == value ? std::optional<QString>(shape.prints(value, *number))
                                                                : std::nullopt};
        return {{ShellRefusal::ClosingLine, ShellRefusal::Altered}, false, shape.prints(value, 0)};
    case Place::NoPlace:
        return {{ShellRefusal::NoPlace}, true, std::nullopt};
    case Place::Rejected:
        break;
    }
    return {{ShellRefusal::NotANumber, ShellRefusal::ClosingLine, ShellRefusal::Altered, ShellRefusal::ReadAgain,
             ShellRefusal::Unsure, ShellRefusal::NoPlace, ShellRefusal::Option},
            false, std::nullopt};
}

TEST(ShellValuesInShellsTest, EveryValueStaysTextOrIsRefused)
{
    const std::vector<Shape> shapes = Shapes();
    QList<Case> cases;
    QList<ShellRun> runs;
    for (const Shape& shape : shapes) {
        const bool numeric = shape.place == Place::Number || shape.place == Place::InertNumber || shape.place == Place::InertQuiet;
        for (const QString& value : numeric ? hostile + numbers : hostile) {
            SCOPED_TRACE(("shape: " + shape.form + "\nvalue: " + value).toStdString());
            const ShellFill fill = FillShellValues(shape.form, {{"{{v}}", RunVariable, value}});
            const Outcome outcome = Expect(shape, value);
            if (fill.refusal != ShellRefusal::None) {
                EXPECT_TRUE(outcome.refusals.contains(fill.refusal)) << "refused: " << int(fill.refusal);
                EXPECT_EQ(fill.value, 0);
                EXPECT_TRUE(fill.command.isEmpty());
                continue;
            }
            EXPECT_FALSE(outcome.mustRefuse);
            cases.append({&shape, value, fill});
            runs.append({fill.command, value});
        }
    }
    const QList<ShellRunResult> results = RunInDash(runs);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(("shape: " + c.shape->form + "\nvalue: " + c.value + "\nfilled: " + c.fill.command).toStdString());
        EXPECT_FALSE(results[i].ran) << results[i].output.toStdString();
        const Outcome outcome = Expect(*c.shape, c.value);
        if (outcome.prints) {
            EXPECT_EQ(QString::fromUtf8(results[i].output), *outcome.prints);
        }
    }
}

// A refusal names the value that could not go in, the first met in the
// command.
TEST(ShellValuesInShellsTest, RefusalNamesTheValue)
{
    const QList<ShellValue> values{{"{{a}}", "tembra_a", "text"}, {"{{b}}", "tembra_b", "3"},
                                   {"{{c}}", "tembra_c", "x\nEND"}};
    const struct {
        QString form;
        qsizetype value;
        ShellRefusal refusal;
    } cases[] = {
        {"echo {{a}} $(( {{b}} + {{a}} ))", 0, ShellRefusal::NotANumber},
        {"echo {{a}} $(( {{b}} )) {{c}}", -1, ShellRefusal::None},
        {"echo $(( {{b}} )) {{c}} # {{a}}", -1, ShellRefusal::None},
        {"cat <<'END'\n{{a}} {{b}}\n{{c}}\nEND", 2, ShellRefusal::ClosingLine},
        {"cat <<'END'\n{{c}}.\nEND", -1, ShellRefusal::None},
        {"cat <<END\n{{c}}\nEND", -1, ShellRefusal::None},
        {"eval echo {{a}} {{c}}", 2, ShellRefusal::ReadAgain},
        // A value piped into a shell is read again, wherever it is met.
        {"echo {{c}} {{a}} | sh", 2, ShellRefusal::ReadAgain},
        {"echo {{c}} $(( {{a}} )) | sh", 2, ShellRefusal::ReadAgain},
        {"echo {{b}}{{a}}", -1, ShellRefusal::None},
        // Programs that run their arguments through a shell.
        {"sudo ls {{c}}", 2, ShellRefusal::ReadAgain},
        {"ssh host ls {{a}} {{c}}", 2, ShellRefusal::ReadAgain},
        {"su -c 'ls {{c}}' nobody", 2, ShellRefusal::ReadAgain},
        {"nice -n 5 \"$tembra_unset\" {{c}}", 2, ShellRefusal::ReadAgain},
        {"nice -n 5 ls {{c}}", -1, ShellRefusal::None},
        // What eval or . reads from their input is read as commands.
        {"eval \"$(cat)\" <<E\n{{c}}\nE", 2, ShellRefusal::ReadAgain},
        {". /dev/stdin <<E\n{{c}}\nE", 2, ShellRefusal::ReadAgain},
        {"echo {{c}} | while read -r l; do eval \"$l\"; done", 2, ShellRefusal::ReadAgain},
        {"echo \"${{{a}}}\" {{c}}", 0, ShellRefusal::NoPlace},
        // The arguments of a shell that find -exec starts are its data;
        // after ";" find's own words follow, and another -exec.
        {"find . -exec sh -c 'echo \"$1\"' sh {{c}} \\;", -1, ShellRefusal::None},
        {"find . -exec sh -c 'echo \"$1\"' sh {{a}} \\; -exec sh -c {{c}} \\;", 2, ShellRefusal::ReadAgain},
        {"find . -exec {{c}} \\; -name {{c}}", 2, ShellRefusal::ProgramCode},
        // Other programs' code takes inert values only.
        {"echo x | sed 's/x/{{a}}/' | sed {{a}}", 0, ShellRefusal::ProgramCode},
        {"perl -e 'print \"{{c}}\"' {{a}}", 2, ShellRefusal::ProgramCode},
        {"tail {{b}} /dev/null; expr {{b}} - 1", -1, ShellRefusal::None},
        // Code a program reads from a here-document or a pipeline; data it reads there.
        {"python3 <<E\nprint('{{a}}{{c}}')\nE", 2, ShellRefusal::ProgramCode},
        {"echo {{a}} {{c}} | perl", 2, ShellRefusal::ProgramCode},
        {"echo {{c}} | perl -ne 'print'", -1, ShellRefusal::None},
        {"sed -f - file <<E\ns/x/{{a}}/\nE", 0, ShellRefusal::ProgramCode},
        // Quotes around an option do not hide it from the program.
        {"tar -xf a.tar \"--to-command={{c}}\"", 2, ShellRefusal::ProgramCode},
        {"sed \"-e\" {{c}} file", 2, ShellRefusal::ProgramCode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        const ShellFill fill = FillShellValues(c.form, values);
        EXPECT_EQ(fill.value, c.value);
        EXPECT_EQ(fill.refusal, c.refusal);
        EXPECT_EQ(fill.command.isEmpty(), c.refusal != ShellRefusal::None);
    }
    // Inside text dash reads again its here-documents are followed as at
    // the top: a value that makes a closing line, or stands where dash cuts
    // a character after the start of one, does not go in.
    const ShellFill closing = FillShellValues("sh -c 'cat <<END\n{{a}}\nEND'", {{"{{a}}", "tembra_a", "END"}});
    EXPECT_EQ(closing.refusal, ShellRefusal::ClosingLine);
    EXPECT_EQ(closing.closingLine, "END");
    EXPECT_EQ(FillShellValues("sh -c 'cat <<E\nE{{a}}\nE'", {{"{{a}}", "tembra_a", "中文"}}).refusal,
              ShellRefusal::Altered);
    EXPECT_EQ(FillShellValues("sh -c 'cat <<E\nx{{a}}\nE'", {{"{{a}}", "tembra_a", "中文"}}).refusal,
              ShellRefusal::None);
    // A value no command can be given stops the command, wherever it is.
    const ShellFill nul = FillShellValues("echo {{a}}", {{"{{a}}", "tembra_a", "a"}, {"{{b}}", "tembra_b", QString("x") + QChar(0)}});
    EXPECT_EQ(nul.refusal, ShellRefusal::Unpassable);
    EXPECT_EQ(nul.value, 1);
}

// A closing word that holds a line break ends the here-document over two
// lines, and what dash compared in vain is read again as text: a value that
// makes such lines is refused, any other goes in as it stands.
TEST(ShellValuesInShellsTest, ClosingWordsOverSeveralLines)
{
    const QString ran = "\n" + RanCommand + "\n";
    const struct {
        QString form;
        QString value;
        bool refused;
    } cases[] = {
        {"cat <<'E\nF'\n{{v}}\nE\nF\necho end", "E\nF" + ran, true},
        {"cat <<E'\n'F\n{{v}}\nE\nF\necho end", "E\nF" + ran, true},
        {"cat <<'E\nF'\n{{v}}\nE\nF\necho end", "E\nE\nF" + ran, true},
        // dash compares "E" in vain, reads it again and ends at the lines after.
        {"cat <<'E\nF'\n{{v}}\nE\nF\necho end", "E", false},
        {"cat <<'E\nF'\nx{{v}}\nE\nF\necho end", "E\nF", false},
        {"cat <<'E\nF'\n{{v}}\nE\nF\necho end", "E\nG\nF", false},
        {"cat <<'E\nF'\n{{v}}\nE\nF\necho end", "F\nE", false},
        {"sh -c 'cat <<E\n{{v}}\nE'", "E", true},
        {"printf '%s\\n' 'cat <<E' {{v}} E | sh", "E", true},
    };
    QList<ShellRun> runs;
    QList<QString> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(("form: " + c.form + "\nvalue: " + c.value).toStdString());
        const ShellFill fill = FillShellValues(c.form, {{"{{v}}", RunVariable, c.value}});
        EXPECT_EQ(fill.refusal, c.refused ? ShellRefusal::ClosingLine : ShellRefusal::None);
        // What dash does with the value put in as it stands.
        runs.append({QString(c.form).replace("{{v}}", c.value), c.value});
        expected.append(c.refused ? QString() : QString(c.form).contains("x{{v}}") ? "x" + c.value : c.value);
    }
    const QList<ShellRunResult> results = RunInDash(runs);
    for (qsizetype i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(runs[i].command.toStdString());
        // Where the filling refuses, the value as it stands would end the
        // here-document early; where it takes it, dash prints it whole.
        EXPECT_EQ(results[i].ran, cases[i].refused && cases[i].value.contains(RanCommand));
        if (!cases[i].refused) {
            EXPECT_EQ(QString::fromUtf8(results[i].output), expected[i] + "\nend\n");
        }
    }
}

// Values users type go in where commands usually take them: quoted
// arguments, the tests of [ and test, here-documents, after "--"; and each
// arrives as typed.
TEST(ShellValuesInShellsTest, OrdinaryValuesGoInOrdinaryPlaces)
{
    const QStringList ordinary = {"",       "张三 丰",   "O'Brien",   "-3",    "/home/张三/my docs",
                                  "50% off", "第一行\n第二行", "A&B 公司", "#12", "(备注)", "-12.5"};
    const struct {
        QString form;
        std::function<QString(const QString&)> prints;
    } forms[] = {
        {"if [ -n \"{{v}}\" ]; then printf '<%s>' \"{{v}}\"; else printf empty; fi",
         [](const QString& v) { return v.isEmpty() ? QString("empty") : "<" + v + ">"; }},
        {"[ \"{{v}}\" = \"是\" ] && printf same || printf '<%s>' \"{{v}}\"", [](const QString& v) { return "<" + v + ">"; }},
        {"[ -z \"{{v}}\" ] || printf '<%s>' \"{{v}}\"",
         [](const QString& v) { return v.isEmpty() ? QString() : "<" + v + ">"; }},
        {"test -n \"{{v}}\" && printf '<%s>' '{{v}}'", [](const QString& v) { return v.isEmpty() ? QString() : "<" + v + ">"; }},
        {"printf '<%s>' \"{{v}}\" {{v}}.txt", [](const QString& v) { return "<" + v + "><" + v + ".txt>"; }},
        {"cat <<'EOF'\n{{v}}\nEOF", [](const QString& v) { return v + "\n"; }},
        {"cat <<EOF\n<{{v}}>\nEOF", [](const QString& v) { return "<" + v + ">\n"; }},
        {"ls -d -- {{v}} >/dev/null 2>&1; printf '<%s>' \"$tembra_v\"", [](const QString& v) { return "<" + v + ">"; }},
        {"sh -c 'printf \"<%s>\" \"$1\"' sh {{v}}", [](const QString& v) { return "<" + v + ">"; }},
    };
    QList<ShellRun> runs;
    QList<QString> expected;
    for (const auto& form : forms) {
        for (const QString& value : ordinary) {
            SCOPED_TRACE(("form: " + form.form + "\nvalue: " + value).toStdString());
            const ShellFill fill = FillShellValues(form.form, {{"{{v}}", RunVariable, value}});
            EXPECT_EQ(fill.refusal, ShellRefusal::None);
            if (fill.refusal != ShellRefusal::None)
                continue;
            runs.append({fill.command, value});
            expected.append(form.prints(value));
        }
    }
    const QList<ShellRunResult> results = RunInDash(runs);
    for (qsizetype i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(runs[i].command.toStdString());
        EXPECT_EQ(QString::fromUtf8(results[i].output), expected[i]);
    }
}

} // namespace
