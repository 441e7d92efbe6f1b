// The main window on the demo data: trees by rights, favourites, opening a
// form from the tree, closing; and the whole road from the login dialog.
#include "AboutDlg.h"
#include "AppTexts.h"
#include "D_T1.h"
#include "Dialog_Login.h"
#include "MainApp.h"
#include "QvimsDlg.h"
#include "ShellFixture.h"
#include "ShellPictures.h"
#include "StoredFormOpener.h"
#include "db/DbConnection.h"
#include "state/AppState.h"
#include "files/IniFile.h"
#include "files/ModuleVersion.h"
#include "text/TreeItems.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSet>
#include "widgets/ButtonST.h"
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// "name(child,child)" for every item, in tree order.
QString Outline(QTreeWidgetItem* item)
{
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << Outline(item->child(i));
    return item->text(0) + (children.isEmpty() ? QString() : u'(' + children.join(u',') + u')');
}

QString Outline(QTreeWidget* tree)
{
    QStringList items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        items << Outline(tree->topLevelItem(i));
    return items.join(u' ');
}

QList<D_T1*> OpenForms()
{
    QList<D_T1*> forms;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<D_T1*>(widget); form && form->isVisible())
            forms << form;
    }
    return forms;
}

void DoubleClick(QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->scrollToItem(item);
    const QPoint point = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, point);
}

class MainWindow : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_shell.Problem().isEmpty()) << m_shell.Problem().toStdString();
        CMainApp::SetUpForms();
    }
    void TearDown() override
    {
        SetStoredFormSetUp({});
        for (D_T1* form : OpenForms())
            delete form;
    }

    // Logs in as a demo user through the login dialog.
    void LogIn(const QString& id)
    {
        Dialog_Login login;
        login.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return login.UserListLoaded(); }, 5000));
        login.m_comboLoginId->setEditText(id);
        QTest::keyClicks(login.m_editPassword, QStringLiteral("1"));
        QTest::keyClick(login.m_editPassword, Qt::Key_Return);
        ASSERT_EQ(login.result(), QDialog::Accepted);
    }

    ShellFixture m_shell{GetParam()};
};

TEST_P(MainWindow, AdministratorOpensAFormFromTheTreeClosesItAndLogsOut)
{
    LogIn(QStringLiteral("admin"));
    CQvimsDlg window;
    window.show();
    // Every entry, in the menu's order (the demos of later groups follow).
    EXPECT_TRUE(Outline(window.m_treeNav)
                    .startsWith(QStringLiteral("系统管理(用户列表,登录日志) 业务示例(客户资料,订单录入,客户资料(只读),事件示例) ")))
        << Outline(window.m_treeNav).toStdString();
    // Favourites hold leaves only: their folders are not in the list.
    EXPECT_EQ(Outline(window.m_treeFav), QStringLiteral("用户列表 客户资料"));
    EXPECT_TRUE(window.findChild<CButtonST*>(QString::number(CQvimsDlg::IdAbout)));

    // A folder opens nothing; a leaf opens its form with the entry's values.
    DoubleClick(window.m_treeNav, window.m_treeNav->topLevelItem(1));
    EXPECT_TRUE(OpenForms().isEmpty());
    QTreeWidgetItem* customers = FindTreeItemByData(window.m_treeNav, window.m_treeNav->topLevelItem(0), 21);
    ASSERT_TRUE(customers);
    DoubleClick(window.m_treeNav, customers);
    ASSERT_EQ(OpenForms().size(), 1);
    D_T1* form = OpenForms().first();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("客户资料"));
    EXPECT_EQ(form->m_strMenuUid, QStringLiteral("21"));
    EXPECT_EQ(form->m_strMenuName, QStringLiteral("客户资料"));
    EXPECT_EQ(form->m_strType, QStringLiteral("customer"));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(form->GetDlgItem(2 + D_T1::ControlIdBase)));

    // The read-only entry redirects to the same form with its lists.
    window.m_treeNav->setCurrentItem(FindTreeItemByData(window.m_treeNav, window.m_treeNav->topLevelItem(0), 23));
    window.OnNavMenuOpen();
    ASSERT_EQ(OpenForms().size(), 2);
    D_T1* readOnly = OpenForms().first() == form ? OpenForms().last() : OpenForms().first();
    EXPECT_EQ(readOnly->m_strMenuUid, QStringLiteral("21"));
    EXPECT_EQ(readOnly->m_strMenuName, QStringLiteral("客户资料(只读)"));
    EXPECT_EQ(readOnly->m_strDisabledIds, QStringLiteral("7;8"));
    EXPECT_EQ(readOnly->m_strHiddenIds, QStringLiteral("9;10"));
    EXPECT_EQ(readOnly->m_strType, QStringLiteral("customer_view"));
    EXPECT_TRUE(readOnly->GetDlgItem(2 + D_T1::ControlIdBase));
    // Its opening lists: the buttons disabled, the remark and its label hidden.
    EXPECT_FALSE(readOnly->GetDlgItem(7 + D_T1::ControlIdBase)->isEnabled());
    EXPECT_FALSE(readOnly->GetDlgItem(8 + D_T1::ControlIdBase)->isEnabled());
    EXPECT_FALSE(readOnly->GetDlgItem(9 + D_T1::ControlIdBase)->isVisible());
    EXPECT_FALSE(readOnly->GetDlgItem(10 + D_T1::ControlIdBase)->isVisible());
    EXPECT_TRUE(form->GetDlgItem(7 + D_T1::ControlIdBase)->isEnabled());
    EXPECT_EQ(m_shell.Count(QStringLiteral("SELECT count(1) FROM log_dh_open")), 2);

    form->close();
    readOnly->close();
    QTest::qWait(50);
    EXPECT_TRUE(OpenForms().isEmpty());

    // Escape leaves the window; the close box asks, and No keeps it.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    m_shell.m_answer = false;
    window.close();
    EXPECT_TRUE(window.isVisible());
    m_shell.m_answer = true;
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(m_shell.m_questions,
              QStringList(2, AppText::CloseCaption + QStringLiteral("系统管理员|") + AppText::CloseQuestion));
}

