// The main window's two trees refilled (its refresh button) from a menu of
// 1,000, 10,000 and 100,000 entries, for the administrator (every entry) and
// for a user with the right to every entry, timed in rounds with plain
// QTreeWidgets filled the same way with plain Qt: the whole menu read
// through QSqlQuery and kept by a set of the user's lists (the favourites
// read by their uids), parents found in a hash, on a connection opened and
// closed around it as the window does; a favourite added through the
// navigation tree's menu command, timed in rounds with the same list change
// and favourites tree made with plain Qt; and the memory the navigation
// tree holds, beside a plain QTreeWidget with the same texts.
// SQLite (kind 2) and the PostgreSQL test server (kind 3, skipped without
// TEMBRA_TEST_PG_HOST).
#include "AppTexts.h"
#include "HeldMemory.h"
#include "MenuBenchDatabase.h"
#include "PairedRounds.h"
#include "QvimsDlg.h"

#include "db/DbConnectText.h"
#include "db/DbConnection.h"
#include "state/AppState.h"
#include "text/TextScramble.h"
#include "text/TreeItems.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int kAdministrator = 1;
constexpr int kUserWithRights = 2;

void LogInAs(const DbTestDatabase& database, int kind, int uid)
{
    AppState& app = theApp();
    app.m_strConnectText = ScrambleText(database.ConnectText(), 1);
    app.m_strDbType = QString::number(kind);
    app.m_strUserUid = QString::number(uid);
}

int ItemCount(QTreeWidget* tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++count;
    return count;
}

// One menu row as the tree query gives it.
struct MenuRow
{
    int parent;
    bool leaf;
    QString name;
    int uid;
};

// The first value of the query, a list of uids, as a set.
QSet<QString> PlainList(const QSqlDatabase& connection, const QString& sql)
{
    QSqlQuery query(connection);
    query.exec(sql);
    if (!query.next())
        return {QString()};
    const QStringList uids = query.value(0).toString().split(u',');
    return QSet<QString>(uids.begin(), uids.end());
}

// The rows of the whole menu in the menu's order; only those whose uid is
// allowed, when a set is given.
QList<MenuRow> PlainMenuRows(const QSqlDatabase& connection, const QSet<QString>* allowed)
{
    QList<MenuRow> rows;
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    query.exec(AppText::WholeTree);
    while (query.next()) {
        if (allowed && !allowed->contains(query.value(3).toString()))
            continue;
        rows.append({query.value(0).toInt(), query.value(1).toInt() == 1, query.value(2).toString(),
                     query.value(3).toInt()});
    }
    return rows;
}

// The rows of the entries whose uids the set holds as numbers, in the
// menu's order; none without such a uid.
QList<MenuRow> PlainFavouriteRows(const QSqlDatabase& connection, const QSet<QString>& uids)
{
    QStringList numbers;
    for (const QString& uid : uids) {
        if (!uid.isEmpty() && QString::number(uid.toLongLong()) == uid)
            numbers << uid;
    }
    QList<MenuRow> rows;
    if (numbers.isEmpty())
        return rows;
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    query.exec(QStringLiteral("SELECT pUid_0,leaf_0,name_0,uid_0 FROM c_menu_dh WHERE uid_0 IN (%1) "
                              "order by level_0,pUid_0,order_0,uid_0")
                   .arg(numbers.join(u',')));
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1).toInt() == 1, query.value(2).toString(),
                     query.value(3).toInt()});
    return rows;
}

// The pictures of the menu trees, made once.
struct MenuPictures
{
    QIcon leaf = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    QIcon folder = QApplication::style()->standardIcon(QStyle::SP_DirIcon);
};

// The rows into the tree, parents found in a hash; with the pictures and
// uids of the menu trees, or (for the memory reference, without pictures)
// the texts alone.
void PlainFill(QTreeWidget& tree, const QList<MenuRow>& rows, const MenuPictures* pictures)
{
    QHash<int, QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const MenuRow& row : rows) {
        QTreeWidgetItem* parent = items.value(row.parent);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        item->setText(0, row.name);
        if (pictures) {
            item->setData(0, kTreeItemDataRole, row.uid);
            item->setIcon(0, row.leaf ? pictures->leaf : pictures->folder);
        }
        items.insert(row.uid, item);
    }
}

