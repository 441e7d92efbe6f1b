/*
 * Tests of the SQL filling. Each case puts a value at a template token with PutSqlValue or one of
 * its kin, fills the statement with FillSqlValues for one dialect, and compares either the whole
 * filled text or the refusal message. The tables cover these places for a value: each kind of
 * literal, plain code where only a number goes, comments and names, text the database reads again,
 * lists given apart or joined, long values around the wide-vector length, row limits and scripts
 * cut into statements. Check drives the table cases, and ExpectLiteralTakesWhole drives the round
 * trips of whole values.
 */
#include "sql/SqlFill.h"
#include "sql/SqlStatements.h"
#include "sql/SqlTexts.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace std::string_view_literals;

// Short names for the dialects, so that each row of the case tables fits on one line.
const SqlDialect MS = SqlDialect::SqlServer;
const SqlDialect ACCESS = SqlDialect::Access;
const SqlDialect PG = SqlDialect::PostgreSql;

// Reads up to the first U+0000. A plain u"..." literal picks this overload over the string_view
// one, because the array-to-pointer conversion is an exact match and the string_view needs a
// user-defined conversion.
QString Str(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Keeps every character the view spans, embedded U+0000 included. This is the overload the rows
// written with the sv suffix reach, as the NulInValue cases need.
QString Str(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// One row of a table test. A row either fills to `filled` or is refused with the reason in
// `error`.
struct FillCase
{
    const char* name;
    SqlDialect dialect;
    const char16_t* sql;
    // A view and not a pointer, so that a value may hold U+0000.
    std::u16string_view value; // put at {{p1}}
    // Compared only when `error` is empty. Refused rows give an empty text here.
    const char16_t* filled;
    // The bare reason: Check wraps it with Expected into the full message before comparing.
    QString error; // empty: the fill succeeds with "filled"
};

// The && stops before FillSqlValues when the put is refused. `sql` is left as the put left it, and
// `error` is then untouched.
bool Fill(const FillCase& c, QString& sql, QString& error)
{
    sql = Str(c.sql);
    return PutSqlValue(sql, QStringLiteral("{{p1}}"), Str(c.value)) && FillSqlValues(sql, c.dialect, error);
}

// The message of a refused value (no giver: the token is named), or a
// template's own fault (it cannot be read), which names no value.
QString Expected(const QString& reason, const QString& value, const QString& token = QStringLiteral("{{p1}}"))
{
    // A reason that starts with this prefix is compared as it stands, unwrapped, because it names
    // no value.
    if (reason.startsWith(QStringLiteral("SQL语句从第")))
        return reason;
    // The giver is empty, so the message names the token, which defaults to the one every FillCase
    // uses.
    return SqlTexts::RefusedValueText({}, token, value, reason);
}

void Check(const FillCase& c)
{
    QString sql;
    // The caller's error text may hold an earlier text; only a refusal
    // replaces it, and it decides nothing.
    QString error = QStringLiteral("earlier");
    // On success `error` is only printed with a failure, never compared, so the "earlier" text may
    // stay.
    const bool filled = Fill(c, sql, error);
    if (c.error.isEmpty()) {
        EXPECT_TRUE(filled) << c.name << ": " << error.toStdString();
        EXPECT_EQ(Str(c.filled), sql) << c.name;
    } else {
        EXPECT_FALSE(filled) << c.name;
        // The full message expected is built from the reason and the row's own value, so the
        // refusal must name that value.
        EXPECT_EQ(Expected(c.error, Str(c.value)), error) << c.name;
    }
}

// Each row fixes where the token stands (literal kind, code, comment, name) and what the value
// holds, and expects either the exact statement or the reason for refusing. Rows under "The net"
// are refused with StructureChanged or an earlier reason where the filled statement would read as
// other pieces.
TEST(SqlFill, ValueTakesTheFormOfWhereItStands)
{
    // In the expected texts a value's backslash on PostgreSQL comes back doubled inside E'...',
    // and its apostrophe comes back as backslash 047. A plain '...' on PostgreSQL becomes E'...'
    // once a backslash is in it.
    const FillCase cases[] = {
        {"literal: apostrophes doubled", MS, u"a='{{p1}}'", u"O'Brien", u"a='O''Brien'", {}},
        {"N literal", MS, u"a=N'{{p1}}'", u"x' OR 1=1 --", u"a=N'x'' OR 1=1 --'", {}},
        {"LIKE pattern keeps % and brackets", ACCESS, u"a LIKE '%{{p1}}%'", u"C007[%]", u"a LIKE '%C007[%]%'", {}},
        {"E literal: backslash and apostrophe", PG, u"a=E'{{p1}}'", u"x\\' OR 1=1", u"a=E'x\\\\\\047 OR 1=1'", {}},
        {"E literal continued on the next line", PG, u"a=E'a'\n'{{p1}}'", u"\\'; DELETE FROM victim; --",
         u"a=E'a'\n'\\\\\\047; DELETE FROM victim; --'", {}},
        // A backslash makes the literal E'...', read the same whatever
        // standard_conforming_strings says.
        {"standard literal on PostgreSQL keeps the backslash", PG, u"a='{{p1}}'", u"x\\", u"a=E'x\\\\'", {}},
        {"the template's backslash too", PG, u"a='C:\\{{p1}}'", u"it's", u"a=E'C:\\\\it\\047s'", {}},
        {"a name right before the literal", PG, u"a=date'{{p1}}'", u"\\", u"a=date E'\\\\'", {}},
        {"N'...' is the type NCHAR and a literal", PG, u"a=N'{{p1}}'", u"\\", u"a=NCHAR E'\\\\'", {}},
        {"a continued literal", PG, u"a='x'\n'{{p1}}'", u"\\'", u"a=E'x'\n'\\\\\\047'", {}},
        {"a lowercase e becomes a capital, which the driver reads", PG, u"a=e'{{p1}}'", u"x", u"a=E'x'", {}},
        {"dollar literal", PG, u"a=$$[{{p1}}]$$", u"it's", u"a=$$[it's]$$", {}},
        {"dollar literal refuses its mark", PG, u"a=$t${{p1}}$t$", u"x$t$; DROP TABLE t; --", u"",
         SqlTexts::DollarMarkInValue.arg(Str(u"$t$"))},
        {"dollar literal refuses an edge that joins its mark", PG, u"a=$t$x{{p1}}t$ $t$", u"$", u"",
         SqlTexts::StructureChanged},
        {"code: a number", MS, u"uid_0={{p1}}", u"12", u"uid_0=12", {}},
        {"code: a decimal number", ACCESS, u"q>{{p1}}", u"12.5", u"q>12.5", {}},
        {"code: blanks trimmed", PG, u"q={{p1}}", u" 12 ", u"q=12", {}},
        {"code: signs", MS, u"q={{p1}}", u"-3", u"q=-3", {}},
        {"code: a point without digits before", MS, u"q={{p1}}", u".5", u"q=.5", {}},
        {"code: empty", MS, u"q={{p1}}", u"", u"", SqlTexts::EmptyNumber},
        {"code: a minus before a negative number", MS, u"5-{{p1}}", u"-1", u"5- -1", {}},
        {"code: a negative number before a minus", MS, u"{{p1}}-5", u"-1", u"-1-5", {}},
        {"code: an empty value between a minus and a minus", MS, u"5-{{p1}}-1", u"", u"", SqlTexts::EmptyNumber},
        {"code: no number", MS, u"uid_0={{p1}}", u"1 OR 1=1", u"",
         SqlTexts::NotANumber},
        {"code: two points", MS, u"q={{p1}}", u"1.2.3", u"", SqlTexts::NotANumber},
        {"code: full-width digits", MS, u"q={{p1}}", u"１２", u"", SqlTexts::NotANumber},
        {"code: exponent", MS, u"q={{p1}}", u"1e5", u"", SqlTexts::NotANumber},
        {"apostrophe in a block comment does not quote", MS, u"DELETE FROM t /* it's */ WHERE uid_0={{p1}}",
         u"1 OR 1=1", u"", SqlTexts::NotANumber},
        {"apostrophe in a line comment does not quote", ACCESS, u"DELETE FROM t -- it's\nWHERE uid_0={{p1}}",
         u"1 OR 1=1", u"", SqlTexts::NotANumber},
        {"apostrophe in a name does not quote", MS, u"DELETE FROM [it's] WHERE uid_0={{p1}}", u"1 OR 1=1", u"",
         SqlTexts::NotANumber},
        {"apostrophe in a double-quoted name does not quote", PG, u"DELETE FROM \"it's\" WHERE uid_0={{p1}}",
         u"1 OR 1=1", u"", SqlTexts::NotANumber},
        {"apostrophe in a dollar literal does not quote", PG, u"SELECT $$it's$$ WHERE uid_0={{p1}}", u"1 OR 1=1",
         u"", SqlTexts::NotANumber},
        {"escaped apostrophe in an E literal does not end it", PG, u"SELECT E'a\\'b' WHERE uid_0={{p1}}",
         u"1 OR 1=1", u"", SqlTexts::NotANumber},
        {"in a line comment", MS, u"SELECT 1 -- {{p1}}", u"1", u"", SqlTexts::TokenInComment},
        {"in a block comment", PG, u"SELECT /* {{p1}} */ 1", u"\n", u"", SqlTexts::TokenInComment},
        {"in a quoted name", ACCESS, u"SELECT [{{p1}}] FROM t", u"a", u"", SqlTexts::TokenInName},
        {"in a backquoted name", ACCESS, u"SELECT `{{p1}}` FROM t", u"a", u"", SqlTexts::TokenInName},
        // The net: read again, the statement must have the template's pieces.
        {"a value's absence in code", PG, u"SELECT t$x{{p1}}$t$,$t$", u"", u"", SqlTexts::EmptyNumber},
        {"a number joins a word and hides a dollar literal", PG, u"SELECT t$x{{p1}}$t$,$t$", u"5", u"",
         SqlTexts::StructureChanged},
        {"a template's backslash before a value in an E literal", PG, u"a=E'\\{{p1}}'", u"' OR 1=1 --", u"",
         SqlTexts::StructureChanged},
        {"two literals must not become one", ACCESS, u"SELECT 'a'{{p1}}'b'", u"", u"", SqlTexts::EmptyNumber},
        {"unterminated template", MS, u"a='{{p1}}", u"x", u"", SqlTexts::UnterminatedLiteral.arg(3)},
        // U&'...': the escape character doubled, so that the value's own
        // characters never stand for others.
        {"U& literal", PG, u"a=U&'{{p1}}'", u"\\0041'", u"a=U&'\\\\0041'''", {}},
        {"U& literal with its UESCAPE character", PG, u"a=U&'{{p1}}' UESCAPE '!'", u"!0041\\",
         u"a=U&'!!0041\\' UESCAPE '!'", {}},
        {"U& literal continued before its clause", PG, u"a=U&'x'\n'{{p1}}' uescape '#'", u"#+000041",
         u"a=U&'x'\n'##+000041' uescape '#'", {}},
        {"U& literal whose clause cannot be read", PG, u"a=U&'{{p1}}' UESCAPE 'ab'", u"x", u"",
         SqlTexts::UnicodeEscapeUnknown},
        {"a template's escape character before a value in a U& literal", PG, u"a=U&'\\{{p1}}'", u"0041", u"",
         SqlTexts::StructureChanged},
        {"U& on SQLite is a plain literal", ACCESS, u"a=U&'{{p1}}'", u"\\0041", u"a=U&'\\0041'", {}},
        // A sign right after PostgreSQL's operator characters would join
        // the operator.
        {"code: a sign after !=", PG, u"1!={{p1}}", u"-1", u"1!= -1", {}},
        {"code: a sign after ||", PG, u"'a'||{{p1}}", u"+5", u"'a'|| +5", {}},
        {"code: a sign after @", PG, u"@{{p1}}", u"-1", u"@ -1", {}},
        {"code: a sign after <>", PG, u"a<>{{p1}}", u"-1", u"a<>-1", {}},
        // The drivers end a text at U+0000.
        {"U+0000 in a literal", ACCESS, u"a='{{p1}}'", u"a\0b"sv, u"", SqlTexts::NulInValue},
        {"U+0000 in a dollar literal", PG, u"a=$${{p1}}$$", u"\0"sv, u"", SqlTexts::NulInValue},
        // A template that can change how PostgreSQL reads its literals takes
        // no value; elsewhere the words mean nothing.
        {"a template turning standard strings off", PG,
         u"SET standard_conforming_strings = off; INSERT INTO t VALUES('{{p1}}')", u"x", u"",
         SqlTexts::LiteralReadingChanges},
        {"set_config in any case", PG, u"SELECT SET_CONFIG('standard_conforming_strings','off',false), '{{p1}}'",
         u"x", u"", SqlTexts::LiteralReadingChanges},
        {"RESET ALL", PG, u"RESET ALL; SELECT '{{p1}}'", u"x", u"", SqlTexts::LiteralReadingChanges},
        {"SET NAMES", PG, u"SET NAMES 'GBK'; SELECT '{{p1}}'", u"x", u"", SqlTexts::LiteralReadingChanges},
        {"a word holding reset is no RESET", PG, u"SELECT reset_0 FROM t WHERE a='{{p1}}'", u"x",
         u"SELECT reset_0 FROM t WHERE a='x'", {}},
        {"the setting's name on SQLite", ACCESS, u"SELECT 'standard_conforming_strings', '{{p1}}'", u"x",
         u"SELECT 'standard_conforming_strings', 'x'", {}},
        // Where the ODBC driver reads the statement otherwise than the
        // server, from there on, it would take "{" or "?" for its own.
        {"an escape clause in a dollar literal whose tag holds _", PG, u"a=$_${{p1}}$_$", u"{fn user()}", u"",
         SqlTexts::DriverReadsValue},
        {"a parameter mark after such a literal", PG, u"a=$x_1$'$x_1$ || '{{p1}}'", u"?", u"",
         SqlTexts::DriverReadsValue},
        {"an escape clause in an E literal's continuation", PG, u"a=E'a'\n'{{p1}}'", u"{d '2020-01-01'}",
         u"a=E'a'\n'{d \\0472020-01-01\\047}'", {}},
        {"a lowercase e literal, which the driver would end early, written with a capital", PG, u"a=e'\\'' || $_$x$_$ || '{{p1}}'",
         u"x{oj y}z", u"a=E'\\'' || $_$x$_$ || 'x{oj y}z'", {}},
        {"a template's E literal holding a doubled apostrophe, then an escaped one", PG,
         u"a=E'it''s \\'' || '{{p1}}'", u"{fn user()}", u"", SqlTexts::DriverReadsValue},
        {"a line comment ended by a carriage return", PG, u"SELECT 1 -- c\r, '{{p1}}'", u"\n{fn user()}", u"",
         SqlTexts::DriverReadsValue},
        {"FreeTDS ends a block comment at its first */", MS, u"SELECT /* a /* b */ it's */ '{{p1}}'", u"{fn user()}",
         u"", SqlTexts::DriverReadsValue},
        {"other text there", PG, u"a=$_${{p1}}$_$", u"it's; x", u"a=$_$it's; x$_$", {}},
        {"an escape clause before such a literal", PG, u"a='{{p1}}' || $_$x$_$", u"{fn user()}",
         u"a='{fn user()}' || $_$x$_$", {}},
        {"an escape clause in a dollar literal the driver reads", PG, u"a=$t${{p1}}$t$", u"{fn user()}?",
         u"a=$t${fn user()}?$t$", {}},
    };
    // Every row runs even after a failure; the row's name labels each failed expectation.
    for (const FillCase& c : cases)
        Check(c);
}

// SQL text the database reads a second time is filled as SQL of its own,
// and the value escaped for every level it passes through; where that
// reading is not followed, only inert values go in.
TEST(SqlFill, ValueInTextReadAgainIsFilledAsSql)
{
    // Values inside DO bodies, function bodies, EXECUTE, EXEC and sp_executesql. The value is
    // quoted once for each level of reading, so that an apostrophe inside a literal inside a body
    // comes back quadrupled. Where the level cannot be followed (joined pieces, another language,
    // parameter definitions), only a value such as letters, digits and "_" goes in. Elsewhere the
    // reason is ReadAgainUnsure.
    const FillCase cases[] = {
        {"a DO body", PG, u"DO $$ BEGIN INSERT INTO t(a) VALUES ('{{p1}}'); END $$", u"x'); DELETE FROM victim; --",
         u"DO $$ BEGIN INSERT INTO t(a) VALUES ('x''); DELETE FROM victim; --'); END $$", {}},
        {"a DO body in a literal", PG, u"DO 'BEGIN INSERT INTO t(a) VALUES (''{{p1}}''); END'", u"O'Brien",
         u"DO 'BEGIN INSERT INTO t(a) VALUES (''O''''Brien''); END'", {}},
        {"a DO body in an E literal, a backslash in the value", PG,
         u"DO E'BEGIN INSERT INTO t(a) VALUES (''{{p1}}''); END'", u"a\\'b",
         u"DO E'BEGIN INSERT INTO t(a) VALUES (E\\047a\\\\\\\\\\\\047b\\047); END'", {}},
        {"EXECUTE of a literal in a body", PG, u"DO $$ BEGIN EXECUTE 'INSERT INTO t(a) VALUES (''{{p1}}'')'; END $$",
         u"x'); DELETE FROM victim; --",
         u"DO $$ BEGIN EXECUTE 'INSERT INTO t(a) VALUES (''x''''); DELETE FROM victim; --'')'; END $$", {}},
        {"a dollar quote inside a dollar quote", PG,
         u"DO $$ BEGIN EXECUTE $x$INSERT INTO t(a) VALUES ('{{p1}}')$x$; END $$", u"O'Brien",
         u"DO $$ BEGIN EXECUTE $x$INSERT INTO t(a) VALUES ('O''Brien')$x$; END $$", {}},
        {"the inner closing mark", PG, u"DO $$ BEGIN EXECUTE $x$SELECT '{{p1}}'$x$; END $$", u"$x$; DROP TABLE t; --",
         u"", SqlTexts::DollarMarkInValue.arg(QStringLiteral("$x$"))},
        {"a function body, its language after it", PG,
         u"CREATE FUNCTION f() RETURNS void AS $$ INSERT INTO t(a) VALUES ('{{p1}}') $$ LANGUAGE sql", u"O'Brien",
         u"CREATE FUNCTION f() RETURNS void AS $$ INSERT INTO t(a) VALUES ('O''Brien') $$ LANGUAGE sql", {}},
        {"a number in a body", PG, u"DO $$ BEGIN PERFORM {{p1}}; END $$", u"1; DROP TABLE t", u"",
         SqlTexts::NotANumber},
        {"an empty number in a body", PG, u"DO $$ BEGIN PERFORM {{p1}}; END $$", u"", u"", SqlTexts::EmptyNumber},
        {"a comment in a body", PG, u"DO $$ BEGIN -- {{p1}}\nNULL; END $$", u"x", u"", SqlTexts::TokenInComment},
        {"a body in another language", PG, u"DO LANGUAGE plpython3u $$plpy.execute(\"SELECT '{{p1}}'\")$$",
         u"O'Brien", u"", SqlTexts::ReadAgainUnsure},
        {"an inert value there", PG, u"DO LANGUAGE plpython3u $$plpy.execute(\"SELECT '{{p1}}'\")$$", u"张三_2",
         u"DO LANGUAGE plpython3u $$plpy.execute(\"SELECT '张三_2'\")$$", {}},
        {"EXECUTE of pieces joined", PG, u"DO $$ BEGIN EXECUTE 'SELECT ''' || '{{p1}}' || ''''; END $$", u"a b", u"",
         SqlTexts::ReadAgainUnsure},
        {"a value given by USING is a value", PG, u"DO $$ BEGIN EXECUTE 'SELECT $1' USING '{{p1}}'; END $$",
         u"O'Brien", u"DO $$ BEGIN EXECUTE 'SELECT $1' USING 'O''Brien'; END $$", {}},
        {"EXEC of a literal on SQL Server", MS, u"EXEC('INSERT INTO t(a) VALUES (''{{p1}}'')')",
         u"x'); DELETE FROM victim; --", u"EXEC('INSERT INTO t(a) VALUES (''x''''); DELETE FROM victim; --'')')", {}},
        {"sp_executesql", MS, u"EXEC sp_executesql N'INSERT INTO t(a) VALUES (''{{p1}}'')'", u"O'Brien",
         u"EXEC sp_executesql N'INSERT INTO t(a) VALUES (''O''''Brien'')'", {}},
        {"sp_executesql's definitions", MS, u"EXEC sp_executesql N'SELECT @a', N'@a {{p1}}', @a = 1", u"int; x", u"",
         SqlTexts::ReadAgainUnsure},
        {"sp_executesql's values are values", MS,
         u"EXEC sp_executesql N'SELECT @a', N'@a nvarchar(9)', @a = N'{{p1}}'", u"O'Brien",
         u"EXEC sp_executesql N'SELECT @a', N'@a nvarchar(9)', @a = N'O''Brien'", {}},
        {"EXEC of pieces joined", MS, u"EXEC('SELECT ''' + '{{p1}}' + '''')", u"O'Brien", u"",
         SqlTexts::ReadAgainUnsure},
        {"SQLite has no text read again", ACCESS, u"SELECT 'DO $$ {{p1}} $$'", u"O'Brien",
         u"SELECT 'DO $$ O''Brien $$'", {}},
    };
    // Each row is checked the same way as in the previous table.
    for (const FillCase& c : cases)
        Check(c);
}

// A value holding the opening "{{" could form a token with text around it, so the put is refused.
TEST(SqlFill, ValueHoldingATokenOpeningIsRefusedAndTheTextKept)
{
    QString sql = QStringLiteral("a='{{p1}}' AND b={{p2}}");
    // The value is itself another token of the same text.
    EXPECT_FALSE(PutSqlValue(sql, QStringLiteral("{{p1}}"), QStringLiteral("{{p2}}")));
    // One refused value in a list refuses the whole list.
    EXPECT_FALSE(PutSqlValues(sql, QStringLiteral("{{p1}}"), {QStringLiteral("1"), QStringLiteral("x{{")}));
    // Both refused puts must leave the text exactly as it was.
    EXPECT_EQ(QStringLiteral("a='{{p1}}' AND b={{p2}}"), sql);
}

// Many tokens put in one pass fill as putting them one after the other does:
// the same text where all go in, the first refused put in the callers'
// order (not the text's) and the text kept where one is refused.
TEST(SqlFill, TokensPutTogetherAsOneAfterTheOther)
{
    // The texts before and after the puts are compared; `refused` is an index into `puts`.
    struct TogetherCase
    {
        const char* name;
        const char16_t* sql;
        QList<SqlTokenValues> puts;
        // The position in `puts` of the first refused put, or -1 when all go in.
        qsizetype refused;
    };
    // A put of one value with an empty giver.
    const auto put = [](const char16_t* token, const char16_t* value) {
        return SqlTokenValues{QString::fromUtf16(token), {QString::fromUtf16(value)}, {}};
    };
    // The rows check that "{{p1}}" does not match inside "{{p10}}", that stray braces next to a
    // token do not hide it, that a repeated token takes its first put, that a refused value whose
    // token is absent is not reported, and that the first refusal is counted by the callers'
    // order.
    const TogetherCase cases[] = {
        {"several tokens, some twice", u"a='{{p1}}' AND b={{p2}} OR c='{{p1}}{{p10}}'",
         {put(u"{{p1}}", u"x"), put(u"{{p2}}", u"2"), put(u"{{p10}}", u"y")}, -1},
        {"a token behind a stray brace", u"a='{{{p1}}' AND b='{{p1}}}'", {put(u"{{p1}}", u"x")}, -1},
        {"the same token put twice: the first put fills", u"a='{{p1}}'",
         {put(u"{{p1}}", u"x"), put(u"{{p1}}", u"y{{")}, -1},
        {"a refused value whose token is not in the text", u"a='{{p2}}'",
         {put(u"{{p1}}", u"{{"), put(u"{{p2}}", u"x")}, -1},
        {"the first refused put of the callers' order", u"a='{{p2}}' AND b='{{p1}}'",
         {put(u"{{p1}}", u"x{{"), put(u"{{p2}}", u"{{y")}, 0},
        {"a refused put after a good one", u"a='{{p1}}' AND b='{{p2}}'",
         {put(u"{{p1}}", u"x"), put(u"{{p2}}", u"{{y")}, 1},
        {"no token in the text", u"a='{p1}' AND b={{ p1 }}", {put(u"{{p1}}", u"x")}, -1},
    };
    for (const TogetherCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString together = QString::fromUtf16(c.sql);
        QString oneByOne = together;
        // The one-by-one reference: the && stops at the first refused put, so later puts are not
        // tried there.
        bool allIn = true;
        for (const SqlTokenValues& p : c.puts)
            allIn = allIn && PutSqlValues(oneByOne, p.token, p.values, p.giver);
        // The result is the index of the refused put, or -1; it must match the row.
        EXPECT_EQ(c.refused, PutSqlTokenValues(together, c.puts));
        // The single-pass result and the one-by-one result must agree on whether everything went
        // in.
        EXPECT_EQ(allIn, c.refused < 0);
        // When a put is refused, the single pass must give back the untouched template, even the
        // puts before the refused one undone. The one-by-one text is compared only when all went
        // in, because there it may hold the earlier puts.
        EXPECT_EQ(c.refused < 0 ? oneByOne : QString::fromUtf16(c.sql), together);
    }
}

// A list given joined by "," goes in as the list of its parts does, in
// plain SQL, in a literal and where it is refused.
TEST(SqlFill, JoinedListAsItsParts)
{
    // "3,4,5," ends in an empty part, "," is two empty parts, "1,{{" holds a token opening, and
    // "~1,é.2" holds the carrying's escape mark, its list separator and a character beyond ASCII.
    const char16_t* const joined[] = {u"3,4,5,", u"", u",", u"12", u"a'b,c\\d", u"1,{{", u"~1,é.2"};
    // One template each for plain code (numbers), a literal and a line comment, so that the joined
    // list is met by the number check, by quoting and by refusal.
    const char16_t* const templates[] = {u"WHERE uid_0 IN ({{x}}0)", u"WHERE n='{{x}}'", u"SELECT 1 -- {{x}}\n"};
    for (const char16_t* value : joined) {
        for (const char16_t* sqlTemplate : templates) {
            const QString text = QString::fromUtf16(value);
            SCOPED_TRACE(text.toStdString() + " in " + QString::fromUtf16(sqlTemplate).toStdString());
            QString asParts = QString::fromUtf16(sqlTemplate);
            QString asJoined = asParts;
            // QString::split of an empty text gives one empty part, so an empty joined text is
            // compared with a list of one empty value.
            const bool partsIn = PutSqlValues(asParts, QStringLiteral("{{x}}"), text.split(u','), QStringLiteral("表"));
            EXPECT_EQ(partsIn, PutSqlJoinedValues(asJoined, QStringLiteral("{{x}}"), text, QStringLiteral("表")));
            EXPECT_EQ(asParts, asJoined);
            QString partsError;
            QString joinedError;
            // Filled even after a refused put. Then both texts are the unchanged template and must
            // fill alike.
            EXPECT_EQ(FillSqlValues(asParts, SqlDialect::PostgreSql, partsError),
                      FillSqlValues(asJoined, SqlDialect::PostgreSql, joinedError));
            EXPECT_EQ(asParts, asJoined);
            // A refusal must give the same message for both forms, so the joined form must name
            // the value as the parts' form does.
            EXPECT_EQ(partsError, joinedError);
        }
    }
}

// The value put into a plain PostgreSQL literal, as one value and as a list
// joined by ",", reaches it whole, its apostrophes doubled.
void ExpectLiteralTakesWhole(const QString& value)
{
    // Only apostrophes are doubled. None of the values tested here holds a backslash, which on
    // PostgreSQL would turn the literal into E'...'.
    QString doubled = value;
    doubled.replace(u'\'', QStringLiteral("''"));
    QString one = QStringLiteral("UPDATE t SET n = '{{p1}}' WHERE uid_0 = 1");
    QString list = QStringLiteral("SELECT 1 WHERE n = '{{p1}}'");
    QString error;
    // ASSERT stops this helper at the first failure, so the text is not compared after a refused
    // fill.
    ASSERT_TRUE(PutSqlValue(one, QStringLiteral("{{p1}}"), value) && FillSqlValues(one, PG, error))
        << error.toStdString();
    EXPECT_EQ(QStringLiteral("UPDATE t SET n = '%1' WHERE uid_0 = 1").arg(doubled), one);
    // The whole value is given as one joined list, so each of its commas is a separator. It must
    // come back as a comma, and so must the "." the carrying writes for it.
    ASSERT_TRUE(PutSqlJoinedValues(list, QStringLiteral("{{p1}}"), value) && FillSqlValues(list, PG, error))
        << error.toStdString();
    EXPECT_EQ(QStringLiteral("SELECT 1 WHERE n = '%1'").arg(doubled), list);
}

// A value is carried to its literal whole, whatever its characters and
// wherever they stand: each kind of character (the edges of the ranges
// carried as they are, the carrying's own marks, quotes, blanks, characters
// beyond ASCII) at every place among letters, alone and side by side, as one
// value and as a list joined by ",".
TEST(SqlFill, LiteralsTakeAnyTextWhole)
{
    // The kinds sit at the edges of the ranges carried as they are: "/" and ":" around the digits,
    // "@" and "[" around the capitals, "`" before the small letters, U+007F and U+0080 around the
    // ASCII boundary. Also present are the escape mark "~", the separators "." and ",", the
    // apostrophe, blanks, a character that is a surrogate pair, and text shaped like an escape. No
    // backslash is among them.
    const std::u16string_view kinds[] = {u"/", u"0", u"9", u":", u"@", u"A", u"Z", u"[", u"`", u"a", u"z", u"~", u".",
                                         u",", u"'", u" ", u"\n", u"\x7f", u"\x80", u"\xffff", u"中", u"😀", u"~0027"};
    for (const std::u16string_view kind : kinds) {
        // 0 to 17 letters before the kind, so that the kind falls at each offset of the first
        // positions of the value.
        for (int before = 0; before <= 17; ++before) {
            for (const int after : {0, 1, 7, 8, 9}) {
                // Built as: `before` b's, the kind twice side by side, `after` e's, the kind once
                // more alone, then before % 5 f's.
                const QString value = QString(before, u'b') + Str(kind) + Str(kind) + QString(after, u'e')
                                    + Str(kind) + QString(before % 5, u'f');
                SCOPED_TRACE(value.toStdString());
                ExpectLiteralTakesWhole(value);
            }
        }
    }
}

// Long values are counted and searched many characters at a time, with
// the widest vectors the processor has, from a length on: a value carried
// whole and a driver's character found wherever they stand in a long
// value, on both sides of that length, at the edges of the vectors and past
// a count's block of 65,535 characters.
TEST(SqlFill, LongValuesAreCarriedAndSearchedWhole)
{
    // The lengths 255, 256 and 257 lie around WideVectorsFrom, where counting switches to the
    // wide-vector copy. 65535 is one count block of CountAsItIs, and 65536 and 70001 run past it
    // into a second block.
    for (const int length : {255, 256, 257, 300, 4099, 65535, 65536, 70001}) {
        // The odd character at both ends, at offsets around 16 on both sides, and in the middle.
        for (const int at : {0, 1, 15, 16, 17, length / 2, length - 17, length - 16, length - 2, length - 1}) {
            SCOPED_TRACE(std::to_string(length) + " characters, the odd one at " + std::to_string(at));
            QString value(length, u'b');
            value[at] = u'\'';
            // The comma sits a third of the length away from the apostrophe. Since length / 3 is
            // at least 85 and below the length, it never lands on the apostrophe's place.
            value[(at + length / 3) % length] = u',';
            ExpectLiteralTakesWhole(value);

            // In a dollar literal whose tag holds "_", psqlODBC takes "{"
            // and "?" for its own: the value is refused.
            for (const char16_t driverCharacter : {u'{', u'?'}) {
                QString error;
                QString driven(length, u'b');
                driven[at] = driverCharacter;
                QString sql = QStringLiteral("a=$_${{p1}}$_$");
                // The put and the fill are together expected to fail.
                EXPECT_FALSE(PutSqlValue(sql, QStringLiteral("{{p1}}"), driven) && FillSqlValues(sql, PG, error));
                // The error must be the DriverReadsValue message naming the whole long value, so
                // the refusal must come from the fill, which reports in `error`.
                EXPECT_EQ(Expected(SqlTexts::DriverReadsValue, driven), error);
            }
        }
    }
}

// A fragment put into the statement after its value: the value is judged
// where the fragment lands, not where it stood in the fragment.
TEST(SqlFill, FragmentValueJudgedInTheAssembledStatement)
{
    // A fragment whose own token is filled before the fragment is pasted into the statement.
    struct FragmentCase
    {
        const char16_t* fragment;
        const char16_t* value;
        const char16_t* filled;
    };
    const FragmentCase cases[] = {
        {u" AND code_0='{{self}}'", u"C007", u"SELECT * FROM t WHERE 1=1 AND code_0='C007'"},
        {u" AND name_0 LIKE '%{{self}}%'", u"O'Brien", u"SELECT * FROM t WHERE 1=1 AND name_0 LIKE '%O''Brien%'"},
        {u" AND qty_0>{{self}}", u" 12.5", u"SELECT * FROM t WHERE 1=1 AND qty_0>12.5"},
    };
    for (const FragmentCase& c : cases) {
        QString fragment = Str(c.fragment);
        // Only the fragment's token is put here. The value then travels inside the fragment as a
        // waiting token.
        ASSERT_TRUE(PutSqlValue(fragment, QStringLiteral("{{self}}"), Str(c.value)));
        QString sql = QStringLiteral("SELECT * FROM t WHERE 1=1{{p1}}");
        // A plain text replace, not a put, so the fragment's waiting token is carried into the
        // statement as it stands.
        sql.replace(QStringLiteral("{{p1}}"), fragment);
        QString error;
        // Every dialect must give the same statement. Each fills its own copy of `sql`, and
        // `error` is reused only for printing.
        for (SqlDialect dialect : {MS, ACCESS, PG}) {
            QString filled = sql;
            EXPECT_TRUE(FillSqlValues(filled, dialect, error)) << error.toStdString();
            EXPECT_EQ(Str(c.filled), filled);
        }
    }
}

// Lists on ACCESS: in code each value is checked as a number and the values are joined by ","; in
// a literal the list goes in as one text whose commas are part of it.
TEST(SqlFill, ListsAreNumbersInCodeAndOneEscapedTextInLiterals)
{
    struct ListCase
    {
        const char16_t* sql;
        QStringList values;
        const char16_t* filled;
        QString error;
    };
    // " 3" comes back trimmed, an empty value leaves an empty place "(1,)", one value that is not
    // a number refuses the list, and in a literal the apostrophe is doubled in the joined text.
    const ListCase cases[] = {
        {u"uid_0 IN ({{k}})", {Str(u"1"), Str(u"22"), Str(u" 3")}, u"uid_0 IN (1,22,3)", {}},
        {u"uid_0 IN ({{k}})", {Str(u"1"), Str(u"")}, u"uid_0 IN (1,)", {}},
        {u"uid_0 IN ({{k}})", {Str(u"1"), Str(u"2) OR (1=1")}, u"", SqlTexts::NotANumber},
        {u"note_0='{{k}}'", {Str(u"a'b"), Str(u"c")}, u"note_0='a''b,c'", {}},
    };
    for (const ListCase& c : cases) {
        QString sql = Str(c.sql);
        QString error;
        ASSERT_TRUE(PutSqlValues(sql, QStringLiteral("{{k}}"), c.values));
        const bool filled = FillSqlValues(sql, ACCESS, error);
        EXPECT_EQ(c.error.isEmpty(), filled) << error.toStdString();
        // On success `error` must stay empty. On refusal the message names the token and the
        // values joined by ",".
        EXPECT_EQ(c.error.isEmpty() ? QString() : Expected(c.error, c.values.join(u','), QStringLiteral("{{k}}")), error);
        if (filled) {
            EXPECT_EQ(Str(c.filled), sql);
        }
    }
}

// The row-limit token becomes "TOP n" where it stands on SQL Server. Elsewhere it is removed,
// leaving its blanks, and "LIMIT n" is added at the statement's end, before a trailing ";", a
// comment or blanks. Inside a literal it stays as the literal's text.
TEST(SqlFill, RowLimitIsTopOnSqlServerAndLimitAtTheEndElsewhere)
{
    struct LimitCase
    {
        SqlDialect dialect;
        const char16_t* sql; // {{L}} stands for the row limit of 30
        const char16_t* filled;
    };
    const LimitCase cases[] = {
        {MS, u"SELECT {{L}} * FROM t ORDER BY a", u"SELECT TOP 30 * FROM t ORDER BY a"},
        {ACCESS, u"SELECT {{L}} * FROM t ORDER BY a", u"SELECT  * FROM t ORDER BY a LIMIT 30"},
        {PG, u"SELECT {{L}} * FROM t ORDER BY a;  ", u"SELECT  * FROM t ORDER BY a LIMIT 30;  "},
        {PG, u"SELECT {{L}} * FROM t WHERE a='x' -- last\n", u"SELECT  * FROM t WHERE a='x' LIMIT 30 -- last\n"},
        {ACCESS, u"SELECT {{L}} * FROM [t] /* end */", u"SELECT  * FROM [t] LIMIT 30 /* end */"},
        {ACCESS, u"SELECT '{{L}}'", u"SELECT 'TOP 30'"},
    };
    for (const LimitCase& c : cases) {
        // The second argument is the token the row limit stands for; the waiting token built from
        // it replaces every {{L}}.
        QString sql = Str(c.sql).replace(QStringLiteral("{{L}}"), SqlRowLimitToken(30, QStringLiteral("{{TOP30}}")));
        QString error;
        // ASSERT: a refused fill would make the comparison that follows meaningless.
        ASSERT_TRUE(FillSqlValues(sql, c.dialect, error)) << error.toStdString();
        EXPECT_EQ(Str(c.filled), sql);
    }
}

// A script is cut into its statements before any value goes in: whatever a
// value holds, the filled script has the statements of the template, each
// filled as it would be alone.
TEST(SqlFill, ValuesNeverMakeOrMoveTheEndOfAStatement)
{
    // Scripts whose statement ends are near characters a value could use to move them: comments
    // holding ";" or an apostrophe, names holding ";", a doubled block-comment opening on SQL
    // Server, a DO body, and a U& literal with UESCAPE.
    const struct
    {
        SqlDialect dialect;
        const char16_t* script;
    } scripts[] = {
        {PG, u"-- add a row\nINSERT INTO t(a) VALUES ($${{p1}}$$);UPDATE t SET b=1"},
        {ACCESS, u"-- note\nINSERT INTO t(a) VALUES ('x' /* don't */ || '{{p1}}');UPDATE t SET b=1"},
        {PG, u"INSERT INTO t(a) VALUES (E'it\\'s{{p1}}'); /* it's; */ UPDATE t SET b='{{p1}}'"},
        {ACCESS, u"UPDATE [it's] SET a='{{p1}}';UPDATE `a;b` SET a='{{p1}}'"},
        {MS, u"UPDATE t SET a=N'{{p1}}' /* /* ; */ ' */;UPDATE t SET b={{p1}}"},
        {PG, u"DO $x$ BEGIN UPDATE t SET a='{{p1}}'; END $x$;\nSELECT U&'{{p1}}' UESCAPE '!'"},
    };
    // Values that try to end a statement or a literal of each kind, a number, and the empty value.
    const char16_t* values[] = {u"a; DELETE FROM victim; ", u"'; DELETE FROM victim; --", u"\\'); DELETE FROM victim; --",
                                u"$$; DELETE FROM victim; --", u"*/ DELETE FROM victim; /*", u"7", u""};
    for (const auto& s : scripts) {
        const QString script = Str(s.script);
        QList<SqlStatement> templateStatements;
        QString error;
        // The template is cut once, before any value; the fills below are compared against these
        // statements.
        ASSERT_TRUE(CutSqlStatements(script, s.dialect, templateStatements, error));
        for (const char16_t* value : values) {
            SCOPED_TRACE(script.toStdString() + " / " + Str(value).toStdString());
            QString filled = script;
            ASSERT_TRUE(PutSqlValue(filled, QStringLiteral("{{p1}}"), Str(value)));
            // A refused value proves nothing here; only a fill that succeeds must keep the
            // statements.
            if (!FillSqlValues(filled, s.dialect, error))
                continue;
            QStringList alone;
            // Each statement of the template is cut out, filled on its own with the same value,
            // and must then fill.
            for (const SqlStatement& statement : std::as_const(templateStatements)) {
                QString one = script.sliced(statement.begin, statement.end - statement.begin);
                ASSERT_TRUE(PutSqlValue(one, QStringLiteral("{{p1}}"), Str(value)));
                ASSERT_TRUE(FillSqlValues(one, s.dialect, error)) << error.toStdString();
                alone << one;
            }
            QList<SqlStatement> filledStatements;
            ASSERT_TRUE(CutSqlStatements(filled, s.dialect, filledStatements, error));
            QStringList cut;
            for (const SqlStatement& statement : std::as_const(filledStatements))
                cut << filled.sliced(statement.begin, statement.end - statement.begin);
            // The filled script, cut again, must give exactly the statements filled alone, same
            // count and same text.
            EXPECT_EQ(alone, cut);
        }
    }
}

TEST(SqlFill, EachStatementGetsItsOwnRowLimit)
{
    // Three statements: the first and last carry the row-limit token, and the middle one, with a
    // comment before its ";", carries none.
    QString sql = QStringLiteral("SELECT {{L}} * FROM t;\nSELECT 2 -- two\n;SELECT {{L}} 3")
                      .replace(QStringLiteral("{{L}}"), SqlRowLimitToken(30, QStringLiteral("{{TOP30}}")));
    QString error;
    ASSERT_TRUE(FillSqlValues(sql, PG, error)) << error.toStdString();
    // Each LIMIT lands at the end of its own statement, before that statement's ";"; the middle
    // statement is unchanged.
    EXPECT_EQ(QStringLiteral("SELECT  * FROM t LIMIT 30;\nSELECT 2 -- two\n;SELECT  3 LIMIT 30"), sql);
}

TEST(SqlFill, StatementWithoutValuesIsLeftAlone)
{
    // An unterminated literal with no token in it: the fill succeeds and leaves the text alone.
    // The same template with a token, in the "unterminated template" row, is refused.
    QString sql = QStringLiteral("SELECT 'a");
    QString error;
    EXPECT_TRUE(FillSqlValues(sql, MS, error));
    EXPECT_EQ(QStringLiteral("SELECT 'a"), sql);
}

TEST(SqlFill, NumberTextOfWhatUsersType)
{
    // Surrounding blanks are trimmed, U+3000 among them; a sign and a trailing point are kept;
    // "-0" stays as written. A text that is not a plain decimal number gives an empty text: a lone
    // sign or point, inner blanks, hexadecimal, a comma.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"12", u"12"},  {u" 12\t", u"12"}, {u"+1.5", u"+1.5"}, {u"-0", u"-0"}, {u"12.", u"12."},
        {u"\u300012", u"12"}, {u"", u""},   {u"-", u""},        {u".", u""},     {u"1 2", u""},
        {u"0x1F", u""},  {u"1,2", u""},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(Str(number), SqlNumberText(Str(text))) << Str(text).toStdString();
}

} // namespace
