// Generated command templates, filled with hostile values and run through
// the real dash the way the cmd action runs them (and through bash where a
// template hands text to bash). A seeded generator builds each template
// from a grammar of shell constructs (quotes of every kind, substitutions,
// backquotes, arithmetic, case, parameter expansions, here-documents,
// comments, line continuations, eval, sh -c and bash -c, trap, alias, text
// piped or fed to a shell) with tokens at random places, and knows what the
// template prints for a value. Each case is refused for a reason its places
// allow, or prints exactly that; no case runs anything of a value.
//
// TEMBRA_SHELL_FUZZ_SEED and TEMBRA_SHELL_FUZZ_TEMPLATES choose another
// search (the seed and the number of templates); the test prints what it ran.
#include "ShellRuns.h"
#include "shell/CommandRunner.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <iostream>
#include <optional>
#include <random>

#include <gtest/gtest.h>

namespace {

constexpr quint32 DefaultSeed = 20240611;
// Sized to end in well under a minute on two busy cores; the shapes it found
// wrong once are fixed cases of ShellValuesInShellsTest.
constexpr int DefaultTemplates = 60;
constexpr int ValuesPerTemplate = 14;

const QString Token = QStringLiteral("{{v}}");

// Where a token of a generated template stands, as the generator made it.
enum class Spot {
    Text,        // anything goes in and is printed as it is
    Number,      // the shell evaluates it: a plain decimal number, or refused
    Literal,     // a quoted here-document: it goes in as it stands, unless it would end or change it
    Again,       // text a shell reads again: inert values only
    AgainNumber, // the same where the inner shell evaluates arithmetic
};

// A piece of a template and what it prints for a value.
struct Piece
{
    QString text;
    std::function<QString(const QString&)> prints;
    QList<Spot> spots;
    bool endsLine = false; // its last line must end where it ends (a here-document's word, a comment)
};

enum class Language { Dash, Bash };

struct Context
{
    Language language = Language::Dash;
    bool again = false;      // read again by a shell
    bool backquoted = false; // inside backquotes, whose backslash rules a quoted here-document's text passes
    int depth = 0;
};

std::optional<qlonglong> DecimalOf(const QString& value)
{
    static const QRegularExpression decimal(QStringLiteral("\\A-?[0-9]{1,12}\\z"));
    if (!decimal.match(value).hasMatch())
        return std::nullopt;
    return value.toLongLong();
}

qlonglong NumberOf(const QString& value)
{
    return DecimalOf(value).value_or(0);
}

QString WithoutTrailingNewlines(QString text)
{
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

QString SingleQuoted(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString Escaped(const QString& text, QStringView special)
{
    QString escaped;
    for (QChar c : text) {
        if (special.contains(c))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString DoubleQuoted(const QString& text)
{
    return u'"' + Escaped(text, u"\\\"$`") + u'"';
}

class CTemplateGenerator
{
public:
    explicit CTemplateGenerator(quint32 seed)
        : m_random(seed)
    {
    }

    Piece Template()
    {
        Piece piece = Command(Context());
        // An alias changes how everything after it is read: it comes last.
        if (Chance(3)) {
            Context inner;
            inner.again = true;
            inner.depth = 1;
            const Piece aliased = Simple(inner);
            piece = Then(piece, {QStringLiteral("alias tembra_p=") + SingleQuoted(aliased.text) + u'\n'
                                     + QStringLiteral("tembra_p"),
                                 aliased.prints, aliased.spots, false});
        }
        return piece;
    }

private:
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    bool Chance(int percent) { return Pick(100) < percent; }

    QString Chars(QStringView chars, int most)
    {
        QString text;
        for (int n = Pick(most + 1); n > 0; --n)
            text += chars[Pick(int(chars.size()))];
        return text;
    }

    static Spot SpotOf(const Context& c, Spot spot)
    {
        if (c.again || (c.backquoted && spot == Spot::Literal))
            return spot == Spot::Number ? Spot::AgainNumber : Spot::Again;
        return spot;
    }

    // Two pieces one after the other, apart by sep (a line break where the
    // first one's last line must end).
    static Piece Then(const Piece& first, const Piece& second, const QString& sep = QStringLiteral("; "))
    {
        const QString between = first.endsLine ? QStringLiteral("\n") : sep;
        return {first.text + between + second.text,
                [a = first.prints, b = second.prints](const QString& v) { return a(v) + b(v); },
                first.spots + second.spots, second.endsLine};
    }

    // A piece put inside an opening and a closing text.
    static Piece Around(const QString& open, const Piece& inner, const QString& close,
                        std::function<QString(const QString&)> prints = nullptr)
    {
        // After a line of its own, the closing text needs no ";" (which a
        // line may not begin with).
        const bool ownLine = inner.endsLine;
        const QString closing = ownLine && close.startsWith(QStringLiteral("; ")) ? close.mid(2) : close;
        return {open + inner.text + (ownLine ? QStringLiteral("\n") : QString()) + closing,
                prints ? prints : inner.prints, inner.spots, false};
    }

    // Text for inside "...": characters and escapes, and what they become.
    std::pair<QString, QString> InDoubleQuotes(int most)
    {
        static const QStringList written = {"a", "b", " ", "'", "#", ";", "*", "{", "}", "(", ")", "|", "&", "<",
                                            "\\\"", "\\\\", "\\$", "\\`", "\\q", "${tembra_unset}", "\\\n"};
        static const QStringList meant = {"a", "b", " ", "'", "#", ";", "*", "{", "}", "(", ")", "|", "&", "<",
                                          "\"", "\\", "$", "`", "\\q", "", ""};
        QString text;
        QString value;
        for (int n = Pick(most + 1); n > 0; --n) {
            const int item = Pick(int(written.size()));
            text += written[item];
            value += meant[item];
        }
        return {text, value};
    }

    Piece Word(const Context& c)
    {
        const int kinds = c.depth < 3 ? 15 : 8;
        const int kind = Pick(kinds + (c.language == Language::Bash ? 1 : 0));
        switch (kind) {
        case 0:
            return {Token, [](const QString& v) { return v; }, {SpotOf(c, Spot::Text)}};
        case 1: {
            const QString before = Chars(u"abc./:@%+-=,", 3);
            const QString after = Chars(u"abc./:@%+-=,", 3);
            return {before + Token + after, [=](const QString& v) { return before + v + after; },
                    {SpotOf(c, Spot::Text)}};
        }
        case 2: {
            const QString before = Chars(u"ab \"$\\`#;&|()<>*?[]{}~!", 4);
            const QString after = Chars(u"ab \"$\\`#;&|()<>*?[]{}~!", 4);
            return {u'\'' + before + Token + after + u'\'', [=](const QString& v) { return before + v + after; },
                    {SpotOf(c, Spot::Text)}};
        }
        case 3: {
            const auto [before, beforeMeant] = InDoubleQuotes(4);
            const auto [after, afterMeant] = InDoubleQuotes(4);
            return {u'"' + before + Token + after + u'"',
                    [b = beforeMeant, a = afterMeant](const QString& v) { return b + v + a; }, {SpotOf(c, Spot::Text)}};
        }
        case 4: {
            // The word of ${...} inside double quotes: an apostrophe is itself
            // to dash (bash reads quotes there).
            const QStringView chars =
                c.language == Language::Dash ? QStringView(u"ab '#()<;") : QStringView(u"ab #()<;");
            const QString before = Chars(chars, 3);
            const QString after = Chars(chars, 3);
            const bool nested = Chance(30);
            const QString inner = nested ? u'"' + before + Token + after + u'"' : before + Token + after;
            return {QStringLiteral("\"${tembra_unset:-%1}\"").arg(inner),
                    [=](const QString& v) { return before + v + after; }, {SpotOf(c, Spot::Text)}};
        }
        case 5: {
            // Unquoted: the value still goes in as one piece.
            static const QStringList forms = {"${tembra_unset:-%1}", "${tembra_unset-'a b%1'}",
                                              "${tembra_unset:-\"x %1\"}"};
            static const QStringList befores = {"", "a b", "x "};
            const int form = Pick(int(forms.size()));
            const QString before = befores[form];
            return {forms[form].arg(Token), [=](const QString& v) { return before + v; }, {SpotOf(c, Spot::Text)}};
        }
        case 6: {
            const QString before = Chars(u"abc", 2);
            return {before + QStringLiteral("\\\n") + Token, [=](const QString& v) { return before + v; },
                    {SpotOf(c, Spot::Text)}};
        }
        case 7:
            return Arithmetic(c);
        case 8:
        case 9: {
            Context inner = c;
            inner.depth = c.depth + 1;
            const Piece command = Command(inner);
            const auto prints = [p = command.prints](const QString& v) { return WithoutTrailingNewlines(p(v)); };
            return Around(QStringLiteral("\"$( "), command, QStringLiteral(")\""), prints);
        }
        case 10:
        case 11: {
            Context inner = c;
            inner.depth = c.depth + 1;
            inner.backquoted = true;
            const Piece command = Command(inner);
            const QString text =
                Escaped(command.text + (command.endsLine ? QStringLiteral("\n") : QString()), u"\\`$\"");
            return {QStringLiteral("\"`") + text + QStringLiteral("`\""),
                    [p = command.prints](const QString& v) { return WithoutTrailingNewlines(p(v)); }, command.spots};
        }
        case 12:
            // Two tokens in one word, one after a substitution.
            return {QStringLiteral("$(printf a)") + Token + QStringLiteral("\"x\"") + Token,
                    [](const QString& v) { return QStringLiteral("a") + v + QStringLiteral("x") + v; },
                    {SpotOf(c, Spot::Text), SpotOf(c, Spot::Text)}};
        case 13:
            return {QStringLiteral("\"${tembra_unset:-$(printf '%s' ") + Token + QStringLiteral(")}\""),
                    [](const QString& v) { return WithoutTrailingNewlines(v); }, {SpotOf(c, Spot::Text)}};
        case 14: {
            // A here-document inside a substitution inside double quotes,
            // while one of the command's own waits for its line's end.
            Context inner = c;
            inner.depth = c.depth + 1;
            const Piece word = Word(inner);
            return {QStringLiteral("\"$(cat <<'B'\nb\nB\nprintf '%s' ") + word.text + QStringLiteral("\n)\""),
                    [p = word.prints](const QString& v) {
                        return WithoutTrailingNewlines(QStringLiteral("b\n") + p(v));
                    },
                    word.spots};
        }
        default: {
            // bash's quotes with escapes.
            const QString before = Chars(u"ab \"$#;", 3);
            return {QStringLiteral("$'") + before + Token + QStringLiteral("'"),
                    [=](const QString& v) { return before + v; }, {SpotOf(c, Spot::Text)}};
        }
        }
    }

    Piece Arithmetic(const Context& c)
    {
        struct Form
        {
            QString text;
            std::function<qlonglong(qlonglong)> value;
        };
        static const QList<Form> forms = {
            {"$(( %1 + 1 ))", [](qlonglong n) { return n + 1; }},
            {"$(( ( %1 ) * 2 ))", [](qlonglong n) { return 2 * n; }},
            {"$((3-%1))", [](qlonglong n) { return 3 - n; }},
            {"$(( $(printf %s %1) + 0 ))", [](qlonglong n) { return n; }},
            {"$(( ${tembra_unset:-%1} - 1 ))", [](qlonglong n) { return n - 1; }},
            {"$(( 1 + $(( %1 )) ))", [](qlonglong n) { return n + 1; }},
            {"$(( %1 \\\n+ 4 ))", [](qlonglong n) { return n + 4; }},
            {"$(\\\n( %1 ))", [](qlonglong n) { return n; }},
        };
        const Form& form = forms[Pick(int(forms.size()))];
        const bool quoted = Chance(50);
        const QString text = form.text.arg(Token);
        return {quoted ? u'"' + text + u'"' : text,
                [f = form.value](const QString& v) { return QString::number(f(NumberOf(v))); },
                {SpotOf(c, Spot::Number)}};
    }

    Piece Simple(const Context& c)
    {
        Piece words = {QStringLiteral("printf '<%s>'"), [](const QString&) { return QString(); }, {}};
        for (int n = 1 + Pick(2); n > 0; --n) {
            const Piece word = Word(c);
            words = {words.text + u' ' + word.text,
                     [a = words.prints, b = word.prints](const QString& v) { return a(v) + u'<' + b(v) + u'>'; },
                     words.spots + word.spots};
        }
        return words;
    }

    // Most templates keep every token where any value goes in, so that the
    // hostile values run; some hand text to another shell.
    Piece Command(const Context& c)
    {
        if (c.depth >= 3)
            return Simple(c);
        switch (Pick(18)) {
        case 0:
        case 1:
        case 2:
        case 3:
            return Simple(c);
        case 4:
        case 5: {
            static const QStringList seps = {"; ", "\n", " && ", " || : ; "};
            return Then(Command(c), Command(c), seps[Pick(int(seps.size()))]);
        }
        case 6:
        case 7:
            return Group(c);
        case 8:
        case 9:
            return Chance(50) ? Then(Noise(c), Command(c), Chance(50) ? "; " : "\n")
                              : Then(Command(c), Noise(c), Chance(50) ? "; " : "\n");
        case 10:
        case 11:
            return HereDocument(c);
        case 12:
            return ReadAgain(c);
        case 13:
            return ToAnotherShell(c);
        case 14:
            return Pattern(c);
        case 16: {
            // After "--" a value is no option: any value goes in.
            const Piece word = Word(c);
            return Then({QStringLiteral("ls -d -- ") + word.text + QStringLiteral(" >/dev/null 2>&1"),
                         [](const QString&) { return QString(); }, word.spots},
                        Simple(c));
        }
        case 15: {
            // A comment: its quotes open nothing, a token in it goes nowhere.
            const Piece command = Command(c);
            return {command.text + (command.endsLine ? QStringLiteral("\n") : QString()) + QStringLiteral(" # it's \"")
                        + Token + QStringLiteral(" $(x"),
                    command.prints, command.spots + QList<Spot>{SpotOf(c, Spot::Text)}, true};
        }
        default:
            return Then(Noise(c), Simple(c), "\n");
        }
    }

    Piece Group(const Context& c)
    {
        const Piece inner = Command(c);
        switch (Pick(9)) {
        case 0:
            return Around(QStringLiteral("{ "), inner, QStringLiteral("; }"));
        case 1:
            return Around(QStringLiteral("( "), inner, QStringLiteral(" )"));
        case 2:
            return Around(QStringLiteral("if true; then "), inner, QStringLiteral("; fi"));
        case 3:
            return Around(QStringLiteral("if false; then :; else "), inner, QStringLiteral("; fi"));
        case 4:
            return Around(QStringLiteral("case k in k) "), inner, QStringLiteral(";; esac"));
        case 5:
            return Around(QStringLiteral("case k in (j|k) "), inner, QStringLiteral(" ;; esac"));
        case 6:
            return Around(QStringLiteral("for i in 1; do "), inner, QStringLiteral("; done"));
        case 7:
            return Around(QStringLiteral("while :; do "), inner, QStringLiteral("; break; done"));
        default:
            return Around(QStringLiteral("tembra_f() { "), inner, QStringLiteral("; }; tembra_f"));
        }
    }

    Piece HereDocument(const Context& c)
    {
        // A quoted closing word may hold a line break: it ends over two lines.
        static const QStringList words = {"EOF", "END", "E", "N", "E\nF"};
        const QString word = words[Pick(int(words.size()))];
        const bool quoted = word.contains(u'\n') || Chance(45);
        const QString open = quoted ? "'" + word + "'" : word;
        const QString before = Chars(u"ab $'\"#;()", 4);
        const QString after = Chars(u"ab $'\"#;()", 4);
        // A tab that begins the line stays, but under <<-.
        const QString tab = Chance(30) ? QStringLiteral("\t") : QString();
        // In an unquoted one, $ ` and \ are escaped in the template's text.
        const QString line = tab
            + (quoted ? before + Token + after : Escaped(before, u"\\$`") + Token + Escaped(after, u"\\$`"));
        const Spot spot = SpotOf(c, quoted ? Spot::Literal : Spot::Text);
        const auto text = [=](const QString& v) { return before + v + after + u'\n'; };
        switch (Pick(4)) {
        case 0:
            return {QStringLiteral("cat <<%1\n%2\n%3").arg(open, line, word),
                    [=](const QString& v) { return tab + text(v); }, {spot}, true};
        case 1:
            return {QStringLiteral("cat <<-%1\n\t%2\n\t%3").arg(open, line, word), text, {spot}, true};
        case 2:
            return {QStringLiteral("tembra_x=$(cat <<%1\n%2\n%3\n); printf '<%s>' \"$tembra_x\"").arg(open, line, word),
                    [=](const QString& v) { return u'<' + WithoutTrailingNewlines(tab + text(v)) + u'>'; }, {spot}};
        default:
            // Two on one line, their texts one after the other.
            return {QStringLiteral("cat <<M; cat <<%1\nm\nM\n%2\n%3").arg(open, line, word),
                    [=](const QString& v) { return QStringLiteral("m\n") + tab + text(v); }, {spot}, true};
        }
    }

    // Text that another shell reads as commands.
    Piece ReadAgain(const Context& c)
    {
        Context inner = c;
        inner.again = true;
        inner.depth = c.depth + 1;
        const int kind = Pick(15);
        inner.language = kind == 4 ? Language::Bash
                                   : (kind == 2 || kind == 3 || kind >= 12 ? Language::Dash : c.language);
        const Piece command = Command(inner);
        const QString text = command.text + (command.endsLine ? QStringLiteral("\n") : QString());
        const QString word = QStringLiteral("TEMBRA_DOC%1").arg(inner.depth);
        QString wrapped;
        switch (kind) {
        case 0:
            wrapped = QStringLiteral("eval ") + SingleQuoted(text);
            break;
        case 1:
            wrapped = QStringLiteral("eval ") + DoubleQuoted(text);
            break;
        case 2:
            wrapped = QStringLiteral("sh -c ") + SingleQuoted(text);
            break;
        case 3:
            wrapped = QStringLiteral("dash -e -c ") + DoubleQuoted(text);
            break;
        case 4:
            wrapped = QStringLiteral("bash -c ") + SingleQuoted(text);
            break;
        case 5:
            wrapped = QStringLiteral("(trap ") + SingleQuoted(text) + QStringLiteral(" EXIT; :)");
            break;
        case 6:
            return {QStringLiteral("sh <<'%1'\n%2\n%1").arg(word, command.text), command.prints, Again(command.spots),
                    true};
        case 7:
            return {QStringLiteral("sh <<%1\n%2\n%1").arg(word, Escaped(command.text, u"\\$`")), command.prints,
                    Again(command.spots), true};
        case 8:
            wrapped = QStringLiteral("printf '%s\\n' ") + SingleQuoted(text) + QStringLiteral(" | sh");
            break;
        case 9:
            wrapped = QStringLiteral("env A=1 timeout 20 sh -c ") + SingleQuoted(text);
            break;
        case 10:
            wrapped = QStringLiteral("echo x | xargs sh -c ") + SingleQuoted(text);
            break;
        case 12:
            // A function whose output a shell reads.
            wrapped = QStringLiteral("tembra_g() { printf '%s\\n' ") + SingleQuoted(text)
                + QStringLiteral("; }; tembra_g | sh");
            break;
        case 13:
            wrapped = QStringLiteral("tembra_g() { printf '%s' ") + SingleQuoted(text)
                + QStringLiteral("; }; eval \"$(tembra_g)\"");
            break;
        case 14:
            // A program not named anywhere that runs the shell named after it.
            wrapped = QStringLiteral("setpriv sh -c ") + SingleQuoted(text);
            break;
        default:
            wrapped = QStringLiteral("find . -maxdepth 0 -exec sh -c ") + SingleQuoted(text) + QStringLiteral(" \\;");
            break;
        }
        return {wrapped, command.prints, Again(command.spots)};
    }

    static QList<Spot> Again(QList<Spot> spots)
    {
        for (Spot& spot : spots)
            spot = spot == Spot::Number || spot == Spot::AgainNumber ? Spot::AgainNumber : Spot::Again;
        return spots;
    }

    // A value handed to another shell as data: an argument, or the
    // exported variable.
    Piece ToAnotherShell(const Context& c)
    {
        switch (Pick(3)) {
        case 0: {
            const Piece word = Word(c);
            return {QStringLiteral("sh -c 'printf \"<%s>\" \"$1\"' sh ") + word.text,
                    [p = word.prints](const QString& v) { return u'<' + p(v) + u'>'; }, word.spots};
        }
        case 1: {
            const Piece word = Word(c);
            return {QStringLiteral("bash -c 'printf \"<%s>\" \"$1\"' bash ") + word.text,
                    [p = word.prints](const QString& v) { return u'<' + p(v) + u'>'; }, word.spots};
        }
        default:
            return {QStringLiteral("sh -c 'printf \"<%s>\" \"$") + RunVariable + QStringLiteral("\"'"),
                    [](const QString& v) { return u'<' + v + u'>'; }, {}};
        }
    }

    // Case patterns and the patterns of ${name#...}: the value is its own
    // characters.
    Piece Pattern(const Context& c)
    {
        const Spot spot = SpotOf(c, Spot::Text);
        switch (Pick(3)) {
        case 0: {
            static const QStringList subjects = {"*", "abc", "a b", "plain"};
            const QString subject = subjects[Pick(int(subjects.size()))];
            return {QStringLiteral("case %1 in %2) printf same;; *) printf other;; esac")
                        .arg(SingleQuoted(subject), Token),
                    [=](const QString& v) { return QString(v == subject ? "same" : "other"); }, {spot}};
        }
        case 1:
            return {QStringLiteral("tembra_t=%1.end; printf '<%s>' \"${tembra_t%.end}\" \"${tembra_t#%1}\" "
                                   "${tembra_t#%1}")
                        .arg(Token),
                    [](const QString& v) { return u'<' + v + QStringLiteral("><.end><.end>"); }, {spot, spot, spot}};
        default:
            return {QStringLiteral("tembra_t=abcab; printf '<%s>' \"${tembra_t##%1}\" \"${tembra_t%\"%1\"}\"")
                        .arg(Token),
                    [](const QString& v) {
                        const QString t = QStringLiteral("abcab");
                        return u'<' + (t.startsWith(v) ? t.mid(v.size()) : t) + QStringLiteral("><")
                            + (t.endsWith(v) ? t.chopped(v.size()) : t) + u'>';
                    },
                    {spot, spot}};
        }
    }

    // Text that prints nothing and that a reader can lose its place in.
    Piece Noise(const Context& c)
    {
        static const QStringList dash = {
            ": 'a\"b' \"c'd\" \\' \\\"",
            ": \"${tembra_unset#(}\" ${tembra_unset%)} \"${tembra_unset:-)}\"",
            ": \"$(case a in a) :;; esac)\" $(case a in (a) : ;; esac)",
            ": <<'N'\njunk ' \" $( ` \\\nN",
            ": <<N\n$(printf a) \\$ \\\\ x\nN",
            "tembra_y=$(cat <<'N'\n)\nN\n)",
            ": $(printf a)#notcomment",
            ": `printf a`#x",
            ": $((1+(2)))",
            ": $'x' $\"y\"",
            ": a\\\nb",
            ": C:\\\\dir\\\\",
            "true && : || :",
            ": ${#tembra_unset} $# $? $$ $-",
            ": \"$( (:) )\"",
            ": <<-N\n\t\tx\n\tN",
            ": \"a\\\nb\"",
            ": <<N\nx\\\nN\nN",
            ": <<'N'\\\nM\nN\nNM",
            ": \"${tembra_unset:-<<N}\"",
            ": <<\"N\\\"M\"\nx\nN\"M",
            "case a in a) : ;; b) : ;; esac",
            "tembra_g() { :; }; tembra_g",
            "tembra_z=1; : \"$tembra_z\"",
            ": \\#x",
            "{ :; } >/dev/null",
            ": </dev/null 2>/dev/null",
            "(:)",
            ": $ \"$\" '$' \\$x ${#} $((0)) \"$@\" \"$*\"",
            ": ${tembra_unset+x} \"${tembra_unset%%*}\" ${tembra_unset##*(}",
            ": &\\\n& :",
            ": \"$(: \")\")\" '\"'\"'\"",
            "printf '' 2>/dev/null >&2",
        };
        // An apostrophe in the word of ${...} inside double quotes is
        // itself to dash; bash reads a quote there.
        static const QStringList dashOnly = {": \"${tembra_unset:-'}\" \"${tembra_unset:-'a'}\""};
        static const QStringList bash = {
            ": $'it\\'s'", "(( 1 ))", "[[ \"a]]\" == a* ]]", "tembra_a=( a b ); : \"${tembra_a[1]}\"",
            ": ${tembra_unset:0:1}", ": <<<abc", "declare -i tembra_n=1", ": $((2**3))",
            ": ${tembra_unset/a/b} $\"x\"", "tembra_s=abc; : \"${tembra_s^^}\"",
        };
        // Comments and here-documents with tokens in them, which print nothing.
        switch (Pick(8)) {
        case 0:
            return {QStringLiteral(": # it's ") + Token, [](const QString&) { return QString(); },
                    {SpotOf(c, Spot::Text)}, true};
        case 1:
            return {QStringLiteral(": <<'N'\n") + Token + QStringLiteral(" junk\nN"),
                    [](const QString&) { return QString(); }, {SpotOf(c, Spot::Literal)}, true};
        case 2:
            return {QStringLiteral(": <<N\n") + Token + QStringLiteral(" ${tembra_unset}\nN"),
                    [](const QString&) { return QString(); }, {SpotOf(c, Spot::Text)}, true};
        default:
            break;
        }
        QString text = dash[Pick(int(dash.size()))];
        if (c.language == Language::Bash && Chance(40))
            text = bash[Pick(int(bash.size()))];
        else if (c.language == Language::Dash && Chance(10))
            text = dashOnly[Pick(int(dashOnly.size()))];
        return {text, [](const QString&) { return QString(); }, {}, text.contains(u'\n')};
    }

    std::mt19937 m_random;
};

// The hostile values; each template gets a few that must always go in, and
// a random choice of the rest.
const QStringList alwaysTried = {"plain", "中文", "a $(" + RanCommand + ") *", "12"};
const QStringList hostile = {
    "", "0", "-5", "010", "1+1", "a b", "  two  spaces ", "*", "?", "[a]", "~", "~root",
    "$(" + RanCommand + ")", "`" + RanCommand + "`", "a`;" + RanCommand + ";`b", "'; " + RanCommand + "; '",
    "\"; " + RanCommand + "; \"", "\\\"; " + RanCommand + "; #", "x)\"; " + RanCommand + "; (\"",
    "a;" + RanCommand, "a&&" + RanCommand, "a|" + RanCommand, "a&" + RanCommand + "&",
    "x\n" + RanCommand + "\n", "\n" + RanCommand, "EOF\n" + RanCommand, "E\n" + RanCommand, "N\n" + RanCommand,
    "END", "EOF", "E", "N", "EOF)", "TEMBRA_DOC1\n" + RanCommand, "\\", "back\\slash\\", "\\\\", "a\\",
    "\\$(" + RanCommand + ")", "\\`" + RanCommand + "\\`", "$HOME", "${HOME}", "$((1+1))", "$'x'", "\"", "'", "`",
    "#", "# x", "it's \"q\"", "\ttab", "\t", "a\tb", "\r\n", "tembra_v", "tembra_p1", "a[$(" + RanCommand + ")]",
    "x[1]", "PATH=0", "IFS=x", "-n", "-e", "--", "-c", "{a,b}", "a,b", "1..3", "E中", "EOF中", "N中",
    "中文 '引号'", "😀", "é", "!", "!!", "%s%n", "}", "{", ")", "(", "))", "]]", "esac", "fi", "a.b", "2024-01-05",
    "user@host", "50%", "a:b", "a/b", "$tembra_unset", "\\n", "E\nF\n" + RanCommand, "E\nE\nF\n" + RanCommand,
    "/home/张三/报表", "O'Brien",
};

struct Case
{
    int templateIndex;
    QString value;
    ShellFill fill;
};

// What a template must do with a value: the refusals its places allow,
// whether one of them must come, and whether its output can be told.
struct Outcome
{
    QSet<ShellRefusal> allowed;
    bool mustRefuse = false;
    bool outputKnown = true;
};

bool CanonicalNumber(const QString& value)
{
    static const QRegularExpression canonical(QStringLiteral("\\A(0|[1-9][0-9]{0,11})\\z"));
    return canonical.match(value).hasMatch();
}

Outcome Expect(const Piece& piece, const QString& value)
{
    Outcome outcome;
    const bool inert = IsInertShellText(value);
    // Inside text read again, a value right after << or $name would be read
    // with it, as far as the fill can tell.
    static const QRegularExpression joins(QStringLiteral("(<<-?[ \\t]*|\\$\\{?[A-Za-z0-9_]*)\\{\\{v\\}\\}"));
    const bool mayJoin = joins.match(piece.text).hasMatch();
    for (const Spot spot : piece.spots) {
        switch (spot) {
        case Spot::Text:
            break;
        case Spot::Number:
            if (!DecimalOf(value)) {
                outcome.mustRefuse = true;
                outcome.allowed << ShellRefusal::NotANumber;
            }
            break;
        case Spot::Literal:
            // The closing words are capitals: no other value can make one.
            if (QRegularExpression(QStringLiteral("[\\n\\tA-Z]|[^\\x00-\\x7f]")).match(value).hasMatch())
                outcome.allowed << ShellRefusal::ClosingLine << ShellRefusal::Altered;
            break;
        case Spot::Again:
        case Spot::AgainNumber:
            outcome.allowed << ShellRefusal::ReadAgain << ShellRefusal::Unsure;
            if (!inert)
                outcome.mustRefuse = true;
            // A value that could be part of a closing word, or end one, may
            // be refused where the fill cannot see the here-documents.
            if (QRegularExpression(QStringLiteral("[A-Z0-9_]|[^\\x00-\\x7f]")).match(value).hasMatch())
                outcome.allowed << ShellRefusal::ClosingLine << ShellRefusal::Altered;
            if (mayJoin)
                outcome.allowed << ShellRefusal::NoPlace;
            // The inner shell reads arithmetic the fill does not see: only a
            // plain number is read as itself there.
            if (spot == Spot::AgainNumber && !CanonicalNumber(value))
                outcome.outputKnown = false;
            break;
        }
    }
    return outcome;
}

TEST(ShellFillFuzzTest, GeneratedTemplatesRefuseOrPrintTheValue)
{
    const quint32 seed = NumberFromEnvironment("TEMBRA_SHELL_FUZZ_SEED", DefaultSeed);
    const int templateCount = int(NumberFromEnvironment("TEMBRA_SHELL_FUZZ_TEMPLATES", DefaultTemplates));
    CTemplateGenerator generator(seed);
    std::mt19937 choose(seed + 1);
    QList<Piece> templates;
    QList<Case> cases;
    QList<ShellRun> runs;
    int refused = 0;
    int againGoneIn = 0;
    for (int t = 0; t < templateCount; ++t) {
        templates.append(generator.Template());
        const Piece& piece = templates.back();
        QStringList values = alwaysTried;
        for (int n = 0; n < ValuesPerTemplate; ++n)
            values << hostile[std::uniform_int_distribution<int>(0, int(hostile.size()) - 1)(choose)];
        for (const QString& value : values) {
            SCOPED_TRACE(("template: " + piece.text + "\nvalue: " + value).toStdString());
            const ShellFill fill = FillShellValues(piece.text, {{Token, RunVariable, value}});
            const Outcome outcome = Expect(piece, value);
            if (fill.refusal != ShellRefusal::None) {
                ++refused;
                EXPECT_TRUE(outcome.allowed.contains(fill.refusal)) << "refused: " << int(fill.refusal);
                continue;
            }
            EXPECT_FALSE(outcome.mustRefuse) << fill.command.toStdString();
            if (piece.spots.contains(Spot::Again))
                ++againGoneIn;
            cases.append({t, value, fill});
            runs.append({fill.command, value});
        }
    }
    const QList<ShellRunResult> results = RunInDash(runs);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Piece& piece = templates[c.templateIndex];
        SCOPED_TRACE(("template: " + piece.text + "\nvalue: " + c.value + "\nfilled: " + c.fill.command).toStdString());
        EXPECT_FALSE(results[i].ran) << results[i].output.toStdString();
        if (Expect(piece, c.value).outputKnown) {
            EXPECT_EQ(QString::fromUtf8(results[i].output), piece.prints(c.value));
        }
    }
    std::cout << "shell fill search (TEMBRA_SHELL_FUZZ_SEED=" << seed << " TEMBRA_SHELL_FUZZ_TEMPLATES=" << templateCount
              << " replays it): seed " << seed << ", " << templateCount << " templates, "
              << templateCount * (alwaysTried.size() + ValuesPerTemplate) << " cases, " << refused << " refused, "
              << runs.size() << " run through dash (" << againGoneIn << " with text read again)" << std::endl;
}

} // namespace
