// {{id?uid_all_selected}}: the keys of a grid's selected rows put into a
// statement, along the number of rows selected.
#include "PlainSqlReferences.h"
#include "Sweep.h"

#include "grid/ListCtrlEx.h"
#include "sql/SqlFill.h"

#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>

namespace {

// The same token is both written into the statement and handed to the fills as the name to
// replace, so the two runs put the keys in at the same place.
const QString Token = QStringLiteral("{{id?uid_all_selected}}");
// The token sits inside the IN list, so whatever the fill puts in for the keys becomes the list of
// row keys the statement updates.
const QString Statement = QStringLiteral("UPDATE c_kh SET state_0 = 1 WHERE uid_0 IN (") + Token + u')';

bool IsWholeNumber(const QString& key)
{
    // Built once and shared by every call. It is anchored at both ends with an optional sign, so
    // "100000" and "-7" pass while "", "12a" and "1.5" fail.
    static const QRegularExpression number(QStringLiteral("^[+-]?\\d+$"));
    return number.match(key).hasMatch();
}

// A grid of keyed rows, all selected, beside a plain table view over a
// plain model holding the same keys and texts.
struct Grids
{
    // The model is made with its rows and 3 columns up front, so each setItem below fills a cell
    // that already exists.
    explicit Grids(qint64 rows)
        : plainModel(int(rows), 3)
    {
        for (int column = 0; column < 3; ++column)
            grid.InsertColumn(column, QStringLiteral("列%1").arg(column + 1));
        // Keys start at 100000, so row 0 has "100000" and row 99999 has "199999": every key passes
        // IsWholeNumber, and a run only answers -1 if a fill fails.
        for (int row = 0; row < rows; ++row) {
            const QString key = QString::number(100000 + row);
            grid.InsertRow(row, QString());
            // The key goes into the row's data, where GetRowKey(row)->strKey reads it back during
            // the run.
            grid.SetRowData(row, nullptr, key, 0);
            // The plain model keeps the key in column 0 and the texts only in columns 1 and 2. The
            // grid has a text in all three columns and its key kept apart.
            plainModel.setItem(row, 0, new QStandardItem(key));
            for (int column = 0; column < 3; ++column) {
                const QString text = QStringLiteral("客户%1-%2").arg(row).arg(column);
                grid.SetItemText(row, column, text);
                if (column > 0)
                    plainModel.setItem(row, column, new QStandardItem(text));
            }
        }
        // Both grids end with every row selected, so each run gathers all the keys.
        grid.SelectRow(-1, true);
        // Row selection is set before selectAll, and the run walks the selection's ranges row by
        // row, so it gives the same keys however many ranges there are.
        plain.setSelectionBehavior(QAbstractItemView::SelectRows);
        plain.setModel(&plainModel);
        plain.selectAll();
    }

    CListCtrlEx grid;
    QStandardItemModel plainModel;
    QTableView plain;
};

[[maybe_unused]] const bool entries[] = {
    AddSweep({QStringLiteral("{{id?uid_all_selected}}"), QStringLiteral("selected_rows"),
              QStringLiteral("the keys of a grid's selected rows (all of them), into a statement"),
              QStringLiteral("rows"), {1000, 10000, 100000},
              QStringLiteral("a QTableView over a QStandardItemModel: the keys read from the selection's ranges, "
                             "checked as whole numbers, put in by the plain SQL fill"),
              [](qint64 size) {
                  // The grids are built once per size, outside the runs, and stay alive through
                  // the pointer copied into both lambdas.
                  const auto grids = std::make_shared<Grids>(size);
                  return SweepRuns{
                      [grids] {
                          QStringList keys;
                          for (const int row : grids->grid.GetSelectedRows()) {
                              const QString key = grids->grid.GetRowKey(row)->strKey;
                              // A key that is not a whole number stops the run with -1, the same
                              // answer as a failed fill.
                              if (!IsWholeNumber(key))
                                  return qsizetype(-1);
                              keys << key;
                          }
                          QString sql = Statement;
                          QString error;
                          // The keys go in at the token first, then the statement is filled for
                          // PostgreSQL. The figure is the statement's length, so both runs report
                          // comparable numbers.
                          return PutSqlValues(sql, Token, keys) && FillSqlValues(sql, SqlDialect::PostgreSql, error)
                              ? sql.size()
                              : qsizetype(-1);
                      },
                      [grids] {
                          QStringList keys;
                          for (const QItemSelectionRange& range : grids->plain.selectionModel()->selection()) {
                              for (int row = range.top(); row <= range.bottom(); ++row) {
                                  const QString key = grids->plainModel.index(row, 0).data().toString();
                                  if (!IsWholeNumber(key))
                                      return qsizetype(-1);
                                  keys << key;
                              }
                          }
                          QString sql;
                          // The plain fill does both steps in one call, taking the token and its
                          // keys as a map.
                          return PlainFillSql(Statement, SqlDialect::PostgreSql, {{Token, keys}}, sql) ? sql.size()
                                                                                                     : qsizetype(-1);
                      }};
              }}),
};

} // namespace