// The demo database holds the running version already: nothing to publish.
TEST_P(MainWindow, AdministratorPublishesOnlyANewerProgram)
{
    LogIn(QStringLiteral("admin"));
    CQvimsDlg window;
    CButtonST* publish = window.findChild<CButtonST*>(QString::number(CQvimsDlg::IdPublish));
    ASSERT_TRUE(publish);
    QTest::mouseClick(publish, Qt::LeftButton);
    EXPECT_EQ(m_shell.m_messages, QStringList(QStringLiteral("无新版本")));
    EXPECT_TRUE(m_shell.m_questions.isEmpty());
}

TEST_P(MainWindow, OrdinaryUserSeesItsRightsAndItsFavourites)
{
    LogIn(QStringLiteral("zhang"));
    CQvimsDlg window;
    EXPECT_EQ(Outline(window.m_treeNav), QStringLiteral("业务示例(客户资料,订单录入)"));
    EXPECT_EQ(Outline(window.m_treeFav), QStringLiteral("客户资料"));
    EXPECT_FALSE(window.findChild<CButtonST*>(QString::number(CQvimsDlg::IdAbout)));
    EXPECT_FALSE(window.findChild<CButtonST*>(QString::number(CQvimsDlg::IdPublish)));

    // Adding moves an entry to the end; a list of one entry is kept.
    const QString favourites = QStringLiteral("SELECT auth1_0 FROM c_user WHERE uid_0=2");
    window.m_treeNav->setCurrentItem(FindTreeItemByData(window.m_treeNav, window.m_treeNav->topLevelItem(0), 22));
    window.OnAddFavourite();
    EXPECT_EQ(m_shell.Value(favourites), QStringLiteral("21,22"));
    window.m_treeNav->setCurrentItem(FindTreeItemByData(window.m_treeNav, window.m_treeNav->topLevelItem(0), 21));
    window.OnAddFavourite();
    EXPECT_EQ(m_shell.Value(favourites), QStringLiteral("22,21"));
    EXPECT_EQ(Outline(window.m_treeFav), QStringLiteral("客户资料 订单录入"));

    for (const char* expected : {"21", ""}) {
        window.m_treeFav->setCurrentItem(FindTreeItemByData(window.m_treeFav, window.m_treeFav->topLevelItem(0), 22));
        if (!window.m_treeFav->currentItem())
            window.m_treeFav->setCurrentItem(FindTreeItemByData(window.m_treeFav, window.m_treeFav->topLevelItem(0), 21));
        window.OnRemoveFavourite();
        EXPECT_EQ(m_shell.Value(favourites), QString::fromUtf8(expected));
    }
    EXPECT_EQ(window.m_treeFav->topLevelItemCount(), 0);

    // A favourite outside the rights is not shown; the shown tree is remembered.
    window.m_treeNav->setCurrentItem(FindTreeItemByData(window.m_treeNav, window.m_treeNav->topLevelItem(0), 21));
    window.OnAddFavourite();
    CDbConnection db;
    db.SetConnectString(m_shell.ConnectText());
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(db.ExecuteCommand(QStringLiteral("UPDATE c_user SET auth1_0='11,21' WHERE uid_0=2")));
    db.Close();
    window.OnShowFavourites();
    window.OnRefreshTrees();
    EXPECT_EQ(Outline(window.m_treeFav), QStringLiteral("客户资料"));
    EXPECT_EQ(ReadIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"), QStringLiteral("DHBTN")),
              QStringLiteral("2"));
    CQvimsDlg again;
    EXPECT_TRUE(again.m_btnShowFav->isChecked());
    EXPECT_FALSE(again.m_btnShowNav->isChecked());
}

