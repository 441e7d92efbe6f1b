#include "PlaceholderExpander.h"

#include "FormTexts.h"
#include "state/AppState.h"
#include "text/DateText.h"
#include "text/MoneyWords.h"
#include "sql/SqlFill.h"
#include "sql/SqlTexts.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

struct Token
{
    QString name;
    // A value that users or the database gave: SQL takes it only escaped
    // inside a literal, or as numbers joined by "," outside one. The others
    // are the program's own texts and the menu entry's type, which its
    // author writes as part of the SQL; they go in as they stand.
    bool foreign;
    std::function<std::optional<QString>(const PlaceholderValues&)> value;
};

std::optional<QString> Given(const QString& text)
{
    return text;
}

// "TOP n" in a text to show; in SQL the row limit of the database kind.
// Outside the opening step there is no limit and the token goes away.
std::optional<QString> RowLimit(const PlaceholderValues& values, int rows, const QString& token)
{
    if (values.sql)
        return SqlRowLimitToken(values.topRows ? rows : 0, token);
    return values.topRows ? SqlTexts::TopRows.arg(rows) : QString();
}

const QList<Token>& Tokens()
{
    static const QList<Token> tokens = [] {
        QList<Token> list = {
            {QStringLiteral("{{index2}}"), true, [](const PlaceholderValues& v) { return v.hasIndexBox ? Given(v.index2) : std::nullopt; }},
            {QStringLiteral("{{type}}"), false, [](const PlaceholderValues& v) { return Given(v.type); }},
            {QStringLiteral("{{cpy}}"), true, [](const PlaceholderValues& v) { return Given(v.company); }},
            {QStringLiteral("{{today:year}}"), false, [](const PlaceholderValues&) { return Given(GetYearText()); }},
            {QStringLiteral("{{today:month}}"), false, [](const PlaceholderValues&) { return Given(GetMonthText()); }},
            {QStringLiteral("{{today:day}}"), false, [](const PlaceholderValues&) { return Given(GetDayText()); }},
            {QStringLiteral("{{today:today}}"), false,
             [](const PlaceholderValues&) { return Given(GetTodaySlashText()); }},
            {QStringLiteral("{{index}}"), true, [](const PlaceholderValues& v) { return Given(v.input); }},
            {QStringLiteral("{{userid}}"), true, [](const PlaceholderValues& v) { return Given(v.userUid); }},
            {QStringLiteral("{{user_id}}"), true, [](const PlaceholderValues& v) { return Given(v.userId); }},
            {QStringLiteral("{{username}}"), true, [](const PlaceholderValues& v) { return Given(v.userName); }},
            {QStringLiteral("{{date}}"), false, [](const PlaceholderValues&) { return Given(GetTodayText()); }},
            {QStringLiteral("{{datetime}}"), false, [](const PlaceholderValues&) { return Given(GetNowText()); }},
            {QStringLiteral("{{today:year_big}}"), false,
             [](const PlaceholderValues&) { return Given(ToChineseCapitalDigits(GetYearText())); }},
            {QStringLiteral("{{today:month_big}}"), false,
             [](const PlaceholderValues&) { return Given(ToChineseCapitalDigits(GetMonthText())); }},
            {QStringLiteral("{{today:day_big}}"), false,
             [](const PlaceholderValues&) { return Given(ToChineseCapitalDigits(GetDayText())); }},
            {QStringLiteral("{{selected_uid_0}}"), true,
             [](const PlaceholderValues& v) { return Given(v.selectedUid); }},
            {QStringLiteral("{{selected_uids_now}}"), true,
             [](const PlaceholderValues& v) { return Given(v.listedUids); }},
            {QStringLiteral("{{db_path}}"), true, [](const PlaceholderValues& v) { return Given(v.dbPath); }},
            {QStringLiteral("{{version_exe}}"), false, [](const PlaceholderValues& v) { return Given(v.version); }},
            {QStringLiteral("{{exe_name}}"), true, [](const PlaceholderValues& v) { return Given(v.exeName); }},
            {QStringLiteral("{{TOP30}}"), false, [](const PlaceholderValues& v) { return RowLimit(v, 30, QStringLiteral("{{TOP30}}")); }},
            {QStringLiteral("{{TOP100}}"), false, [](const PlaceholderValues& v) { return RowLimit(v, 100, QStringLiteral("{{TOP100}}")); }},
        };
        for (int slot = 0; slot < 10; ++slot) {
            list.append({QStringLiteral("{{A%1}}").arg(slot), true,
                         [slot](const PlaceholderValues& v) { return Given(v.globals[slot]); }});
        }
        return list;
    }();
    return tokens;
}

// Where each token's name stands in Tokens(), the longest token and where
// {{type}} stands.
struct TokenTable
{
    QHash<QStringView, qsizetype> index;
    qsizetype longest = 0;
    qsizetype type = -1;
};

const TokenTable& TokenIndex()
{
    static const TokenTable table = [] {
        TokenTable made;
        const QList<Token>& tokens = Tokens();
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            made.index.insert(tokens[i].name, i);
            made.longest = std::max(made.longest, tokens[i].name.size());
        }
        made.type = made.index.value(u"{{type}}", -1);
        return made;
    }();
    return table;
}

