// select_info_table filling one 50-row page of a 10,000- and a
// 1,000,000-row table into the grid of a real, shown form (first page and
// last page), timed in rounds (PairedRounds.h) beside the same work written
// plainly: on a QSqlQuery connection of its own, the rows counted and the
// page read by the same statements (those the paging of the program's data
// layer is given), the page's texts shown by a QTableView over a plain
// model, the rows' keys kept, the page's text set into a label and the four
// page buttons enabled or not. SQLite (kind 2) and the PostgreSQL
// test server (kind 3, skipped without TEMBRA_TEST_PG_HOST).
#include "D_T1.h"
#include "PairedRounds.h"
#include "PlainTextsModel.h"
#include "QtBenchmarkMain.h"
#include "QvControls.h"
#include "db/DbConnectText.h"
#include "db/DbConnection.h"
#include "db/tests/DbTestDatabase.h"
#include "grid/ListCtrlEx.h"
#include "xml/XmlDocument.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSqlQuery>
#include <QStringList>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <utility>

namespace
{
constexpr int kPageSize = 50;
constexpr int kLastPage = -1; // the argument that asks for the last page

const char* const kForm =
    "<html id='0'><head title='t' pos='0,0,640,480'/><body><dialog>"
    "<static id='9' pos='0,0,400,20' value=''/>"
    "<table id='7' pos='0,30,600,460'><PARA><col_info><col id='1' title='名称' width='120'/>"
    "<col id='2' title='编码' width='80'/><col id='3' title='金额' width='80'/></col_info></PARA></table>"
    "<button id='11' pos='0,0,1,1'/><button id='12' pos='0,0,1,1'/>"
    "<button id='13' pos='0,0,1,1'/><button id='14' pos='0,0,1,1'/>"
    "</dialog></body></html>";

QString TableOf(int rows)
{
    return QStringLiteral("page_%1").arg(rows);
}

QString ActionOf(int rows)
{
    return QStringLiteral("<select_info_table><para_info_where table_id='7' select='SELECT uid_0,name_0,code_0,amount_0 "
                          "FROM %1' where='' order='uid_0' counts_in_page='50' contain_head='1' result_info_id='9' "
                          "page_buttons='11;12;13;14'/></select_info_table>")
        .arg(TableOf(rows));
}

// The test database of a kind with a table of each size, and a plain
// connection to it; made once for the whole run.
struct PageDatabase
{
    std::unique_ptr<DbTestDatabase> database;
    QSqlDatabase plain;
    QString problem;
};

PageDatabase& GetPageDatabase(int kind)
{
    static std::map<int, PageDatabase>& databases = []() -> std::map<int, PageDatabase>& {
        static std::map<int, PageDatabase> made;
        // Dropped while the SQL drivers are still there.
        AtBenchmarkEnd([] {
            for (auto& [kind, entry] : made)
                entry.plain.close();
            made.clear();
        });
        return made;
    }();
    PageDatabase& entry = databases[kind];
    if (entry.database)
        return entry;
    entry.database = std::make_unique<DbTestDatabase>(kind);
    entry.problem = entry.database->Problem();
    if (!entry.problem.isEmpty())
        return entry;
    CDbConnection db;
    db.SetConnectString(entry.database->ConnectText());
    bool made = db.Connect();
    for (const int rows : {10000, 1000000}) {
        const QString values = QStringLiteral("SELECT n, 'name ' || n, 'C' || n, n/7.0 FROM ");
        const QString fill = kind == 2 ? QStringLiteral("INSERT INTO %1 WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL "
                                                        "SELECT n+1 FROM s WHERE n<%2) ").arg(TableOf(rows)).arg(rows)
                                             + values + u's'
                                       : QStringLiteral("INSERT INTO %1 ").arg(TableOf(rows)) + values
                                             + QStringLiteral("generate_series(1,%1) AS s(n)").arg(rows);
        made = made
            && db.ExecuteCommand(QStringLiteral("CREATE TABLE %1 (uid_0 integer PRIMARY KEY, name_0 text, "
                                                "code_0 text, amount_0 real)").arg(TableOf(rows)))
            && db.ExecuteCommand(fill);
    }
    if (!made)
        entry.problem = db.m_strErrorInfo;
    db.Close();
    // Only the connection is set up with the program's translation of the
    // connection text; nothing of it is timed.
    const DbDriverSettings settings = TranslateConnectText(entry.database->ConnectText());
    entry.plain = QSqlDatabase::addDatabase(settings.driverName, QStringLiteral("plain_pages_%1").arg(kind));
    entry.plain.setDatabaseName(settings.databaseName);
    entry.plain.setConnectOptions(settings.options);
    if (entry.problem.isEmpty() && !entry.plain.open())
        entry.problem = QStringLiteral("plain connection failed");
    return entry;
}

// The form with its grid, shown, connected to the database.
struct PageForm
{
    PageForm(const PageDatabase& database, int rows)
    {
        form.SetBuilder(std::make_unique<QvControls>());
        if (!form.LoadDescription(QString::fromUtf8(kForm)) || !form.Create())
            return;
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        document.LoadXml(ActionOf(rows));
        form.m_actions.m_db.SetConnectString(database.database->ConnectText());
        form.m_actions.m_db.Connect();
        grid = qobject_cast<CListCtrlEx*>(form.GetDlgItem(7 + D_T1::ControlIdBase));
        form.show();
        QCoreApplication::processEvents();
    }
    ~PageForm() { form.m_actions.m_db.Close(); }