// An entry is shown when its uid is one of the list's pieces exactly.
TEST_P(MainWindow, RightsAndFavouritesShowTheEntriesTheirListsName)
{
    struct Case
    {
        const char* rights;
        const char* favourites;
        const char* navigation;
        const char* shown;
    };
    const Case cases[] = {
        {"2,21,22", "21", "业务示例(客户资料,订单录入)", "客户资料"},
        // Pieces with blanks or leading zeros name nothing; an entry whose
        // folder is not allowed stands at the top.
        {" 2,21 ,022,x,,22", "22", "订单录入", "订单录入"},
        {"22,2,22,2", "22,22", "业务示例(订单录入)", "订单录入"},
        {"2,\"21\",2\\1,[21],{22}", "2", "业务示例", "业务示例"},
        {"2,21,22", "21\",22,'21", "业务示例(客户资料,订单录入)", "订单录入"},
        {"2,22\t,\n21,21,\x01", "21", "业务示例(客户资料)", "客户资料"},
        {"", "21", "", ""},
    };
    CDbConnection db;
    db.SetConnectString(m_shell.ConnectText());
    LogIn(QStringLiteral("zhang"));
    CQvimsDlg window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        ASSERT_TRUE(db.Connect());
        ASSERT_TRUE(db.ExecuteCommand(QStringLiteral("UPDATE c_user SET auth_0=?, auth1_0=? WHERE uid_0=2"),
                                      {QString::fromUtf8(c.rights), QString::fromUtf8(c.favourites)}));
        db.Close();
        window.OnRefreshTrees();
        EXPECT_EQ(Outline(window.m_treeNav), QString::fromUtf8(c.navigation));
        EXPECT_EQ(Outline(window.m_treeFav), QString::fromUtf8(c.shown));
    }
}

// The depth of an item, 1 at the top level.
int LevelOf(const QTreeWidgetItem* item)
{
    int level = 1;
    for (; item->parent(); item = item->parent())
        ++level;
    return level;
}