// Calls found(at, token) for each token of Tokens() that the text holds as
// written, in the order they stand, in one pass: a token is "{{name}}" with
// no brace in its name, so none overlaps another, and each "{{" is looked at
// once, as far as the longest token reaches.
template <typename Found>
void ForEachFormToken(QStringView text, Found found)
{
    const TokenTable& table = TokenIndex();
    for (qsizetype open = text.indexOf(SqlTokenOpening); open >= 0;) {
        const qsizetype reach = std::min(text.size(), open + table.longest);
        qsizetype close = open + 2;
        while (close < reach && text[close] != u'{' && text[close] != u'}')
            ++close;
        if (close + 1 < reach && text[close] == u'}' && text[close + 1] == u'}') {
            const auto token = table.index.constFind(text.sliced(open, close + 2 - open));
            if (token != table.index.cend()) {
                found(open, *token);
                open = text.indexOf(SqlTokenOpening, close + 2);
                continue;
            }
        }
        open = text.indexOf(SqlTokenOpening, open + 1);
    }
}

// One expansion of a template: each token the template holds replaced by
// what goes in its place, made once (a date is taken once for its token).
// The menu entry's type is its author's text, and its tokens that come
// after {{type}} in the order of Tokens() are replaced like the template's.
// A value is never read again for tokens, nor joined with the text around it
// into one: a user's "{{A0}}" would show a global slot the form never showed.
class CExpansion
{
public:
    explicit CExpansion(const PlaceholderValues& values)
        : m_values(values)
        , m_made(Tokens().size())
    {
    }

    QString Expand(const QString& text) { return ExpandWithin(text, false); }

    // In SQL, the token of the first value in the order of Tokens() that
    // holds a token's opening and cannot go in; -1 for none.
    qsizetype Refused() const { return m_refused; }

private:
    struct Made
    {
        bool made = false;
        std::optional<QString> text;
    };

    // inType: the type's own text, where the tokens replaced before the
    // type in the order of Tokens() ({{index2}}, and {{type}} itself) stay
    // as written.
    QString ExpandWithin(const QString& text, bool inType)
    {
        QString expanded;
        bool replaced = false;
        qsizetype copied = 0;
        ForEachFormToken(text, [&](qsizetype at, qsizetype token) {
            if (inType && token <= TokenIndex().type)
                return;
            const std::optional<QString>& put = PutText(token);
            if (!put)
                return;
            if (!replaced)
                expanded.reserve(text.size() + put->size());
            replaced = true;
            expanded += QStringView(text).sliced(copied, at - copied);
            expanded += *put;
            copied = at + Tokens()[token].name.size();
        });
        if (!replaced)
            return text;
        expanded += QStringView(text).sliced(copied);
        return expanded;
    }

    // What goes in place of the token; nothing where it stays as written.
    const std::optional<QString>& PutText(qsizetype token)
    {
        Made& made = m_made[token];
        if (made.made)
            return made.text;
        made.made = true;
        const Token& table = Tokens()[token];
        made.text = table.value(m_values);
        if (!made.text)
            return made.text;
        if (token == TokenIndex().type) {
            made.text = ExpandWithin(*made.text, true);
        } else if (m_values.sql && table.foreign) {
            // Carried to the filling, which puts it in where it finally stands.
            QString waiting = table.name;
            if (!PutSqlJoinedValues(waiting, table.name, *made.text)) {
                if (m_refused < 0 || token < m_refused)
                    m_refused = token;
                made.text.reset();
            } else {
                made.text = std::move(waiting);
            }
        }
        return made.text;
    }

    const PlaceholderValues& m_values;
    std::vector<Made> m_made;
    qsizetype m_refused = -1;
};

} // namespace

PlaceholderValues PlaceholderValues::WithApplication()
{
    const AppState& app = theApp();
    PlaceholderValues values;
    values.company = app.m_strCompany;
    values.userUid = app.m_strUserUid;
    values.userId = app.m_strUserId;
    values.userName = app.m_strUserName;
    values.dbPath = app.m_strDbPath;
    values.version = app.m_strVersion;
    values.exeName = app.m_strExeName;
    values.dialect = SqlDialectOf(app.m_strDbType);
    for (int slot = 0; slot < 10; ++slot)
        values.globals[slot] = app.m_strGlobal[slot];
    return values;
}

CPlaceholderExpander::CPlaceholderExpander(PlaceholderValues values)
    : m_values(std::move(values))
{
}

QString CPlaceholderExpander::ExpandText(const QString& text) const
{
    return CExpansion(m_values).Expand(text);
}

bool CPlaceholderExpander::ExpandSql(const QString& sql, QString& expanded, QString& error, int* rowLimit) const
{
    PlaceholderValues sqlValues = m_values;
    sqlValues.sql = true;
    CExpansion expansion(sqlValues);
    QString text = expansion.Expand(sql);
    if (const qsizetype refused = expansion.Refused(); refused >= 0) {
        error = SqlTexts::TokenInValue.arg(*Tokens()[refused].value(sqlValues));
        return false;
    }
    if (!FillSqlValues(text, m_values.dialect, error, rowLimit))
        return false;
    expanded = text;
    return true;
}

QList<QPair<QString, QString>> CPlaceholderExpander::TokenValues(const QString& text) const
{
    QList<bool> held(Tokens().size(), false);
    ForEachFormToken(text, [&](qsizetype, qsizetype token) { held[token] = true; });
    QList<QPair<QString, QString>> values;
    for (qsizetype token = 0; token < held.size(); ++token) {
        if (!held[token])
            continue;
        if (const std::optional<QString> value = Tokens()[token].value(m_values))
            values.append({Tokens()[token].name, *value});
    }
    return values;
}