    bool Fill(int page)
    {
        form.m_actions.m_nPage = page;
        const bool filled = form.m_actions.SelectInfoTable(*document.GetRoot(), form)
            && grid->GetItemCount() == kPageSize;
        QCoreApplication::processEvents();
        return filled;
    }

    D_T1 form;
    CXmlDocument document;
    CListCtrlEx* grid = nullptr;
};

// The same page in a plain window: a label, a table view, four buttons.
class PlainPageWindow
{
public:
    PlainPageWindow(const QSqlDatabase& connection, int rows, int rowHeight)
        : m_connection(connection), m_table(TableOf(rows)), m_model(3)
    {
        // White, as a form is: a window of its own palette has Qt draw its
        // controls' frames afresh instead of from the style's pictures.
        m_window.resize(640, 480);
        QPalette white = m_window.palette();
        white.setColor(QPalette::Window, Qt::white);
        m_window.setPalette(white);
        m_window.setAutoFillBackground(true);
        m_info = new QLabel(&m_window);
        m_info->setGeometry(0, 0, 400, 20);
        // The rows and columns the form's grid shows: rows of its height,
        // no row numbers, the columns' widths of the form.
        m_view = new QTableView(&m_window);
        m_view->setGeometry(0, 30, 600, 430);
        m_view->setWordWrap(false);
        m_view->verticalHeader()->hide();
        m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_view->verticalHeader()->setDefaultSectionSize(rowHeight);
        m_view->setModel(&m_model);
        for (const auto& [column, width] : {std::pair{0, 120}, std::pair{1, 80}, std::pair{2, 80}})
            m_view->setColumnWidth(column, width);
        for (QPushButton*& button : m_buttons)
            button = new QPushButton(&m_window);
        m_window.show();
        QCoreApplication::processEvents();
    }

    // The count and the page read by the statements the program's paging
    // sends (the count over the select as a derived table).
    bool Fill(int page)
    {
        const QString source = QStringLiteral("(SELECT uid_0,name_0,code_0,amount_0 FROM %1 ) AS TABLE_A").arg(m_table);
        QSqlQuery count(m_connection);
        if (!count.exec(QStringLiteral("SELECT count(1) as qv_counts FROM ") + source) || !count.next())
            return false;
        const int total = count.value(0).toInt();
        const int pages = (total + kPageSize - 1) / kPageSize;
        page = std::clamp(page, 1, std::max(pages, 1));
        QSqlQuery query(m_connection);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY uid_0 LIMIT %2 OFFSET %3")
                            .arg(source)
                            .arg(kPageSize)
                            .arg((page - 1) * kPageSize)))
            return false;
        QStringList texts;
        m_keys.clear();
        while (query.next()) {
            m_keys.append(query.value(0).toString());
            for (int column = 1; column < 4; ++column)
                texts.append(query.value(column).toString());
        }
        const qsizetype shown = m_keys.size();
        m_model.SetTexts(std::move(texts));
        m_info->setText(QStringLiteral("第%1页/共%2页 每页%3条 共%4条").arg(page).arg(pages).arg(kPageSize).arg(total));
        const bool back = page > 1;
        const bool forward = page < pages;
        m_buttons[0]->setEnabled(back);
        m_buttons[1]->setEnabled(back);
        m_buttons[2]->setEnabled(forward);
        m_buttons[3]->setEnabled(forward);
        QCoreApplication::processEvents();
        return shown == kPageSize;
    }

private:
    QSqlDatabase m_connection;
    QString m_table;
    QWidget m_window;
    PlainTextsModel m_model;
    QLabel* m_info = nullptr;
    QTableView* m_view = nullptr;
    std::array<QPushButton*, 4> m_buttons{};
    QStringList m_keys;
};

void BM_SelectInfoTablePage(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int rows = int(state.range(1));
    const int page = state.range(2) == kLastPage ? rows / kPageSize : int(state.range(2));
    if (kind == 3 && qEnvironmentVariableIsEmpty("TEMBRA_TEST_PG_HOST")) {
        state.SkipWithError("TEMBRA_TEST_PG_HOST is not set");
        return;
    }
    PageDatabase& database = GetPageDatabase(kind);
    if (!database.problem.isEmpty()) {
        state.SkipWithError(database.problem.toUtf8().constData());
        return;
    }
    PageForm form(database, rows);
    PlainPageWindow plain(database.plain, rows, form.grid ? form.grid->verticalHeader()->defaultSectionSize() : 0);
    if (!form.grid || !form.Fill(page) || !plain.Fill(page)) {
        state.SkipWithError("the page was not filled");
        return;
    }
    RunPairedRounds(
        state, [&] { benchmark::DoNotOptimize(form.Fill(page)); }, [&] { if (getenv("NO_PLAIN")) return; benchmark::DoNotOptimize(plain.Fill(page)); });
}

void PagesAndKinds(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"kind", "rows", "page"});
    for (const int kind : {2, 3})
        for (const int rows : {10000, 1000000})
            for (const int page : {1, kLastPage})
                benchmark->Args({kind, rows, page});
}

} // namespace

BENCHMARK(BM_SelectInfoTablePage)->Apply(PagesAndKinds)->Unit(benchmark::kMillisecond);