// A menu of 100,000 entries each in the one before (and in the user's
// rights and favourites): both trees hold its first levels, as many as a
// tree may have, and say that the rest is not shown; the favourites tree is
// opened all the way down. Nothing walks the menu with a recursion per level.
TEST_P(MainWindow, MenusNestedDeeperThanATreeMayBeShowTheirFirstLevels)
{
    constexpr int Levels = 100'000;
    constexpr int First = 1000; // the uid of the outermost entry
    CDbConnection db;
    db.SetConnectString(m_shell.ConnectText());
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(db.ExecuteCommand(
        QStringLiteral("INSERT INTO c_menu_dh (uid_0, level_0, leaf_0, order_0, pUid_0, name_0) "
                       "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "SELECT %2 + i, i, 0, 1, CASE WHEN i = 0 THEN 0 ELSE %2 + i - 1 END, 'L' || i FROM n")
            .arg(Levels - 1)
            .arg(First)))
        << db.m_strErrorInfo.toStdString();
    QStringList chain;
    for (int i = 0; i < Levels; ++i)
        chain << QString::number(First + i);
    ASSERT_TRUE(db.ExecuteCommand(QStringLiteral("UPDATE c_user SET auth_0=?, auth1_0=? WHERE uid_0=2"),
                                  {chain.join(u','), chain.join(u',')}));
    db.Close();
    LogIn(QStringLiteral("zhang"));
    CQvimsDlg window;
    window.show();
    const QString message = AppText::MenuTooDeep.arg(kMaxTreeLevels).arg(Levels - kMaxTreeLevels);
    EXPECT_EQ(m_shell.m_messages, QStringList({message, message}));
    for (QTreeWidget* tree : {window.m_treeNav, window.m_treeFav}) {
        QTreeWidgetItem* deepest = FindTreeItemByData(tree, tree->topLevelItem(0), First + kMaxTreeLevels - 1);
        ASSERT_NE(deepest, nullptr);
        EXPECT_EQ(LevelOf(deepest), kMaxTreeLevels);
        EXPECT_EQ(deepest->childCount(), 0);
        EXPECT_EQ(FindTreeItemByData(tree, tree->topLevelItem(0), First + kMaxTreeLevels), nullptr);
    }
    EXPECT_TRUE(FindTreeItemByData(window.m_treeFav, window.m_treeFav->topLevelItem(0), First + kMaxTreeLevels - 2)
                    ->isExpanded());
    window.OnRefreshTrees();
    EXPECT_EQ(m_shell.m_messages.size(), 4);
}

// The administrator's whole menu: one leaf picture and one folder picture,
// each shared by all the items of its kind.
TEST_P(MainWindow, MenuItemsShareTheirPictures)
{
    LogIn(QStringLiteral("admin"));
    CQvimsDlg window;
    QSet<qint64> leaves;
    QSet<qint64> folders;
    for (QTreeWidgetItemIterator it(window.m_treeNav); *it; ++it) {
        const QIcon icon = (*it)->icon(0);
        ASSERT_FALSE(icon.isNull()) << (*it)->text(0).toStdString();
        ((*it)->childCount() > 0 ? folders : leaves).insert(icon.cacheKey());
    }
    EXPECT_EQ(leaves.size(), 1);
    EXPECT_EQ(folders.size(), 1);
    EXPECT_NE(leaves, folders);
}

// The menu trees the plain way: the lists searched as texts by the
// database, and each entry put under the first row of its parent's uid
// wherever that row stands, a ring of entries naming each other hung from
// the top at its least uid.
QString TextSearchingSql(int kind, bool navigation)
{
    const QString select = QStringLiteral("SELECT pUid_0,leaf_0,name_0,uid_0 FROM c_menu_dh where ");
    const QString order = QStringLiteral(" order by level_0,pUid_0,order_0,uid_0");
    const QString in = kind == 2 ? QStringLiteral("instr(?,','||CAST(uid_0 AS TEXT)||',')>0")
                                 : QStringLiteral("strpos(CAST(? AS text),','||uid_0||',')>0");
    return select + in + (navigation ? QString() : QStringLiteral(" AND ") + in) + order;
}

void DescribedMenuFill(CDbConnection& db, QTreeWidget* tree, const QString& sql, const QVariantList& bound)
{
    QStringList values;
    if (db.QueryAllToList(sql, values, bound) <= 0)
        return;
    struct Entry
    {
        int parent;
        QString leaf;
        QString name;
        int uid;
    };
    QList<Entry> rows;
    for (qsizetype i = 0; i + 3 < values.size(); i += 4)
        rows.append({values[i].toInt(), values[i + 1], values[i + 2], values[i + 3].toInt()});
    const auto parentRow = [&rows](qsizetype row) -> qsizetype {
        for (qsizetype other = 0; rows[row].parent != 0 && other < rows.size(); ++other) {
            if (rows[other].uid == rows[row].parent)
                return other == row ? -1 : other;
        }
        return -1;
    };
    // Going up from an entry of a ring comes back to it.
    const auto headsRing = [&](qsizetype row) {
        int least = rows[row].uid;
        qsizetype up = parentRow(row);
        for (qsizetype step = 0; up != -1 && up != row && step < rows.size(); ++step) {
            least = std::min(least, rows[up].uid);
            up = parentRow(up);
        }
        return up == row && least == rows[row].uid;
    };
    QList<QTreeWidgetItem*> items;
    for (const Entry& entry : rows) {
        auto* item = new QTreeWidgetItem(QStringList{entry.name});
        item->setData(0, kTreeItemDataRole, entry.uid);
        item->setIcon(0, entry.leaf == QStringLiteral("1") ? ShellPictures::LeafIcon() : ShellPictures::FolderIcon());
        items.append(item);
    }
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const qsizetype parent = headsRing(row) ? -1 : parentRow(row);
        if (parent == -1)
            tree->addTopLevelItem(items[row]);
        else
            items[parent]->addChild(items[row]);
    }
}

