/*
 * Builds and caches the menu benchmark databases, one per (kind, entries) pair for the whole
 * process. GetMenuBenchDatabase makes the database, runs the schema script, fills the menu with a
 * single recursive INSERT and adds three users, keeping the first failure's message in problem.
 * MenuDatabaseOrSkip turns that problem into a skipped benchmark, and MenuSizesAndKinds registers
 * the argument grid.
 */
#include "MenuBenchDatabase.h"

#include "QtBenchmarkMain.h"
#include "db/DbConnection.h"
#include "db/DbSchema.h"

#include <map>
#include <utility>

namespace
{
// Entry n: the folders at the top first, then theirs, then the leaves; the
// children of a folder are spread over the table, as entries added over
// time are.
QString FillMenu(int entries)
{
    // Worked example, entries = 10,000: TOPS = 10, FOLDERS = 110. Uids 1 to 10 are level 0 with
    // parent 0; 11 to 110 are level 1 with parent 1+(n-11)%10 (11 gives 1, 12 gives 2, 21 gives 1
    // again); leaves 111 to 10,000 get parent 11+(n-111)%100 and order (n-111)/100. qMax keeps at
    // least one top folder below 1,000 entries.
    const int tops = qMax(1, entries / 1000);
    return QStringLiteral(
               "INSERT INTO c_menu_dh (uid_0, level_0, leaf_0, order_0, pUid_0, name_0) "
               "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM s WHERE n<ENTRIES) "
               "SELECT n, CASE WHEN n<=TOPS THEN 0 WHEN n<=FOLDERS THEN 1 ELSE 2 END, "
               "CASE WHEN n<=FOLDERS THEN 0 ELSE 1 END, "
               "CASE WHEN n<=TOPS THEN n WHEN n<=FOLDERS THEN (n-TOPS-1)/TOPS ELSE (n-FOLDERS-1)/(FOLDERS-TOPS) END, "
               "CASE WHEN n<=TOPS THEN 0 WHEN n<=FOLDERS THEN 1+(n-TOPS-1)%TOPS "
               "ELSE TOPS+1+(n-FOLDERS-1)%(FOLDERS-TOPS) END, '菜单项 ' || n FROM s")
        .replace(QStringLiteral("ENTRIES"), QString::number(entries))
        .replace(QStringLiteral("FOLDERS"), QString::number(tops * 11))
        .replace(QStringLiteral("TOPS"), QString::number(tops));
}

// "1,2,...,entries", every step-th uid from 1.
QString UidList(int entries, int step)
{
    QStringList uids;
    for (int uid = 1; uid <= entries; uid += step)
        uids << QString::number(uid);
    return uids.join(u',');
}

std::map<std::pair<int, int>, MenuBenchDatabase>& Databases()
{
    // std::map never moves its nodes, so references already handed out stay valid as other sizes
    // are added; the clean-up hook is registered once, on the first call.
    static std::map<std::pair<int, int>, MenuBenchDatabase>& databases =
        []() -> std::map<std::pair<int, int>, MenuBenchDatabase>& {
        static std::map<std::pair<int, int>, MenuBenchDatabase> made;
        // Dropped while the SQL drivers are still there.
        AtBenchmarkEnd([] { made.clear(); });
        return made;
    }();
    return databases;
}
} // namespace

MenuBenchDatabase& GetMenuBenchDatabase(int kind, int entries)
{
    // operator[] inserts an empty entry; a set database marks it as already tried, so a failed
    // build is not retried but hands back the same problem.
    MenuBenchDatabase& entry = Databases()[{kind, entries}];
    if (entry.database)
        return entry;
    entry.database = std::make_unique<DbTestDatabase>(kind);
    entry.problem = entry.database->Problem();
    if (!entry.problem.isEmpty())
        return entry;
    CDbConnection db;
    db.SetConnectString(entry.database->ConnectText());
    const QString addUser = QStringLiteral(
        "INSERT INTO c_user (uid_0, id_0, name_0, pass_0, state_0, auth_0, auth1_0) VALUES (?, ?, ?, '0', '正常', ?, '')");
    // Stops at the first failing step and keeps that connection's error text; user 2's rights list
    // every uid, user 3's every second uid from 1.
    if (!db.Connect() || !db.ExecuteScript(DbSchemaScript(kind)) || !db.ExecuteCommand(FillMenu(entries))
        || !db.ExecuteCommand(addUser, {1, QStringLiteral("admin"), QStringLiteral("管理员"), QString()})
        || !db.ExecuteCommand(addUser, {2, QStringLiteral("all"), QStringLiteral("全部"), UidList(entries, 1)})
        || !db.ExecuteCommand(addUser, {3, QStringLiteral("odd"), QStringLiteral("单号"), UidList(entries, 2)}))
        entry.problem = db.m_strErrorInfo;
    db.Close();
    return entry;
}

const DbTestDatabase* MenuDatabaseOrSkip(benchmark::State& state, int kind, int entries)
{
    if (kind == 3 && qEnvironmentVariableIsEmpty("TEMBRA_TEST_PG_HOST")) {
        state.SkipWithError("TEMBRA_TEST_PG_HOST is not set");
        return nullptr;
    }
    const MenuBenchDatabase& menu = GetMenuBenchDatabase(kind, entries);
    if (!menu.problem.isEmpty()) {
        state.SkipWithError(menu.problem.toUtf8().constData());
        return nullptr;
    }
    return menu.database.get();
}

void MenuSizesAndKinds(benchmark::internal::Benchmark* benchmark, std::initializer_list<int> thirds)
{
    for (const int kind : {2, 3})
        for (const int entries : {1000, 10000, 100000})
            for (const int third : thirds)
                benchmark->Args({kind, entries, third});
}
