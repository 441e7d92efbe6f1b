// The SQL functions along each dimension of a template or script: its
// length, where a token stands, how many tokens, one value's length, the
// statements, one statement's or literal's length, nesting depth. All on
// PostgreSQL, whose reading has the most to it.
#include "PlainSqlReferences.h"
#include "Sweep.h"
#include "SweepTexts.h"

#include "sql/SqlFill.h"
#include "sql/SqlStatements.h"

#include <memory>
#include <tuple>

namespace {

// Both the function and its reference are given this same dialect, so that their figures for one
// input can be compared.
constexpr SqlDialect Dialect = SqlDialect::PostgreSql;

// Printed once under the summary's references for the FillSqlValues rows, since PrintSweepSummary
// drops a note that another row has already listed.
const QString FillReference = QStringLiteral(
    "one pass of a plain SQL reader over the template, each token looked up in a hash and put in escaped for the "
    "literal it stands in or as numbers in code, then the filled text read again for its pieces and as the ODBC "
    "driver reads it (bodies read again as SQL are not looked for)");
// The note under the CutSqlStatements rows, telling where the reference cuts.
const QString CutReference =
    QStringLiteral("one pass of a plain SQL reader of the same quotes, comments and dollar quotes, cutting at "
                   "each \";\" in code outside parentheses and BEGIN ATOMIC bodies");
// The note under the LexSql rows.
const QString LexReference =
    QStringLiteral("one pass of a plain SQL reader of the same quotes, comments and dollar quotes, its pieces "
                   "kept in an array");

using Values = QHash<QString, QStringList>;

// The tokens put in together with PutSqlTokenValues, as the actions put a
// form's values, then the whole filled by FillSqlValues; beside the plain
// fill.
SweepRuns FillRuns(const QString& sql, const Values& values)
{
    // The put list is built once per size, outside the timed closures; each entry's third field is
    // left empty.
    QList<SqlTokenValues> puts;
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        puts.append({value.key(), value.value(), {}});
    // One shared tuple holds the template, the values and the put list. Both closures capture it,
    // so copies of SweepRuns kept in the map share a single input instead of duplicating a long
    // text.
    const auto kept = std::make_shared<std::tuple<QString, Values, QList<SqlTokenValues>>>(sql, values, puts);
    return {[kept] {
                // Each run starts from a fresh copy, because filled is handed on to be changed.
                // The kept template therefore stays the same for every round.
                QString filled = std::get<0>(*kept);
                // A result of zero or more from PutSqlTokenValues counts as a refusal here (-1);
                // only a negative one lets the fill go on.
                if (PutSqlTokenValues(filled, std::get<2>(*kept)) >= 0)
                    return qsizetype(-1);
                QString error;
                // The figure is the filled text's length, or -1 when FillSqlValues returns false.
                // It must equal the reference's filled length, or the size is skipped with an
                // error.
                return FillSqlValues(filled, Dialect, error) ? filled.size() : qsizetype(-1);
            },
            [kept] {
                QString filled;
                // The reference fills straight from the template and the value hash, with no
                // separate put step.
                return PlainFillSql(std::get<0>(*kept), Dialect, std::get<1>(*kept), filled) ? filled.size()
                                                                                               : qsizetype(-1);
            }};
}

SweepRuns CutRuns(const QString& script)
{
    // The script is kept once and shared by both closures and every copy of the runs.
    const auto kept = std::make_shared<QString>(script);
    return {[kept] {
                QList<SqlStatement> statements;
                QString error;
                // The figure is the number of statements cut. PreparedFor skips the size unless
                // the reference cuts the same number.
                return CutSqlStatements(*kept, Dialect, statements, error) ? statements.size() : qsizetype(-1);
            },
            [kept] {
                QList<SqlStatement> statements;
                return PlainCutSql(*kept, Dialect, statements) ? statements.size() : qsizetype(-1);
            }};
}

SweepRuns LexRuns(const QString& sql)
{
    const auto kept = std::make_shared<QString>(sql);
    return {[kept] {
                QList<SqlPiece> pieces;
                QString error;
                // The figure is the number of pieces, which the reference's own count must match.
                return LexSql(*kept, Dialect, pieces, error) ? pieces.size() : qsizetype(-1);
            },
            [kept] { return PlainLexSql(*kept, Dialect); }};
}

// Statements of a script as its author writes them: names, literals, an
// E'...' literal, a comment before each.
QString Script(qsizetype statements)
{
    // Each unit is a comment line, then an INSERT with a quoted name, a doubled quote and an
    // E'a\'b' escape literal. Each unit ends in ";\n", so the script holds one statement per unit.
    return Units(statements, [](int n) {
        return QStringLiteral("-- 第%1条: 客户资料\nINSERT INTO c_kh (uid_0, name_0, \"note\") VALUES (%1, '客户''%1', "
                              "E'a\\'b');\n")
            .arg(n);
    });
}

// The value holds a single quote and non-ASCII characters, so filling it into a literal needs
// escaping.
const QString Value = QStringLiteral("张三's");

// Each AddSweep returns true. The array exists only so that the calls run during static
// initialisation, before RegisterSweepBenchmarks reads the entries.
[[maybe_unused]] const bool fillEntries[] = {
    AddSweep({QStringLiteral("FillSqlValues"), QStringLiteral("token_at_end"),
              QStringLiteral("one token at the end of one long statement"), QStringLiteral("characters"),
              {1000, 10000, 100000}, FillReference,
              [](qint64 size) {
                  // The token comes after the conditions built for the size, so a reader reaches
                  // it only at the end of the text.
                  return FillRuns(QStringLiteral("SELECT * FROM c_kh WHERE uid_0 > 0") + SqlConditions(size)
                                      + QStringLiteral(" AND name_0 = '{{p1}}'"),
                                  {{QStringLiteral("{{p1}}"), {Value}}});
              }}),
    AddSweep({QStringLiteral("FillSqlValues"), QStringLiteral("token_at_start"),
              QStringLiteral("one token at the start of one long statement"), QStringLiteral("characters"),
              {1000, 10000, 100000}, FillReference,
              [](qint64 size) {
                  // The single substitution comes first, followed by the whole long tail still to
                  // be read.
                  return FillRuns(QStringLiteral("SELECT * FROM c_kh WHERE name_0 = '{{p1}}'") + SqlConditions(size),
                                  {{QStringLiteral("{{p1}}"), {Value}}});
              }}),
    AddSweep({QStringLiteral("FillSqlValues"), QStringLiteral("token_every_20_words"),
              QStringLiteral("one token every 20 words of one statement, in literals and in code"),
              QStringLiteral("tokens"), {100, 1000, 10000}, FillReference,
              [](qint64 size) {
                  // Each unit adds one {{p1}} inside a literal and one {{p2}} in code. Around them
                  // sit a doubled quote, a block comment and a line comment for the reader to
                  // pass.
                  const QString conditions = Units(size, [](int n) {
                      return QStringLiteral(" AND name_%1 <> '客户''%1' /* 备注 */ AND code_%1 = '{{p1}}' OR amount_%1 "
                                            "> {{p2}} -- 第%1条\n")
                          .arg(n);
                  });
                  // {{p2}} gets "12.5", a number put into code rather than into a literal.
                  return FillRuns(QStringLiteral("SELECT * FROM c_kh WHERE uid_0 > 0") + conditions,
                                  {{QStringLiteral("{{p1}}"), {Value}}, {QStringLiteral("{{p2}}"), {QStringLiteral("12.5")}}});
              }}),
    AddSweep({QStringLiteral("FillSqlValues"), QStringLiteral("distinct_tokens"),
              QStringLiteral("distinct tokens, put in together by PutSqlTokenValues (a form's controls)"),
              QStringLiteral("tokens"), {10, 100, 1000}, FillReference,
              [](qint64 size) {
                  // The hash is filled inside the Units callback, so each unit adds the key for
                  // the token it writes; a size of 10 gives ten distinct keys.
                  Values values;
                  const QString conditions = Units(size, [&values](int n) {
                      values.insert(QStringLiteral("{{p%1}}").arg(n + 1), {Value});
                      // %2 is n + 1, so with n = 0 the unit writes name_0 beside {{p1}}.
                      return QStringLiteral(" AND name_%1 <> '客户''%1' /* 备注 */ AND code_%1 = '{{p%2}}' -- 第%1条\n")
                          .arg(n)
                          .arg(n + 1);
                  });
                  return FillRuns(QStringLiteral("SELECT * FROM c_kh WHERE uid_0 > 0") + conditions, values);
              }}),
    AddSweep({QStringLiteral("FillSqlValues"), QStringLiteral("one_long_value"),
              QStringLiteral("one value (a memo) into a literal"), QStringLiteral("characters"),
              {10000, 100000, 1000000}, FillReference,
              [](qint64 size) {
                  // Only the length of the one value grows, while the template stays a single
                  // short UPDATE.
                  return FillRuns(QStringLiteral("UPDATE c_kh SET note = '{{p1}}' WHERE uid_0 = 5"),
                                  {{QStringLiteral("{{p1}}"), {MemoValue(size)}}});
              }}),
    AddSweep({QStringLiteral("FillSqlValues"), QStringLiteral("token_every_statement"),
              QStringLiteral("a token in every statement of a script"), QStringLiteral("statements"),
              {100, 1000, 10000}, FillReference,
              [](qint64 size) {
                  // Each statement uses {{p1}} once beside an E'a\'b' literal, so tokens and
                  // statements grow together.
                  const QString script = Units(size, [](int n) {
                      return QStringLiteral("-- 第%1条\nUPDATE c_kh SET name_0 = '{{p1}}', note = E'a\\'b' WHERE uid_0 = "
                                            "%1;\n")
                          .arg(n);
                  });
                  return FillRuns(script, {{QStringLiteral("{{p1}}"), {Value}}});
              }}),
};

// Registered the same way as the fill entries: each AddSweep runs once at static initialisation.
[[maybe_unused]] const bool cutEntries[] = {
    AddSweep({QStringLiteral("CutSqlStatements"), QStringLiteral("script"),
              QStringLiteral("a script of statements, each with a comment, names and literals"),
              QStringLiteral("statements"), {1000, 10000, 100000}, CutReference,
              [](qint64 size) { return CutRuns(Script(size)); }}),
    AddSweep({QStringLiteral("CutSqlStatements"), QStringLiteral("one_long_statement"),
              QStringLiteral("one long statement"), QStringLiteral("characters"), {10000, 100000, 1000000},
              CutReference,
              [](qint64 size) {
                  // The trailing ";\nSELECT 1" follows the long statement, so the cutter must
                  // reach the end of the long text to find the second statement.
                  return CutRuns(QStringLiteral("SELECT * FROM c_kh WHERE uid_0 > 0") + SqlConditions(size)
                                 + QStringLiteral(";\nSELECT 1"));
              }}),
    AddSweep({QStringLiteral("CutSqlStatements"), QStringLiteral("one_dollar_body"),
              QStringLiteral("one function body ($$...$$) holding \";\""), QStringLiteral("characters"),
              {10000, 100000, 1000000}, CutReference,
              [](qint64 size) {
                  // The body is built to the given length from lines that each end in ";". Inside
                  // the $body$ quotes none of them may cut the statement.
                  const QString body = TextOfLength(size, [](int n) {
                      return QStringLiteral("  UPDATE c_kh SET name_0 = '客户%1' WHERE uid_0 = %1;\n").arg(n);
                  });
                  // After the closing $body$ come "LANGUAGE plpgsql;" and "SELECT f()", so a
                  // cutter that honours the dollar quote finds two statements.
                  return CutRuns(QStringLiteral("CREATE FUNCTION f() RETURNS void AS $body$\nBEGIN\n") + body
                                 + QStringLiteral("END;\n$body$ LANGUAGE plpgsql;\nSELECT f()"));
              }}),
    AddSweep({QStringLiteral("CutSqlStatements"), QStringLiteral("parentheses_depth"),
              QStringLiteral("parentheses nested in one statement"), QStringLiteral("levels"),
              {100, 1000, 10000}, CutReference,
              [](qint64 size) {
                  // The ";" in "1; 2" sits inside size levels of parentheses, so it is not a cut;
                  // a size of 2 gives "SELECT ((1; 2));\nSELECT 1".
                  return CutRuns(QStringLiteral("SELECT ") + QString(size, u'(') + QStringLiteral("1; 2")
                                 + QString(size, u')') + QStringLiteral(";\nSELECT 1"));
              }}),
    AddSweep({QStringLiteral("CutSqlStatements"), QStringLiteral("comments_after_escape_literal"),
              QStringLiteral("comment lines after an E'...' literal, then as many statements"),
              QStringLiteral("lines"), {1000, 10000, 100000}, CutReference,
              [](qint64 size) {
                  // Each INSERT begins with the ";" that ends the statement before it, and the
                  // last INSERT has none. A size of 1000 therefore gives 1001 statements: the
                  // SELECT with all the comment lines, then 1000 INSERTs.
                  return CutRuns(QStringLiteral("SELECT E'x'\n")
                                 + Units(size, [](int n) { return QStringLiteral("-- 第%1条: 客户资料\n").arg(n); })
                                 + Units(size, [](int n) {
                                       return QStringLiteral(";\nINSERT INTO c_menu_dh (uid_0, name_0) VALUES (%1, "
                                                             "'菜单%1')")
                                           .arg(n);
                                   }));
              }}),
};

// The lexer entries, added at static initialisation like the others.
[[maybe_unused]] const bool lexEntries[] = {
    AddSweep({QStringLiteral("LexSql"), QStringLiteral("script"),
              QStringLiteral("a script of statements, each with a comment, names and literals"),
              QStringLiteral("statements"), {1000, 10000, 100000}, LexReference,
              [](qint64 size) { return LexRuns(Script(size)); }}),
    AddSweep({QStringLiteral("LexSql"), QStringLiteral("one_literal"),
              QStringLiteral("one literal holding doubled quotes"), QStringLiteral("characters"),
              {10000, 100000, 1000000}, LexReference,
              [](qint64 size) {
                  QString memo = MemoValue(size);
                  // Every quote in the memo is doubled, so the literal stays one literal; "it's"
                  // becomes "it''s".
                  memo.replace(u'\'', QStringLiteral("''"));
                  return LexRuns(QStringLiteral("UPDATE c_kh SET note = '") + memo + QStringLiteral("' WHERE uid_0 = 5"));
              }}),
    AddSweep({QStringLiteral("LexSql"), QStringLiteral("nested_comments"),
              QStringLiteral("block comments nested in one another"), QStringLiteral("levels"), {100, 1000, 10000},
              LexReference,
              [](qint64 size) {
                  return LexRuns(QStringLiteral("SELECT 1 ") + Units(size, [](int) { return QStringLiteral("/* 备注 "); })
                                 + Units(size, [](int) { return QStringLiteral(" */"); }) + QStringLiteral(" FROM c_kh"));
              }}),
};

} // namespace