// Every item in tree order: depth, text, uid and which picture it shows.
QStringList MenuContent(QTreeWidget* tree)
{
    const QImage leaf = ShellPictures::LeafIcon().pixmap(16).toImage();
    const QImage folder = ShellPictures::FolderIcon().pixmap(16).toImage();
    QStringList lines;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        const QImage picture = (*it)->icon(0).pixmap(16).toImage();
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(depth)
                     .arg((*it)->text(0), (*it)->data(0, kTreeItemDataRole).toString(),
                          picture == leaf ? QStringLiteral("leaf")
                                          : (picture == folder ? QStringLiteral("folder") : QStringLiteral("?")));
    }
    return lines;
}

// A list of some of the uids, with pieces that name nothing among them.
QString RandomList(QRandomGenerator& random, const QList<qint64>& uids)
{
    const QStringList noise = {QString(), QStringLiteral(" 5"), QStringLiteral("07"), QStringLiteral("x"),
                               QStringLiteral("9 "), QStringLiteral("-1")};
    QStringList pieces;
    for (const qint64 uid : uids) {
        if (random.bounded(3) != 0)
            pieces << QString::number(uid);
        if (random.bounded(8) == 0)
            pieces << noise[random.bounded(noise.size())];
    }
    return pieces.join(u',');
}

// Menus of random shape: parents missing, parents that come after their
// children in the menu's order, entries naming each other, leaves holding
// entries, folders without any; the trees of the administrator and of a
// user show the entries the text search finds, in the tree their rows
// describe.
TEST_P(MainWindow, MenuTreesShowTheTreeTheirRowsDescribe)
{
    CDbConnection db;
    db.SetConnectString(m_shell.ConnectText());
    const QString setLists = QStringLiteral("UPDATE c_user SET auth_0=?, auth1_0=? WHERE uid_0=?");
    for (const char* user : {"admin", "zhang"}) {
        SCOPED_TRACE(user);
        LogIn(QString::fromLatin1(user));
        CQvimsDlg window;
        for (quint32 seed = 1; seed <= 6; ++seed) {
            QRandomGenerator random(seed);
            QList<qint64> uids;
            QStringList entries;
            const auto addEntry = [&](qint64 uid, int level, int leaf, int order, qint64 parent) {
                uids << uid;
                entries << QStringLiteral("(%1,%2,%3,%4,%5,'项%1')")
                               .arg(uid)
                               .arg(level)
                               .arg(leaf)
                               .arg(order)
                               .arg(parent);
            };
            for (int uid = 1; uid <= 90; ++uid) {
                if (random.bounded(4) == 0)
                    continue; // uids with gaps between them
                addEntry(uid, random.bounded(4), random.bounded(3), random.bounded(5),
                         random.bounded(6) == 0 ? 0 : random.bounded(100));
            }
            if (GetParam() == 2) {
                // Numbers too large for the tree's uids read as none, not cut
                // to a smaller uid.
                constexpr qint64 beyond = qint64(1) << 32;
                addEntry(91, 3, 1, 0, beyond + uids.first());
                addEntry(beyond + uids.first(), 1, 1, 0, uids.first());
            }
            ASSERT_TRUE(db.Connect());
            ASSERT_TRUE(db.ExecuteCommand(QStringLiteral("DELETE FROM c_menu_dh")));
            ASSERT_TRUE(db.ExecuteCommand(
                QStringLiteral("INSERT INTO c_menu_dh (uid_0, level_0, leaf_0, order_0, pUid_0, name_0) VALUES ")
                + entries.join(u',')));
            const QString rights = RandomList(random, uids);
            const QString favourites = RandomList(random, uids);
            const int userUid = theApp().m_strUserUid.toInt();
            ASSERT_TRUE(db.ExecuteCommand(setLists, {rights, favourites, userUid}));

            const bool administrator = userUid == 1;
            QTreeWidget navigation;
            QTreeWidget favourite;
            const QString wrappedRights = u',' + rights + u',';
            DescribedMenuFill(db, &navigation,
                              administrator ? AppText::WholeTree : TextSearchingSql(GetParam(), true),
                              administrator ? QVariantList() : QVariantList{wrappedRights});
            DescribedMenuFill(db, &favourite, TextSearchingSql(GetParam(), false),
                              {wrappedRights, u',' + favourites + u','});
            db.Close();

            window.OnRefreshTrees();
            SCOPED_TRACE(
                QStringLiteral("seed %1, rights %2, favourites %3").arg(seed).arg(rights, favourites).toStdString());
            ASSERT_FALSE(MenuContent(&navigation).isEmpty());
            EXPECT_EQ(MenuContent(window.m_treeNav), MenuContent(&navigation));
            EXPECT_EQ(MenuContent(window.m_treeFav), MenuContent(&favourite));
        }
    }
}