QSqlDatabase PlainConnection(const DbTestDatabase& database)
{
    const DbDriverSettings settings = TranslateConnectText(database.ConnectText());
    QSqlDatabase connection = QSqlDatabase::addDatabase(settings.driverName, QStringLiteral("bench_plain_menu"));
    connection.setDatabaseName(settings.databaseName);
    connection.setConnectOptions(settings.options);
    return connection;
}

// A plain tree as the window shows it: no header.
void ShowPlainTree(QTreeWidget& tree)
{
    tree.setHeaderHidden(true);
    tree.show();
}

// The window's refresh and the plain refill, in rounds (PairedRounds.h).
void BM_MenuTree(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int entries = int(state.range(1));
    const int uid = int(state.range(2));
    const DbTestDatabase* database = MenuDatabaseOrSkip(state, kind, entries);
    if (!database)
        return;
    LogInAs(*database, kind, uid);
    {
        CQvimsDlg window;
        window.show();
        QSqlDatabase connection = PlainConnection(*database);
        const MenuPictures pictures;
        QTreeWidget tree;
        ShowPlainTree(tree);
        QTreeWidget favouriteTree;
        favouriteTree.setHeaderHidden(true);
        const auto plainRefresh = [&] {
            if (!connection.open())
                return;
            const QSet<QString> rights = PlainList(connection, AppText::SelectRights.arg(uid));
            const QSet<QString> favourites = PlainList(connection, AppText::SelectFavourites.arg(uid)) & rights;
            tree.clear();
            PlainFill(tree, PlainMenuRows(connection, uid == kAdministrator ? nullptr : &rights), &pictures);
            tree.scrollToItem(tree.topLevelItem(0));
            favouriteTree.clear();
            PlainFill(favouriteTree, PlainFavouriteRows(connection, favourites), &pictures);
            connection.close();
            favouriteTree.expandAll();
            favouriteTree.scrollToItem(favouriteTree.topLevelItem(0));
            QCoreApplication::processEvents();
        };
        plainRefresh();
        if (ItemCount(window.m_treeNav) != entries || ItemCount(&tree) != entries) {
            state.SkipWithError("a tree does not hold every entry");
        } else {
            RunPairedRounds(
                state,
                [&window] {
                    window.OnRefreshTrees();
                    QCoreApplication::processEvents();
                },
                plainRefresh);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_plain_menu"));
}

// The user with the right to every entry gets 20 favourites spread over
// the menu, and the last entry is the one added, for as long as the object
// lives; then none again, as the other benchmarks have it.
class Favourites
{
public:
    Favourites(const DbTestDatabase& database, int entries)
    {
        m_db.SetConnectString(database.ConnectText());
        QStringList uids;
        for (int uid = entries / 20; uid < entries; uid += entries / 20)
            uids << QString::number(uid);
        Set(uids.join(u','));
    }
    ~Favourites() { Set(QString()); }
    Favourites(const Favourites&) = delete;
    Favourites& operator=(const Favourites&) = delete;

private:
    void Set(const QString& list)
    {
        if (m_db.Connect())
            m_db.ExecuteCommand(AppText::UpdateFavourites, {list, kUserWithRights});
        m_db.Close();
    }

    CDbConnection m_db;
};

// The last entry added to the favourites of the user with every right,
// through the navigation tree's menu command (the list read and written,
// the favourites tree filled anew and opened), in rounds (PairedRounds.h)
// with the reference: the list read and written, the rights and favourites
// read, the favourites' rows read by their uids into a plain QTreeWidget,
// opened.
void BM_AddFavourite(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int entries = int(state.range(1));
    const DbTestDatabase* database = MenuDatabaseOrSkip(state, kind, entries);
    if (!database)
        return;
    const Favourites favourites(*database, entries);
    LogInAs(*database, kind, kUserWithRights);
    {
        CQvimsDlg window;
        window.show();
        window.m_treeNav->setCurrentItem(
            FindTreeItemByData(window.m_treeNav, window.m_treeNav->topLevelItem(0), entries));
        QSqlDatabase connection = PlainConnection(*database);
        const MenuPictures pictures;
        QTreeWidget tree;
        ShowPlainTree(tree);
        const QString added = QString::number(entries);
        const auto plainAdd = [&] {
            if (!connection.open())
                return;
            QSqlQuery list(connection);
            list.prepare(QStringLiteral("SELECT auth1_0 FROM c_user WHERE uid_0=?"));
            list.addBindValue(kUserWithRights);
            list.exec();
            QStringList uids = list.next() ? list.value(0).toString().split(u',', Qt::SkipEmptyParts) : QStringList();
            uids.removeAll(added);
            uids << added;
            QSqlQuery update(connection);
            update.prepare(AppText::UpdateFavourites);
            update.addBindValue(uids.join(u','));
            update.addBindValue(kUserWithRights);
            update.exec();
            // The favourites the rights allow: the rights' uids looked up
            // among the favourites.
            const QSet<QString> favouriteSet = PlainList(connection, AppText::SelectFavourites.arg(kUserWithRights));
            QSqlQuery rights(connection);
            rights.exec(AppText::SelectRights.arg(kUserWithRights));
            QSet<QString> shown;
            if (rights.next()) {
                for (const QString& uid : rights.value(0).toString().split(u',')) {
                    if (favouriteSet.contains(uid))
                        shown.insert(uid);
                }
            }
            tree.clear();
            PlainFill(tree, PlainFavouriteRows(connection, shown), &pictures);
            connection.close();
            tree.expandAll();
            QCoreApplication::processEvents();
        };
        const auto add = [&window] {
            window.OnAddFavourite();
            QCoreApplication::processEvents();
        };
        add();
        plainAdd();
        if (ItemCount(window.m_treeFav) != 20 || ItemCount(&tree) != 20)
            state.SkipWithError("a favourites tree does not hold the favourites");
        else
            RunPairedRounds(state, add, plainAdd);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_plain_menu"));
}

void FavouriteArguments(benchmark::internal::Benchmark* benchmark)
{
    MenuSizesAndKinds(benchmark, {0});
}

TextBytes TreeTextBytes(QTreeWidget* tree)
{
    TextBytes bytes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        bytes.Add((*it)->text(0));
    return bytes;
}

// What the administrator's navigation tree holds once refilled.
void BM_MenuTreeMemory(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const DbTestDatabase* database = MenuDatabaseOrSkip(state, 2, entries);
    if (!database)
        return;
    LogInAs(*database, 2, kAdministrator);
    CQvimsDlg window;
    for (auto _ : state) {
        window.m_treeNav->clear();
        const HeldMemory held;
        window.OnRefreshTrees();
        held.Report(state, TreeTextBytes(window.m_treeNav));
    }
}

// The reference: a plain QTreeWidget of the same shape with the same texts.
void BM_PlainTreeMemory(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const DbTestDatabase* database = MenuDatabaseOrSkip(state, 2, entries);
    if (!database)
        return;
    {
        QSqlDatabase connection = PlainConnection(*database);
        connection.open();
        const QList<MenuRow> rows = PlainMenuRows(connection, nullptr);
        connection.close();
        for (auto _ : state) {
            // The empty tree is not counted, as the window's is not.
            QTreeWidget tree;
            const HeldMemory held;
            PlainFill(tree, rows, nullptr);
            held.Report(state, TreeTextBytes(&tree));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_plain_menu"));
}

void MenuTreeArguments(benchmark::internal::Benchmark* benchmark)
{
    MenuSizesAndKinds(benchmark, {kAdministrator, kUserWithRights});
}

} // namespace

BENCHMARK(BM_MenuTree)->Apply(MenuTreeArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddFavourite)->Apply(FavouriteArguments)->Unit(benchmark::kMillisecond);
// One at a time (--benchmark_filter=Memory), in a process of their own.
BENCHMARK(BM_MenuTreeMemory)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTreeMemory)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
