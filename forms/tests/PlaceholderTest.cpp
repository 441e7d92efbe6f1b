/*
 * Checks how CPlaceholderExpander turns {{name}} tokens into the values of a PlaceholderValues.
 * ExpandText replaces plain text tokens. ExpandSql also judges each value by where its token
 * stands: inside a literal it is escaped, outside one it must be a number, and anything else is
 * refused with the output left as it was. Most tests start from Sample(), change a few fields
 * through a per-case lambda, and build a fresh expander from that copy. The last test goes through
 * D_T1, which fills the values from its own fields and the global theApp().
 */
#include "D_T1.h"
#include "FormTexts.h"
#include "PlaceholderExpander.h"
#include "state/AppState.h"
#include "text/DateText.h"
#include "text/MoneyWords.h"
#include "sql/SqlTexts.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Each field gets a distinct value, so an expanded string shows which token produced which part.
// hasIndexBox is true so that {{index2}} is expanded.
PlaceholderValues Sample()
{
    PlaceholderValues v;
    v.hasIndexBox = true;
    v.index2 = QStringLiteral("B-7");
    v.type = QStringLiteral("入库");
    v.input = QStringLiteral("42");
    v.selectedUid = QStringLiteral("9");
    v.listedUids = QStringLiteral("3,4,5,");
    v.company = QStringLiteral("甲公司");
    v.userUid = QStringLiteral("17");
    v.userId = QStringLiteral("zhang");
    v.userName = QStringLiteral("张三");
    v.dbPath = QStringLiteral("/data/qv.db");
    v.version = QStringLiteral("1.2.3.4");
    v.exeName = QStringLiteral("tembra");
    // Only the slots g0 to g9 exist, which is why {{A10}} is left as written in the cases below.
    for (int i = 0; i < 10; ++i)
        v.globals[i] = QStringLiteral("g%1").arg(i);
    return v;
}

// The cases show that {{index}} takes input ("42"), that {{userid}} takes userUid and {{user_id}}
// takes userId, and that {{TOP30}} disappears when topRows is false, leaving two blanks. Tokens
// must match case and spacing exactly, so {{INDEX}} and {{ index }} stay as written.
TEST(Placeholders, ReplaceEveryFormLevelToken)
{
    struct Case
    {
        const char* text;
        QString expected;
    };
    const Case cases[] = {
        {"{{index2}}|{{type}}|{{cpy}}|{{index}}", QStringLiteral("B-7|入库|甲公司|42")},
        {"{{userid}}|{{user_id}}|{{username}}", QStringLiteral("17|zhang|张三")},
        {"{{today:year}}/{{today:month}}/{{today:day}}",
         GetYearText() + u'/' + GetMonthText() + u'/' + GetDayText()},
        {"{{today:today}} {{date}}", GetTodaySlashText() + u' ' + GetTodayText()},
        {"{{today:year_big}}{{today:month_big}}{{today:day_big}}",
         ToChineseCapitalDigits(GetYearText()) + ToChineseCapitalDigits(GetMonthText())
             + ToChineseCapitalDigits(GetDayText())},
        {"{{selected_uid_0}};{{selected_uids_now}}", QStringLiteral("9;3,4,5,")},
        {"{{db_path}} {{version_exe}} {{exe_name}}", QStringLiteral("/data/qv.db 1.2.3.4 tembra")},
        {"{{A0}}{{A9}}{{A10}}", QStringLiteral("g0g9{{A10}}")},
        {"SELECT {{TOP30}} * FROM t", QStringLiteral("SELECT  * FROM t")},
        {"{{p1}} {{self}} {{INDEX}} {{ index }}", QStringLiteral("{{p1}} {{self}} {{INDEX}} {{ index }}")},
        {"{{index}}{{index}}", QStringLiteral("4242")},
    };
    // All cases share one expander, so each expected result must hold no matter which cases ran
    // before it.
    const CPlaceholderExpander expander(Sample());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(expander.ExpandText(QString::fromUtf8(c.text)), c.expected);
    }
    // Only the first ten characters of {{datetime}} are compared, against today's date text; the
    // rest is not checked.
    EXPECT_EQ(expander.ExpandText(QStringLiteral("{{datetime}}")).left(10), GetTodayText());
}