// Rows whose stored levels put a child before its parent, and a row of the
// top level between the parent's children: both children go under it, in
// the navigation tree and in the favourites.
TEST_P(MainWindow, EntriesGoUnderTheirParentWhereverItsRowStands)
{
    CDbConnection db;
    db.SetConnectString(m_shell.ConnectText());
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(db.ExecuteCommand(QStringLiteral("DELETE FROM c_menu_dh")));
    // In the menu's order: (parent 5, uid 10), (parent 0, uid 5), (parent 5, uid 11).
    ASSERT_TRUE(db.ExecuteCommand(
        QStringLiteral("INSERT INTO c_menu_dh (uid_0, level_0, leaf_0, order_0, pUid_0, name_0) VALUES "
                       "(10, 1, 1, 0, 5, '甲'), (5, 2, 0, 0, 0, '总'), (11, 2, 1, 0, 5, '乙')")));
    ASSERT_TRUE(db.ExecuteCommand(
        QStringLiteral("UPDATE c_user SET auth_0='5,10,11', auth1_0='5,10,11' WHERE uid_0 IN (1, 2)")));
    db.Close();
    for (const char* user : {"admin", "zhang"}) {
        SCOPED_TRACE(user);
        LogIn(QString::fromLatin1(user));
        CQvimsDlg window;
        EXPECT_EQ(Outline(window.m_treeNav), QStringLiteral("总(甲,乙)"));
        EXPECT_EQ(Outline(window.m_treeFav), QStringLiteral("总(甲,乙)"));
    }
}

TEST_P(MainWindow, UserWithoutRightsGetsEmptyTrees)
{
    CDbConnection db;
    db.SetConnectString(m_shell.ConnectText());
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(db.ExecuteCommand(QStringLiteral("UPDATE c_user SET auth_0='' WHERE uid_0=2")));
    db.Close();
    LogIn(QStringLiteral("zhang"));
    CQvimsDlg window;
    EXPECT_EQ(window.m_treeNav->topLevelItemCount(), 0);
    EXPECT_EQ(window.m_treeFav->topLevelItemCount(), 0);
}

TEST_P(MainWindow, AboutBoxShowsVersionsAndTheApplicationName)
{
    const QString version = QStringLiteral("Tembra管理软件 版本  ") + GetFileVersionText(QString()) + QStringLiteral(" - ");
    {
        CAboutDlg about; // before the worker has read the menu data's version
        EXPECT_EQ(about.m_labelVersion->text(), version);
        EXPECT_EQ(about.m_editAppName->text(), QStringLiteral("Tembra 演示系统"));
    }
    theApp().m_strMenuVersion = QStringLiteral("1.0.0.0");
    CDbConnection db;
    db.SetConnectString(m_shell.ConnectText());
    ASSERT_TRUE(db.Connect());
    ASSERT_TRUE(db.ExecuteCommand(QStringLiteral("DELETE FROM c_app")));
    db.Close();
    CAboutDlg about;
    EXPECT_EQ(about.m_labelVersion->text(), version + QStringLiteral("1.0.0.0"));
    EXPECT_EQ(about.m_editAppName->text(), AppText::DownloadHint);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MainWindow, ::testing::Values(2, 3), [](const auto& info) {
    return info.param == 2 ? std::string("Sqlite") : std::string("PostgreSql");
});

} // namespace
