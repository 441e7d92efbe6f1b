// select_info_tree refilling the tree of a real form with a menu of three
// levels of 1,000, 10,000 and 100,000 entries, and with the same entries as
// one flat list, each without ticks and with the entries of odd uid ticked
// by check_sql, beside a plain QTreeWidget filled
// from the same queries through QSqlQuery, parents found in a hash, the tick
// list split into a set, every item expanded. SQLite (kind 2) and the
// PostgreSQL test server (kind 3, skipped without TEMBRA_TEST_PG_HOST).
#include "D_T1.h"
#include "MenuBenchDatabase.h"
#include "QvControls.h"

#include "db/DbConnectText.h"
#include "text/TreeItems.h"
#include "xml/XmlDocument.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

namespace
{
constexpr int kTreeId = 7;
// The menu in its three levels, or as one flat list of every entry.
const QString kThreeLevels =
    QStringLiteral("SELECT pUid_0,name_0,uid_0 FROM c_menu_dh ORDER BY level_0,pUid_0,order_0,uid_0");
const QString kFlat = QStringLiteral("SELECT 0,name_0,uid_0 FROM c_menu_dh ORDER BY uid_0");
// The uids of odd number.
const QString kCheckSql = QStringLiteral("SELECT auth_0 FROM c_user WHERE uid_0=3");

const char* const kForm = "<html id='0'><head title='t' pos='0,0,640,480'/><body><dialog>"
                          "<tree id='7' pos='0,0,600,460'/></dialog></body></html>";

// The third argument: bit 0 ticks, bit 1 the flat list.
struct TreeShape
{
    explicit TreeShape(const benchmark::State& state)
        : ticks((state.range(2) & 1) != 0), select((state.range(2) & 2) != 0 ? kFlat : kThreeLevels)
    {
    }
    bool ticks;
    QString select;
};

QString Action(const TreeShape& shape)
{
    return QStringLiteral("<select_info_tree><para_info_where tree_id='%1' select='%2'%3/></select_info_tree>")
        .arg(kTreeId)
        .arg(shape.select, shape.ticks ? QStringLiteral(" check_sql='%1'").arg(kCheckSql) : QString());
}

// Items in the tree and ticked items.
std::pair<int, int> CountItems(QTreeWidget* tree)
{
    int items = 0;
    int ticked = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        ++items;
        ticked += (*it)->checkState(0) == Qt::Checked ? 1 : 0;
    }
    return {items, ticked};
}

void CheckFill(benchmark::State& state, QTreeWidget* tree, int entries, bool ticks)
{
    if (CountItems(tree) != std::pair<int, int>(entries, ticks ? (entries + 1) / 2 : 0))
        state.SkipWithError("the tree does not hold every entry with its tick");
    state.SetItemsProcessed(state.iterations() * entries);
}

void BM_SelectInfoTree(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int entries = int(state.range(1));
    const TreeShape shape(state);
    const DbTestDatabase* database = MenuDatabaseOrSkip(state, kind, entries);
    if (!database)
        return;
    D_T1 form;
    form.SetBuilder(std::make_unique<QvControls>());
    if (!form.LoadDescription(QString::fromUtf8(kForm)) || !form.Create()) {
        state.SkipWithError("form not built");
        return;
    }
    form.show();
    CXmlDocument document;
    document.LoadXml(Action(shape));
    const CXmlNode action = *document.GetRoot();
    CFormActions& actions = form.m_actions;
    actions.m_db.SetConnectString(database->ConnectText());
    actions.m_db.Connect();
    auto* tree = qobject_cast<QTreeWidget*>(form.GetDlgItem(kTreeId + D_T1::ControlIdBase));
    for (auto _ : state) {
        if (!actions.SelectInfoTree(action, form)) {
            state.SkipWithError("select_info_tree failed");
            break;
        }
        QCoreApplication::processEvents();
    }
    actions.m_db.Close();
    CheckFill(state, tree, entries, shape.ticks);
}

void PlainFill(QTreeWidget& tree, const QSqlDatabase& connection, const TreeShape& shape)
{
    QSet<QString> ticked;
    if (shape.ticks) {
        QSqlQuery query(connection);
        query.exec(kCheckSql);
        if (query.next()) {
            const QStringList uids = query.value(0).toString().split(u',');
            ticked = QSet<QString>(uids.begin(), uids.end());
        }
    }
    QHash<int, QTreeWidgetItem*> items;
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    query.exec(shape.select);
    while (query.next()) {
        QTreeWidgetItem* parent = items.value(query.value(0).toInt());
        const QString uid = query.value(2).toString();
        auto* item = new QTreeWidgetItem(QStringList{query.value(1).toString()});
        item->setData(0, kTreeItemDataRole, uid.toInt());
        if (parent)
            parent->addChild(item);
        else
            tree.addTopLevelItem(item);
        if (shape.ticks)
            item->setCheckState(0, ticked.contains(uid) ? Qt::Checked : Qt::Unchecked);
        items.insert(uid.toInt(), item);
    }
}

void BM_PlainTreeFill(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const int entries = int(state.range(1));
    const TreeShape shape(state);
    const DbTestDatabase* database = MenuDatabaseOrSkip(state, kind, entries);
    if (!database)
        return;
    const QString name = QStringLiteral("bench_plain_tree");
    {
        const DbDriverSettings settings = TranslateConnectText(database->ConnectText());
        QSqlDatabase connection = QSqlDatabase::addDatabase(settings.driverName, name);
        connection.setDatabaseName(settings.databaseName);
        connection.setConnectOptions(settings.options);
        connection.open();
        QTreeWidget tree;
        tree.setHeaderHidden(true);
        tree.resize(600, 460);
        tree.show();
        for (auto _ : state) {
            tree.clear();
            PlainFill(tree, connection, shape);
            tree.expandAll();
            tree.scrollToTop();
            QCoreApplication::processEvents();
        }
        connection.close();
        CheckFill(state, &tree, entries, shape.ticks);
    }
    QSqlDatabase::removeDatabase(name);
}

// Three levels and flat, each without and with ticks.
void TreeArguments(benchmark::internal::Benchmark* benchmark)
{
    MenuSizesAndKinds(benchmark, {0, 1, 2, 3});
}

} // namespace

BENCHMARK(BM_SelectInfoTree)->Apply(TreeArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTreeFill)->Apply(TreeArguments)->Unit(benchmark::kMillisecond);
