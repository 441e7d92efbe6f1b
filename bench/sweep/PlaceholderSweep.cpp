// The form-level tokens expanded in a text to show and in an SQL template,
// along the text's length, the number of tokens and one value's length;
// {{selected_uids_now}} along the number of the grid's rows it lists.
#include "PlainSqlReferences.h"
#include "PlainTokens.h"
#include "Sweep.h"
#include "SweepTexts.h"

#include "PlaceholderExpander.h"

#include <QHash>

#include <memory>

namespace {

// Descriptions of the plain reference, stored with the sweeps below: TextReference goes with the
// ExpandText ones and SqlReference with the ExpandSql ones.
const QString TextReference = QStringLiteral(
    "one pass over the text, each token looked up in a hash of the form's values (the date tokens and row "
    "limits, which no input holds, left out; a value is not read again for tokens)");
const QString SqlReference = QStringLiteral(
    "the form's values as lists in a hash, put into the template by the plain SQL fill (one pass of a plain SQL "
    "reader)");

// Fixed sample values fill each field a token can read, so only the form's input and the listed
// uids change between sweeps; both SQL runs fill for PostgreSQL.
PlaceholderValues FormValues(const QString& input, const QString& listedUids)
{
    PlaceholderValues values;
    values.input = input;
    values.listedUids = listedUids;
    values.type = QStringLiteral("1");
    values.company = QStringLiteral("天河商贸");
    values.userUid = QStringLiteral("7");
    values.userId = QStringLiteral("zhangsan");
    values.userName = QStringLiteral("张三's");
    values.selectedUid = QStringLiteral("42");
    values.dbPath = QStringLiteral("/srv/tembra/data");
    values.version = QStringLiteral("1.0.0.1");
    values.exeName = QStringLiteral("tembra");
    // Each global slot's value carries its own number, so {{A0}} and {{A9}} expand to different
    // text.
    for (int slot = 0; slot < 10; ++slot)
        values.globals[slot] = QStringLiteral("全局%1").arg(slot);
    values.dialect = SqlDialect::PostgreSql;
    return values;
}

// The values of the tokens a user's value may fill, as a plain writer
// keeps them.
QHash<QString, QString> TokenValues(const PlaceholderValues& values)
{
    // Keys are whole tokens, braces included. Both plain functions build this hash on every call,
    // so building it is part of each reference run.
    QHash<QString, QString> tokens = {
        {QStringLiteral("{{type}}"), values.type},           {QStringLiteral("{{cpy}}"), values.company},
        {QStringLiteral("{{index}}"), values.input},         {QStringLiteral("{{userid}}"), values.userUid},
        {QStringLiteral("{{user_id}}"), values.userId},      {QStringLiteral("{{username}}"), values.userName},
        {QStringLiteral("{{selected_uid_0}}"), values.selectedUid},
        {QStringLiteral("{{selected_uids_now}}"), values.listedUids},
        {QStringLiteral("{{db_path}}"), values.dbPath},      {QStringLiteral("{{version_exe}}"), values.version},
        {QStringLiteral("{{exe_name}}"), values.exeName},
    };
    // Without the second index box, {{index2}} gets no entry and so no value.
    if (values.hasIndexBox)
        tokens.insert(QStringLiteral("{{index2}}"), values.index2);
    for (int slot = 0; slot < 10; ++slot)
        tokens.insert(QStringLiteral("{{A%1}}").arg(slot), values.globals[slot]);
    return tokens;
}

// Copies the text between tokens and appends each value in its token's place; plain marks where
// the uncopied text starts. For "ab{{cpy}}c" the token spans 2 to 9: "ab" is copied, the value
// appended, plain set to 9 and "c" added last. Values are never scanned for tokens again.
QString PlainExpandText(const QString& text, const PlaceholderValues& values)
{
    const QHash<QString, QString> tokens = TokenValues(values);
    QString expanded;
    expanded.reserve(text.size());
    qsizetype plain = 0;
    ForEachToken(text, 0, tokens, [&](qsizetype open, qsizetype end, const QString& value) {
        expanded += QStringView(text).sliced(plain, open - plain);
        expanded += value;
        plain = end;
        return true;
    });
    expanded += QStringView(text).sliced(plain);
    return expanded;
}

// Every value is split at commas into a list for the plain SQL fill, so {{selected_uids_now}}
// holding "100000,100001" becomes two items; the fill's result is returned and its text left in
// expanded.
bool PlainExpandSql(const QString& sql, const PlaceholderValues& values, QString& expanded)
{
    QHash<QString, QStringList> lists;
    const QHash<QString, QString> tokens = TokenValues(values);
    for (auto token = tokens.cbegin(); token != tokens.cend(); ++token)
        lists.insert(token.key(), token.value().split(u','));
    return PlainFillSql(sql, values.dialect, lists, expanded);
}

// Both runs give the length of the text they make, so their results can be set side by side. Text
// and values sit in one shared pair that both closures hold, which keeps it alive as long as
// either run. Each run builds a new expander, so construction is inside every run.
SweepRuns TextRuns(const QString& text, const PlaceholderValues& values)
{
    const auto kept = std::make_shared<std::pair<QString, PlaceholderValues>>(text, values);
    return {[kept] { return CPlaceholderExpander(kept->second).ExpandText(kept->first).size(); },
            [kept] { return PlainExpandText(kept->first, kept->second).size(); }};
}

// A failed fill gives -1, a length no successful fill returns; the expander's error text is
// dropped.
SweepRuns SqlRuns(const QString& sql, const PlaceholderValues& values)
{
    const auto kept = std::make_shared<std::pair<QString, PlaceholderValues>>(sql, values);
    return {[kept] {
                QString expanded;
                QString error;
                return CPlaceholderExpander(kept->second).ExpandSql(kept->first, expanded, error) ? expanded.size()
                                                                                               : qsizetype(-1);
            },
            [kept] {
                QString expanded;
                return PlainExpandSql(kept->first, kept->second, expanded) ? expanded.size() : qsizetype(-1);
            }};
}

// TextOfLength gets a maker of the n-th sentence, each sentence carrying its number n.
QString Message(qsizetype length)
{
    return TextOfLength(length, [](int n) { return QStringLiteral("第%1号单据已经审核, 请通知仓库发货并回复. ").arg(n); });
}

// Each AddSweep call runs during static initialization, which is what registers the sweeps; the
// array itself is never read. An entry gives the measured method, the sweep's name, its
// description, the unit of size, the sizes, the reference's description and a maker of runs for
// one size.
[[maybe_unused]] const bool entries[] = {
    AddSweep({QStringLiteral("CPlaceholderExpander::ExpandText"), QStringLiteral("token_at_end"),
              QStringLiteral("one token at the end of a long text"), QStringLiteral("characters"),
              {1000, 10000, 100000}, TextReference,
              [](qint64 size) { return TextRuns(Message(size) + QStringLiteral("{{username}}"), FormValues({}, {})); }}),
    AddSweep({QStringLiteral("CPlaceholderExpander::ExpandText"), QStringLiteral("token_every_20_words"),
              QStringLiteral("a token every twenty words, of four kinds"), QStringLiteral("tokens"), {100, 1000, 10000},
              TextReference,
              [](qint64 size) {
                  static const QString kinds[] = {QStringLiteral("{{username}}"), QStringLiteral("{{index}}"),
                                                  QStringLiteral("{{A0}}"), QStringLiteral("{{cpy}}")};
                  // Unit n is Message(40) followed by kinds[n % 4], so units 0 to 3 end in
                  // {{username}}, {{index}}, {{A0}} and {{cpy}} and the cycle repeats; {{index}}
                  // reads the short input given below.
                  return TextRuns(Units(size, [](int n) { return Message(40) + kinds[n % 4]; }),
                                  FormValues(QStringLiteral("输入"), {}));
              }}),
    AddSweep({QStringLiteral("CPlaceholderExpander::ExpandText"), QStringLiteral("one_long_value"),
              QStringLiteral("one long value ({{index}}, the form's input)"), QStringLiteral("characters"),
              {10000, 100000, 1000000}, TextReference,
              [](qint64 size) {
                  // The template is short and {{index}} takes a MemoValue of the swept size, so
                  // the cost lies in one long value.
                  return TextRuns(QStringLiteral("已保存: {{index}} ({{username}})"), FormValues(MemoValue(size), {}));
              }}),
    AddSweep({QStringLiteral("CPlaceholderExpander::ExpandSql"), QStringLiteral("token_at_end"),
              QStringLiteral("one token at the end of one long statement"), QStringLiteral("characters"),
              {1000, 10000, 100000}, SqlReference,
              [](qint64 size) {
                  // SqlConditions(size) lengthens the statement before its only token, which
                  // stands at the end.
                  return SqlRuns(QStringLiteral("SELECT * FROM c_kh WHERE uid_0 > 0") + SqlConditions(size)
                                     + QStringLiteral(" AND name_0 = '{{username}}'"),
                                 FormValues({}, {}));
              }}),
    AddSweep({QStringLiteral("CPlaceholderExpander::ExpandSql"), QStringLiteral("one_long_value"),
              QStringLiteral("one long value ({{index}}, the form's input) into a literal"),
              QStringLiteral("characters"), {10000, 100000, 1000000}, SqlReference,
              [](qint64 size) {
                  return SqlRuns(QStringLiteral("UPDATE c_kh SET note = '{{index}}' WHERE uid_0 = {{selected_uid_0}}"),
                                 FormValues(MemoValue(size), {}));
              }}),
    AddSweep({QStringLiteral("CPlaceholderExpander::ExpandSql"), QStringLiteral("selected_uids_now"),
              QStringLiteral("{{selected_uids_now}}: the uids of the rows a query listed, in plain SQL"),
              QStringLiteral("uids"), {1000, 10000, 100000}, SqlReference,
              [](qint64 size) {
                  QStringList uids;
                  // The uids count up from 100000 and are joined by commas: size 3 gives
                  // "100000,100001,100002", which PlainExpandSql splits back into three items.
                  for (qint64 uid = 0; uid < size; ++uid)
                      uids.append(QString::number(100000 + uid));
                  return SqlRuns(QStringLiteral("SELECT * FROM c_kh WHERE uid_0 IN ({{selected_uids_now}})"),
                                 FormValues({}, uids.join(u',')));
              }}),
};

} // namespace