// Where a token stands next to another, inside a value or half written.
// Only the tokens the template (or the menu entry's type) holds as written
// are replaced: a value goes in as it stands and is never read again, and
// text around a value never joins it into a token.
TEST(Placeholders, OnlyTheTemplatesOwnTokensAreReplaced)
{
    struct Case
    {
        const char* name;
        std::function<void(PlaceholderValues&)> set;
        const char* text;
        QString expected;
    };
    // Cases that use none keep Sample() exactly as it is.
    const auto none = [](PlaceholderValues&) {};
    // In "braces around a token", only the innermost {{index}} is a token, so "{{{{index}}}}"
    // gives "{{42}}". In the joining cases, a value or an empty string never makes the text around
    // it into a new token: input "A0" inside "{{{{index}}}}" stays "{{A0}}" and does not become
    // "g0".
    const Case cases[] = {
        {"adjacent tokens", none, "{{index}}{{username}}{{A0}}{{A1}}", QStringLiteral("42张三g0g1")},
        {"unknown tokens beside known ones", none, "{{unknown}}{{index}}{{A10}}{{index}}",
         QStringLiteral("{{unknown}}42{{A10}}42")},
        {"an opening without its close", none, "{{index {{index}", QStringLiteral("{{index {{index}")},
        {"an opening at the end", none, "a {{index}} {{", QStringLiteral("a 42 {{")},
        {"braces around a token", none, "{{{{index}}}} {index}", QStringLiteral("{{42}} {index}")},
        {"a brace inside a name", none, "{{ind}ex}} {{ind{ex}}", QStringLiteral("{{ind}ex}} {{ind{ex}}")},
        {"no index box: {{index2}} stays", [](PlaceholderValues& v) { v.hasIndexBox = false; },
         "{{index2}}|{{index}}", QStringLiteral("{{index2}}|42")},
        // A value a user typed or the database gave is no template: none of
        // its tokens, earlier or later in the list, is replaced.
        {"a later token in a value", [](PlaceholderValues& v) { v.userName = QStringLiteral("{{date}}{{A0}}"); },
         "{{username}}", QStringLiteral("{{date}}{{A0}}")},
        {"an earlier token in a value", [](PlaceholderValues& v) { v.input = QStringLiteral("{{type}}"); },
         "{{index}}", QStringLiteral("{{type}}")},
        {"a value holding its own token", [](PlaceholderValues& v) { v.input = QStringLiteral("<{{index}}>"); },
         "{{index}}", QStringLiteral("<{{index}}>")},
        {"a value joined with the text around it",
         [](PlaceholderValues& v) { v.input = QStringLiteral("A0"); }, "{{{{index}}}}", QStringLiteral("{{A0}}")},
        {"an empty value joining two halves", [](PlaceholderValues& v) { v.input.clear(); },
         "{{user{{index}}name}}", QStringLiteral("{{username}}")},
        {"a row limit that goes away joins nothing", none, "{{A{{TOP30}}0}}", QStringLiteral("{{A0}}")},
        // The menu entry's type is its author's text: its tokens are
        // replaced like the template's, but those replaced before it
        // ({{index2}}, {{type}} itself).
        {"tokens of the type", [](PlaceholderValues& v) { v.type = QStringLiteral("{{username}}@{{index2}}"); },
         "{{type}}", QStringLiteral("张三@{{index2}}")},
        {"the type holding itself", [](PlaceholderValues& v) { v.type = QStringLiteral("<{{type}}>"); },
         "{{type}}{{type}}", QStringLiteral("<{{type}}><{{type}}>")},
        {"a user's value in the type stays as typed",
         [](PlaceholderValues& v) {
             // The type's {{index}} is replaced by input, but input's own {{A0}} is not read
             // again, so the result is "{{A0}}" rather than "g0".
             v.type = QStringLiteral("{{index}}");
             v.input = QStringLiteral("{{A0}}");
         },
         "{{type}}", QStringLiteral("{{A0}}")},
        {"the type joined with the text around it", [](PlaceholderValues& v) { v.type = QStringLiteral("A0"); },
         "{{{{type}}}}", QStringLiteral("{{A0}}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new copy of Sample(), so the changes one case makes never reach
        // the next.
        PlaceholderValues v = Sample();
        c.set(v);
        EXPECT_EQ(CPlaceholderExpander(v).ExpandText(QString::fromUtf8(c.text)), c.expected);
    }
    PlaceholderValues v = Sample();
    v.topRows = true;
    v.type = QStringLiteral("{{date}}");
    // With topRows set and the default dialect, {{TOP100}} gives "TOP 100". The type's {{date}} is
    // expanded, and ExpandText adds no escaping inside the quotes.
    EXPECT_EQ(CPlaceholderExpander(v).ExpandText(QStringLiteral("SELECT {{TOP100}} a WHERE d='{{type}}'")),
              QStringLiteral("SELECT TOP 100 a WHERE d='") + GetTodayText() + u'\'');
}

// An expected value of null means ExpandSql must refuse. Any other expected value is compared only
// as a prefix, because some expansions continue past the checked text (for example the date after
// "d>'").
TEST(Placeholders, SqlValuesAreEscapedInLiteralsAndIntegersOutside)
{
    struct Case
    {
        const char* name;
        std::function<void(PlaceholderValues&)> set;
        const char* sql;
        const char* expected; // null: refused
    };
    // A value inside a literal has its apostrophes doubled ("O'Neil" gives 'O''Neil'). Outside a
    // literal the value must read as a number or a comma-separated list of uids, with surrounding
    // blanks trimmed. A blank is put in wherever a value or an empty expansion would join "-" to
    // "-", "/" to "*", or "$" to "$". For example, "5-{{index}}" with "-1" gives "5- -1", so no
    // comment opens. A value that holds a token is refused only when its own token is used.
    const Case cases[] = {
        {"apostrophe in a literal", [](PlaceholderValues& v) { v.userName = QStringLiteral("O'Neil"); },
         "SELECT 1 FROM t WHERE n='{{username}}'", "SELECT 1 FROM t WHERE n='O''Neil'"},
        {"literal closing attempt",
         [](PlaceholderValues& v) { v.input = QStringLiteral("x'; DROP TABLE c_user; --"); },
         "UPDATE t SET a='{{index}}' WHERE uid_0=1", "UPDATE t SET a='x''; DROP TABLE c_user; --' WHERE uid_0=1"},
        {"like pattern", [](PlaceholderValues& v) { v.globals[3] = QStringLiteral("a'b%"); },
         "WHERE n LIKE N'%{{A3}}%'", "WHERE n LIKE N'%a''b%%'"},
        {"after a doubled apostrophe", [](PlaceholderValues& v) { v.userId = QStringLiteral("u'"); },
         "'it''s {{user_id}}'", "'it''s u'''"},
        {"integer uid", [](PlaceholderValues& v) { v.userUid = QStringLiteral("17"); },
         "WHERE uid_0={{userid}}", "WHERE uid_0=17"},
        {"uid list with trailing comma", [](PlaceholderValues& v) { v.listedUids = QStringLiteral("3,4,"); },
         "WHERE uid_0 IN ({{selected_uids_now}}0)", "WHERE uid_0 IN (3,4,0)"},
        {"empty uid list", [](PlaceholderValues& v) { v.listedUids.clear(); },
         "IN ({{selected_uids_now}}0)", "IN (0)"},
        {"negative number", [](PlaceholderValues& v) { v.input = QStringLiteral("-1"); },
         "WHERE a={{index}}", "WHERE a=-1"},
        {"uid of 1 or 1=1", [](PlaceholderValues& v) { v.input = QStringLiteral("1 or 1=1"); },
         "DELETE FROM t WHERE uid_0={{index}}", nullptr},
        {"statement separator", [](PlaceholderValues& v) { v.input = QStringLiteral("1;DELETE FROM t"); },
         "SELECT * FROM t WHERE uid_0={{index}}", nullptr},
        {"comment start", [](PlaceholderValues& v) { v.input = QStringLiteral("1--"); },
         "SELECT * FROM t WHERE uid_0={{index}} AND o=1", nullptr},
        {"minus after minus stays a minus", [](PlaceholderValues& v) { v.input = QStringLiteral("-1"); },
         "WHERE a=5-{{index}} AND owner='me'", "WHERE a=5- -1 AND owner='me'"},
        {"empty value joining a comment mark", [](PlaceholderValues& v) { v.input.clear(); },
         "WHERE a=5-{{index}}-1 AND owner='me' /{{index}}* x */", "WHERE a=5- -1 AND owner='me' / * x */"},
        {"text outside a literal", [](PlaceholderValues& v) { v.userName = QStringLiteral("张三"); },
         "WHERE n={{username}}", nullptr},
        {"after a closed literal", [](PlaceholderValues& v) { v.input = QStringLiteral("a'"); },
         "WHERE n='x' AND m={{index}}", nullptr},
        {"inside a line comment", [](PlaceholderValues& v) { v.input = QStringLiteral("x\nDROP TABLE t"); },
         "SELECT 1 -- it's {{index}}\n", nullptr},
        {"apostrophe in a comment", [](PlaceholderValues& v) { v.input = QStringLiteral("1 OR 1=1"); },
         "/* don't */ SELECT 1 WHERE a={{index}}", nullptr},
        {"global slot unquoted", [](PlaceholderValues& v) { v.globals[0] = QStringLiteral("0 OR 1=1"); },
         "WHERE a={{A0}}", nullptr},
        {"own values pass", [](PlaceholderValues&) {}, "SELECT {{TOP30}} a FROM t WHERE d>'{{date}}'",
         "SELECT  a FROM t WHERE d>'"},
        {"a row limit that goes away joins no comment mark", [](PlaceholderValues&) {},
         "SELECT 1-{{TOP30}}-1 AS n", "SELECT 1- -1 AS n"},
        {"nor a dollar literal's opening", [](PlaceholderValues& v) { v.dialect = SqlDialect::PostgreSql; },
         "SELECT ${{TOP30}}$ FROM t", nullptr},
        {"decimal global slot", [](PlaceholderValues& v) { v.globals[0] = QStringLiteral("12.5"); },
         "WHERE q>{{A0}}", "WHERE q>12.5"},
        {"blanks around a number", [](PlaceholderValues& v) { v.input = QStringLiteral(" 12 "); },
         "WHERE uid_0={{index}}", "WHERE uid_0=12"},
        {"type goes in as the menu entry's author wrote it",
         [](PlaceholderValues& v) { v.type = QStringLiteral("kind_0 IN (1,2) AND name_0 LIKE 'A%'"); },
         "WHERE {{type}} AND uid_0={{userid}}", "WHERE kind_0 IN (1,2) AND name_0 LIKE 'A%' AND uid_0=17"},
        {"inside a quoted name", [](PlaceholderValues& v) { v.input = QStringLiteral("1"); },
         "SELECT \"{{index}}\" FROM t", nullptr},
        {"value holding a token", [](PlaceholderValues& v) { v.userName = QStringLiteral("{{userid}}"); },
         "WHERE n='{{username}}'", nullptr},
        {"a value holding a token whose own token is not there",
         [](PlaceholderValues& v) { v.userName = QStringLiteral("{{userid}}"); }, "WHERE uid_0={{userid}}",
         "WHERE uid_0=17"},
        {"tokens of the type are judged where they stand",
         [](PlaceholderValues& v) { v.type = QStringLiteral("owner_0={{userid}} AND code_0='{{index}}'"); },
         "WHERE {{type}}", "WHERE owner_0=17 AND code_0='42'"},
        {"a value holding a token, put in by the type",
         [](PlaceholderValues& v) {
             // The type puts {{username}} inside a literal. userName itself holds a token, so the
             // expansion is refused even though the token arrives through the type.
             v.type = QStringLiteral("n='{{username}}'");
             v.userName = QStringLiteral("{{date}}");
         },
         "WHERE {{type}}", nullptr},
        {"an empty type joins no token", [](PlaceholderValues& v) { v.type.clear(); },
         "SELECT '{{user{{type}}id}}'", "SELECT '{{userid}}'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceholderValues v = Sample();
        c.set(v);
        // The "untouched" marker shows that a refusal leaves the output string exactly as it was
        // given.
        QString expanded = QStringLiteral("untouched");
        QString error;
        const bool ok = CPlaceholderExpander(v).ExpandSql(QString::fromUtf8(c.sql), expanded, error);
        if (!c.expected) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(expanded, QStringLiteral("untouched"));
            EXPECT_FALSE(error.isEmpty());
        } else {
            EXPECT_TRUE(ok) << error.toStdString();
            EXPECT_TRUE(expanded.startsWith(QString::fromUtf8(c.expected))) << expanded.toStdString();
        }
    }
}

// Of two values that cannot go in, the message names the one the list of
// tokens holds first, wherever the two stand.
TEST(Placeholders, RefusalNamesTheFirstValueInTheListOfTokens)
{
    // Both values hold tokens. {{A0}} comes first in the template, yet the error must name input:
    // the order that counts is the expander's own list of tokens.
    PlaceholderValues v = Sample();
    v.input = QStringLiteral("{{a}}");
    v.globals[0] = QStringLiteral("{{b}}");
    QString expanded;
    QString error;
    EXPECT_FALSE(CPlaceholderExpander(v).ExpandSql(QStringLiteral("SELECT '{{A0}}', '{{index}}'"), expanded, error));
    EXPECT_EQ(error, SqlTexts::TokenInValue.arg(v.input));
}

// A form written for SQL Server's TOP runs on the other kinds with the
// row limit they know.
TEST(Placeholders, RowLimitTakesTheDialectsForm)
{
    // SQL Server keeps TOP where the token stands. Access and PostgreSQL drop the token, leaving
    // two blanks, and add "LIMIT 30" before the ';'. That keeps the limit out of the trailing
    // comment.
    const struct
    {
        SqlDialect dialect;
        const char* expected;
    } cases[] = {
        {SqlDialect::SqlServer, "SELECT TOP 30 a FROM t WHERE n='x' ORDER BY a; -- first rows"},
        {SqlDialect::Access, "SELECT  a FROM t WHERE n='x' ORDER BY a LIMIT 30; -- first rows"},
        {SqlDialect::PostgreSql, "SELECT  a FROM t WHERE n='x' ORDER BY a LIMIT 30; -- first rows"},
    };
    for (const auto& c : cases) {
        PlaceholderValues v = Sample();
        v.topRows = true;
        v.dialect = c.dialect;
        QString expanded;
        QString error;
        // A refused expansion stops this test and prints the expander's error.
        ASSERT_TRUE(CPlaceholderExpander(v).ExpandSql(
            QStringLiteral("SELECT {{TOP30}} a FROM t WHERE n='x' ORDER BY a; -- first rows"), expanded, error))
            << error.toStdString();
        EXPECT_EQ(QString::fromUtf8(c.expected), expanded);
    }
}

TEST(Placeholders, FormSuppliesItsOwnValues)
{
    AppState& app = theApp();
    // theApp() is a global, so a copy is kept and restored at the end for the tests that follow.
    const AppState saved = app;
    app.m_strUserName = QStringLiteral("李四");
    app.m_strGlobal[2] = QStringLiteral("全局");
    D_T1 form;
    QLineEdit box(QStringLiteral("箱"));
    form.m_strInput = QStringLiteral("入");
    form.m_strType = QStringLiteral("类");
    form.m_actions.m_strSelectedUids = QStringLiteral("8");
    form.m_actions.m_strListedUids = QStringLiteral("1,2,");
    // The form has no index window yet, so {{index2}} stays. m_bTopRows is false, so {{TOP30}}
    // disappears. Input and type come from the form's m_strInput and m_strType, and the user name
    // and global slot 2 come from theApp().
    EXPECT_EQ(form.ExpandPlaceholders(QStringLiteral("{{index2}}{{index}}{{type}}{{username}}{{A2}}{{TOP30}}")),
              QStringLiteral("{{index2}}入类李四全局"));
    form.m_pIndexWnd = &box;
    form.m_bTopRows = true;
    // Once m_pIndexWnd is set, {{index2}} takes the box's text. With m_bTopRows set, {{TOP30}}
    // gives "TOP 30".
    EXPECT_EQ(form.ExpandPlaceholders(QStringLiteral("{{index2}} {{TOP30}}")), QStringLiteral("箱 TOP 30"));
    QString sql;
    QString error;
    ASSERT_TRUE(form.ExpandSqlPlaceholders(
        QStringLiteral("WHERE uid_0={{selected_uid_0}} OR uid_0 IN ({{selected_uids_now}}0)"), sql, error));
    // {{selected_uid_0}} and {{selected_uids_now}} come from the form's m_actions, so "1,2,"
    // followed by the template's 0 gives "1,2,0".
    EXPECT_EQ(sql, QStringLiteral("WHERE uid_0=8 OR uid_0 IN (1,2,0)"));
    app = saved;
}

} // namespace
