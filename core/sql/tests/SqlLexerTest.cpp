/*
 * Tests that LexSql splits SQL text into pieces of code, literals, quoted names and comments under
 * each of three dialects, and that it refuses text it cannot close. Each test lexes a string and
 * compares the result with an expected form. Describe renders the pieces as one kind letter plus
 * the piece's text, so a table of cases can state a whole split in one string. Further tests read
 * the pieces' unicodeEscape and continued fields, the error message an unclosed piece produces,
 * and the dialect that SqlDialectOf returns for a database kind string.
 */
#include "sql/SqlLexer.h"
#include "sql/SqlTexts.h"

#include <gtest/gtest.h>

namespace {

using K = SqlPieceKind;

// The pieces in a compact form: one letter per piece and its text, so a
// table row shows the whole split at a glance.
QString Describe(const QString& sql, const QList<SqlPiece>& pieces)
{
    // The piece kind's integer value indexes this table, so the letters must stay in the order of
    // SqlPieceKind's values; the expected strings in the case tables depend on that order.
    static const char letters[] = {'c', 'l', 'e', 'd', 'n', 'm', 'b', 'u'};
    QStringList parts;
    for (const SqlPiece& piece : pieces)
        parts << QString(QLatin1Char(letters[int(piece.kind)])) + u':' + sql.sliced(piece.begin, piece.end - piece.begin);
    // An empty piece list joins to an empty string, which is what the "empty text" case expects.
    return parts.join(u'|');
}

// One row of the split table: a label for failure messages, the dialect to lex under, the input,
// and the expected Describe output.
struct LexCase
{
    const char* name;
    SqlDialect dialect;
    // The input is a UTF-16 literal, so cases can hold characters beyond ASCII such as the ones in
    // dollar tags and names.
    const char16_t* sql;
    const char16_t* pieces; // c code, l literal, e E'..', d $$..$$, n name, m -- comment, b /* */ comment, u U&'..'
};

TEST(SqlLexer, SplitsEachKindOfPieceAsItsDialectReadsIt)
{
    const SqlDialect ms = SqlDialect::SqlServer;
    const SqlDialect access = SqlDialect::Access;
    const SqlDialect pg = SqlDialect::PostgreSql;
    // Each expected string is Describe's form of the split. For example, "a='it''s' b" yields the
    // code "a=", the literal with its doubled quote kept whole, and then the code " b".
    const LexCase cases[] = {
        {"plain code", ms, u"SELECT 1", u"c:SELECT 1"},
        {"empty text", ms, u"", u""},
        {"literal with doubled quote", ms, u"a='it''s' b", u"c:a=|l:'it''s'|c: b"},
        {"N literal: the N stays code", ms, u"N'名称'", u"c:N|l:'名称'"},
        {"empty literal", access, u"''", u"l:''"},
        {"double-quoted name with doubled quote", ms, u"\"a\"\"'b\"=1", u"n:\"a\"\"'b\"|c:=1"},
        {"bracket name holding an apostrophe", ms, u"[it's]=1", u"n:[it's]|c:=1"},
        {"bracket name with doubled close", access, u"[a]]']", u"n:[a]]']"},
        {"backquoted name on SQLite", access, u"`a'b`", u"n:`a'b`"},
        {"backquote is code on SQL Server", ms, u"`a'b'", u"c:`a|l:'b'"},
        {"brackets are subscripts on PostgreSQL", pg, u"a[1]'x'", u"c:a[1]|l:'x'"},
        {"line comment ends at the line end", ms, u"a -- it's\nb", u"c:a |m:-- it's|c:\nb"},
        {"line comment at the end", pg, u"a--x", u"c:a|m:--x"},
        {"block comment", access, u"a/* it's */b", u"c:a|b:/* it's */|c:b"},
        {"nested block comment on PostgreSQL", pg, u"/* a /* b */ ' */c", u"b:/* a /* b */ ' */|c:c"},
        {"nested block comment on SQL Server", ms, u"/* /* */ ' */c", u"b:/* /* */ ' */|c:c"},
        {"SQLite ends a comment at the first close", access, u"/* /* */ 'x'", u"b:/* /* */|c: |l:'x'"},
        {"comment marks inside a literal are text", ms, u"'--/*'", u"l:'--/*'"},
        {"E literal with backslash quote", pg, u"E'a\\'b' c", u"c:E|e:'a\\'b'|c: c"},
        {"lower-case e literal with doubled quote", pg, u"x=e'a''b'", u"c:x=e|e:'a''b'"},
        {"E ending a word is no escape", pg, u"namE'a\\'", u"c:namE|l:'a\\'"},
        {"E on SQL Server is a plain literal", ms, u"E'a\\'", u"c:E|l:'a\\'"},
        {"dollar quoting", pg, u"$$it's$$", u"d:$$it's$$"},
        {"tagged dollar quoting", pg, u"$t$a$$b$t$ x", u"d:$t$a$$b$t$|c: x"},
        {"positional parameter is code", pg, u"$1 'a'", u"c:$1 |l:'a'"},
        {"dollar inside a word is code", pg, u"a$b$ 'c'", u"c:a$b$ |l:'c'"},
        {"dollar on SQLite is code", access, u"$$'a'", u"c:$$|l:'a'"},
        // PostgreSQL takes every character beyond ASCII for a letter, in
        // names and in dollar tags alike.
        {"tag of non-ASCII characters", pg, u"SELECT $。$ 'x' $。$;", u"c:SELECT |d:$。$ 'x' $。$|c:;"},
        {"tag mixing letters, digits and _", pg, u"$é_1$a$é_1$", u"d:$é_1$a$é_1$"},
        {"a non-ASCII name takes the dollars after it", pg, u"。$$ 'a'", u"c:。$$ |l:'a'"},
        {"a name ending in E before a quote is no escape", pg, u"。E'a\\'", u"c:。E|l:'a\\'"},
        {"digits inside a name take the dollars", pg, u"x1$$ 'a'", u"c:x1$$ |l:'a'"},
        {"a parameter ends before dollars", pg, u"$1$$'a'$$", u"c:$1|d:$$'a'$$"},
        {"a number ends before dollars", pg, u"1$$'a'$$", u"c:1|d:$$'a'$$"},
        {"a decimal number with exponent ends before dollars", pg, u"1.5e3$$'a'$$", u"c:1.5e3|d:$$'a'$$"},
        {"a hexadecimal number ends before dollars", pg, u"0x1F$$'a'$$", u"c:0x1F|d:$$'a'$$"},
        {"letters after a number take the dollars", pg, u"1e$$ 'a'", u"c:1e$$ |l:'a'"},
        {"a tag does not start with a digit", pg, u"$1a$ 'b'", u"c:$1a$ |l:'b'"},
        // A literal continued on a later line is read as its start was.
        {"E literal continued on the next line", pg, u"E'a'\n'\\' b' c", u"c:E|e:'a'|c:\n|e:'\\' b'|c: c"},
        {"continued after a carriage return", pg, u"E'a'\r'\\''", u"c:E|e:'a'|c:\r|e:'\\''"},
        {"continued over blanks and comments", pg, u"E'a' \t-- x'\n\f-- y\n\v '\\''",
         u"c:E|e:'a'|c: \t|m:-- x'|c:\n\f|m:-- y|c:\n\v |e:'\\''"},
        {"continued twice", pg, u"E'a'\n'b'\n'\\''", u"c:E|e:'a'|c:\n|e:'b'|c:\n|e:'\\''"},
        {"no continuation without a line break", pg, u"E'a' '\\'", u"c:E|e:'a'|c: |l:'\\'"},
        {"no continuation over a block comment", pg, u"E'a'/**/\n'\\'", u"c:E|e:'a'|b:/**/|c:\n|l:'\\'"},
        {"no continuation over code", pg, u"E'a'\n,'\\'", u"c:E|e:'a'|c:\n,|l:'\\'"},
        {"a plain literal continues plain", pg, u"'a'\n'\\'", u"l:'a'|c:\n|l:'\\'"},
        {"E continuation is PostgreSQL's only", ms, u"E'a'\n'\\'", u"c:E|l:'a'|c:\n|l:'\\'"},
        {"U& literal", pg, u"a=U&'\\0041''b' c", u"c:a=U&|u:'\\0041''b'|c: c"},
        {"lower-case u& literal", pg, u"u&'x'", u"c:u&|u:'x'"},
        {"U& with a blank before the quote is no U& literal", pg, u"U& 'x'", u"c:U& |l:'x'"},
        {"U ending a word is no U& literal", pg, u"xU&'x'", u"c:xU&|l:'x'"},
        {"U& continued on the next line", pg, u"U&'a'\n'b'", u"c:U&|u:'a'|c:\n|u:'b'"},
        {"U& on SQLite is a plain literal", access, u"U&'x'", u"c:U&|l:'x'"},
        {"line comment ends at a lone carriage return on PostgreSQL", pg, u"a --x\r'b'", u"c:a |m:--x|c:\r|l:'b'"},
        {"line comment goes on over a carriage return on SQLite", access, u"a --x\r'b'", u"c:a |m:--x\r'b'"},
        {"a carriage return before the line feed on SQL Server", ms, u"--x\r\n'b'", u"m:--x\r|c:\n|l:'b'"},
        {"a carriage return ending the text on SQL Server", ms, u"a --x\r", u"c:a |m:--x\r"},
        {"line comment ends at the carriage return of CR LF on PostgreSQL", pg, u"--x\r\n'b'", u"m:--x|c:\r\n|l:'b'"},
        {"comments on lines ended by carriage returns on PostgreSQL", pg, u"--a\r--b\r'c'--d",
         u"m:--a|c:\r|m:--b|c:\r|l:'c'|m:--d"},
    };
    for (const LexCase& c : cases) {
        // fromUtf16 reads up to the terminating zero, so the empty-text case gives an empty
        // QString.
        const QString sql = QString::fromUtf16(c.sql);
        QList<SqlPiece> pieces;
        QString error;
        // ASSERT stops the whole test at the first row that fails to lex, because comparing a
        // partial split would only add noise; the lexer's own error text is printed with the row's
        // name.
        ASSERT_TRUE(LexSql(sql, c.dialect, pieces, error)) << c.name << ": " << error.toStdString();
        // The expected string comes first and Describe's output second, and the row's name is
        // streamed so a mismatch names its case.
        EXPECT_EQ(QString::fromUtf16(c.pieces), Describe(sql, pieces)) << c.name;
    }
}

TEST(SqlLexer, EscapeCharacterOfUnicodeLiteralsFromTheirUescapeClause)
{
    // The expected escapes are read in the order the U&'...' pieces appear, one character per
    // piece.
    struct EscapeCase
    {
        const char* name;
        const char16_t* sql;
        const char16_t* escapes; // of the U&'...' pieces in order; "0" for none readable
    };
    const EscapeCase cases[] = {
        {"a backslash without a clause", u"U&'a' x", u"\\"},
        {"the clause's character", u"U&'a' UESCAPE '!'", u"!"},
        {"the clause in any case, after comments and line breaks", u"U&'a' -- c\n /* d */ uescape\n/**/'#'", u"#"},
        {"one clause for a literal and its continuation", u"U&'a'\n'b' UESCAPE '!'", u"!!"},
        {"an E'...' after UESCAPE", u"U&'a' UESCAPE E'!'", u"!"},
        {"each literal its own clause", u"U&'a' UESCAPE '!', U&'b'", u"!\\"},
        {"a clause that ends the text", u"U&'a' UESCAPE", u"0"},
        {"a clause without a literal", u"U&'a' UESCAPE x", u"0"},
        {"two characters", u"U&'a' UESCAPE '!!'", u"0"},
        {"a hexadecimal digit", u"U&'a' UESCAPE 'a'", u"0"},
        {"a plus", u"U&'a' UESCAPE '+'", u"0"},
        {"a quote", u"U&'a' UESCAPE ''''", u"0"},
        {"a blank", u"U&'a' UESCAPE ' '", u"0"},
        {"no clause across a semicolon", u"U&'a'; UESCAPE '!'", u"\\"},
    };
    for (const EscapeCase& c : cases) {
        const QString sql = QString::fromUtf16(c.sql);
        QList<SqlPiece> pieces;
        QString error;
        // Every row is lexed as PostgreSQL, because the expected escapes in these cases all come
        // from U& literals lexed under that dialect.
        ASSERT_TRUE(LexSql(sql, SqlDialect::PostgreSql, pieces, error)) << c.name << ": " << error.toStdString();
        QString escapes;
        // std::as_const keeps the range-for over the non-const QList from detaching it.
        for (const SqlPiece& piece : std::as_const(pieces)) {
            // Only Unicode literal pieces add a character. A null unicodeEscape becomes '0', so a
            // clause that is present but unreadable shows as "0" rather than vanishing.
            if (piece.kind == SqlPieceKind::UnicodeLiteral)
                escapes += piece.unicodeEscape.isNull() ? QChar(u'0') : piece.unicodeEscape;
        }
        EXPECT_EQ(QString::fromUtf16(c.escapes), escapes) << c.name;
    }
}

// PostgreSQL's continued literals: each later piece of one literal is
// marked, and read as its first piece was.
TEST(SqlLexer, MarksTheContinuationsOfALiteral)
{
    // 'b' follows a line break and 'd' follows a line comment and its line break, so both continue
    // E'a'. 'e' comes after a comma and 'f' after a block comment, so each starts a literal of its
    // own.
    const QString sql = QStringLiteral("E'a'\n'b' -- c\n'd', 'e'\n/**/'f'");
    QList<SqlPiece> pieces;
    QString error;
    ASSERT_TRUE(LexSql(sql, SqlDialect::PostgreSql, pieces, error));
    QStringList marked;
    for (const SqlPiece& piece : std::as_const(pieces)) {
        if (piece.continued)
            marked << sql.sliced(piece.begin, piece.end - piece.begin);
    }
    // Only the continuing pieces are marked; the first piece of each literal is not.
    EXPECT_EQ(QStringList({QStringLiteral("'b'"), QStringLiteral("'d'")}), marked);
}

// Long runs between quotes (a memo) are looked through apart from short
// ones: a doubled quote just before, at and after the first 64 characters,
// and far beyond them, is still one character of the literal or name.
TEST(SqlLexer, ReadsLongLiteralsAndNamesWhereverTheirQuotesStand)
{
    // Together the lengths put the doubled quote on both sides of the 64-character mark. With
    // before = 63, for example, the two quotes fall at run positions 63 and 64, straddling it.
    // With before = 200, the doubled quote lies far beyond the mark.
    for (const int before : {0, 62, 63, 64, 65, 200}) {
        for (const int after : {0, 1, 64, 300}) {
            // The literal's run uses a character beyond ASCII and the name's run uses ASCII
            // letters, so both kinds of text are looked through at each length.
            const QString literal = u"'%1''%2'"_qs.arg(QString(before, u'长'), QString(after, u'x'));
            const QString name = u"\"%1\"\"%2\""_qs.arg(QString(before, u'a'), QString(after, u'b'));
            const QString sql = u"a=%1 AND %2=1"_qs.arg(literal, name);
            QList<SqlPiece> pieces;
            QString error;
            ASSERT_TRUE(LexSql(sql, SqlDialect::PostgreSql, pieces, error)) << before << " " << after;
            // The expected split is built from the same literal and name, so any length must still
            // give exactly one literal piece and one name piece.
            EXPECT_EQ(u"c:a=|l:%1|c: AND |n:%2|c:=1"_qs.arg(literal, name), Describe(sql, pieces))
                << before << " " << after;
        }
    }
    QList<SqlPiece> pieces;
    QString error;
    // 300 characters and then a doubled quote at the end: the pair is read as one quote character
    // inside the literal, so nothing closes it and LexSql must fail.
    EXPECT_FALSE(LexSql(u"a='%1''"_qs.arg(QString(300, u'x')), SqlDialect::SqlServer, pieces, error));
    // The error names where the unclosed literal starts, counted from 1: in "a='..." the opening
    // quote is the third character.
    EXPECT_EQ(SqlTexts::UnterminatedLiteral.arg(3), error);
}

// The expected error is a QString built when the case array is made, using the SqlTexts message
// with the start position filled in.
struct UnterminatedCase
{
    const char* name;
    SqlDialect dialect;
    const char16_t* sql;
    QString error;
};

TEST(SqlLexer, RefusesWhatItNeverCloses)
{
    const UnterminatedCase cases[] = {
        {"literal", SqlDialect::SqlServer, u"a='x", SqlTexts::UnterminatedLiteral.arg(3)},
        {"literal ending in a doubled quote", SqlDialect::Access, u"'x''", SqlTexts::UnterminatedLiteral.arg(1)},
        {"E literal whose last quote is escaped", SqlDialect::PostgreSql, u"E'x\\'", SqlTexts::UnterminatedLiteral.arg(2)},
        {"dollar literal", SqlDialect::PostgreSql, u"$a$x$b$", SqlTexts::UnterminatedLiteral.arg(1)},
        {"double-quoted name", SqlDialect::PostgreSql, u"\"a", SqlTexts::UnterminatedName.arg(1)},
        {"bracket name", SqlDialect::SqlServer, u"[a", SqlTexts::UnterminatedName.arg(1)},
        {"block comment", SqlDialect::Access, u"a /* b", SqlTexts::UnterminatedComment.arg(3)},
        {"nested block comment closed once", SqlDialect::PostgreSql, u"/* /* */", SqlTexts::UnterminatedComment.arg(1)},
        // SQL Server's end of such a comment could not be settled: read one
        // way or the other, the text after it would be guessed.
        {"lone carriage return in a line comment on SQL Server", SqlDialect::SqlServer, u"a --x\ry\n",
         SqlTexts::LoneReturnInComment.arg(3)},
        {"two carriage returns before the line feed on SQL Server", SqlDialect::SqlServer, u"--x\r\r\n",
         SqlTexts::LoneReturnInComment.arg(1)},
        {"lone carriage return in a comment running to the end on SQL Server", SqlDialect::SqlServer, u"--x\ry",
         SqlTexts::LoneReturnInComment.arg(1)},
    };
    // EXPECT keeps checking later rows after a failure, and the error text is compared even when
    // LexSql wrongly succeeds.
    for (const UnterminatedCase& c : cases) {
        QList<SqlPiece> pieces;
        QString error;
        EXPECT_FALSE(LexSql(QString::fromUtf16(c.sql), c.dialect, pieces, error)) << c.name;
        // The whole message must match, including the filled-in position.
        EXPECT_EQ(c.error, error) << c.name;
    }
}

TEST(SqlLexer, DialectOfTheDatabaseKind)
{
    // Each database kind string maps to its own dialect.
    EXPECT_EQ(SqlDialect::SqlServer, SqlDialectOf(QStringLiteral("1")));
    EXPECT_EQ(SqlDialect::Access, SqlDialectOf(QStringLiteral("2")));
    EXPECT_EQ(SqlDialect::PostgreSql, SqlDialectOf(QStringLiteral("3")));
    // A null kind string falls back to SQL Server, the same dialect as kind "1".
    EXPECT_EQ(SqlDialect::SqlServer, SqlDialectOf(QString()));
}

} // namespace
