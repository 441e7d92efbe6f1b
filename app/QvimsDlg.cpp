/*
 * Builds and runs the main window. The constructor sets up the database connection, the two trees,
 * the details button and the status bar, and then calls OnInitDialog. OnInitDialog places the
 * window, adds the header buttons and lays out the widgets; InitLayout loads both trees through
 * LoadTrees before sizing them. It then builds the two context menus and restores the tree shown
 * last. FillMenuTree picks the SQL by user and database type, keeps only the rows whose uid is
 * allowed, and hands the items to CTreeFromRows. ChangeFavourites rewrites the user's stored
 * favourites list and refills the favourites tree.
 */
#include "QvimsDlg.h"

#include "AboutDlg.h"
#include "AppTexts.h"
#include "Dialog_Change_Pass.h"
#include "FavouriteList.h"
#include "ShellButtons.h"
#include "ShellHelpers.h"
#include "ShellPictures.h"
#include "ShellUpdateSeams.h"
#include "StoredFormOpener.h"
#include "VersionPublisher.h"
#include "db/DbConnection.h"
#include "db/DbValueText.h"
#include "state/AppState.h"
#include "files/IniFile.h"
#include "state/MessageSink.h"
#include "files/ModuleFolder.h"
#include "text/TextScramble.h"
#include "text/TreeFromRows.h"
#include "text/TreeItems.h"
#include "files/ModuleVersion.h"
#include "shell/ShellOpen.h"
#include "widgets/ButtonST.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTreeWidget>
#include <QWindow>

#include <optional>

namespace {

// The header fills y 0–50 and the switch band fills 50–76, so the trees start at 80. Each tree's
// height is the window height less 80, the details button (30) and the status bar (20): a 600 high
// window gives 470.
constexpr int kTreeTop = 80;
constexpr int kWindowWidth = 305;
constexpr int kBottomButton = 30;
constexpr int kStatusBar = 20;
// Painted behind the two switch buttons, at y 50 with a height of 26. kHeader is both ends of the
// header gradient, so the header comes out one solid colour.
const QColor kBand(255, 236, 214);
const QColor kHeader(240, 240, 240);

bool IsAdministrator()
{
    // A plain text comparison: the uid must read exactly as AppText::AdministratorUid.
    return theApp().m_strUserUid == AppText::AdministratorUid;
}

// The user uid goes into SQL text unquoted: only its number does.
QString UserUidNumber()
{
    // Text that is not a number gives "0", and "007" gives "7". Only digits and a sign can reach
    // the SQL.
    return QString::number(theApp().m_strUserUid.toLongLong());
}

// A number column read as its text reads: the integers a database gives
// come without making their text first.
int NumberOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    if (value.typeId() == QMetaType::LongLong) {
        const qlonglong number = value.toLongLong();
        // An integer outside int's range, such as 3000000000, gives 0 rather than a truncated
        // value. Text that does not convert also gives 0.
        return number == int(number) ? int(number) : 0;
    }
    return DbValueToText(value).toInt();
}

// The rows of the entries whose uids are in the set, in the menu's order;
// empty when none is a uid. A piece of a list names the entry whose uid
// reads as it does, so only pieces written as the number they are go in.
QString FavouriteRowsSql(const QSet<QString>& uids)
{
    QStringList numbers;
    for (const QString& uid : uids) {
        bool isNumber = false;
        const qlonglong number = uid.toLongLong(&isNumber);
        // The piece "007" parses to 7, but "7" differs from "007", so it is dropped; "+5" is
        // dropped the same way. An empty piece from an empty list fails to parse and is dropped.
        if (isNumber && QString::number(number) == uid)
            numbers.append(uid);
    }
    // The numbers are joined in the set's order, which is unspecified: {"12","7"} may give "12,7"
    // or "7,12".
    return numbers.isEmpty() ? QString() : AppText::FavouriteRows.arg(numbers.join(u','));
}

// The menu trees' rows are a tenth taller than the style makes them.
class TallerRows : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A row 20 pixels high becomes 22.
        size.setHeight(int(size.height() * 1.1));
        return size;
    }
};

} // namespace

// m_db is configured before OnInitDialog, because InitLayout loads the trees through it. The
// trees, the button and the status bar must exist before InitLayout sets their geometry.
CQvimsDlg::CQvimsDlg(QWidget* parent)
    : QDialog(parent), m_db(std::make_unique<CDbConnection>()), m_leafIcon(ShellPictures::LeafIcon()),
      m_folderIcon(ShellPictures::FolderIcon())
{
    m_db->Configure();
    setWindowTitle(AppText::MainTitle);
    setWindowIcon(ShellPictures::AppIcon());
    m_treeNav = CreateTree(IdNavTree);
    m_treeFav = CreateTree(IdFavTree);
    m_btnDetails = CreateShellButton(this, IdDetails, QRect(), AppText::CompanyButton, QIcon(), AppText::DetailsTip);
    connect(m_btnDetails, &CButtonST::clicked, this, &CQvimsDlg::OnAbout);
    m_statusBar = new QStatusBar(this);
    // The object name is the id as text. SetupResizer finds widgets by that name.
    m_statusBar->setObjectName(QString::number(IdStatusBar));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->setStyleSheet(QStringLiteral("QStatusBar { border-top: 1px solid palette(mid); background: palette(window); }"));
    OnInitDialog();
}

CQvimsDlg::~CQvimsDlg() = default;

QTreeWidget* CQvimsDlg::CreateTree(int id)
{
    auto* tree = new QTreeWidget(this);
    tree->setObjectName(QString::number(id));
    tree->setHeaderHidden(true);
    tree->setItemDelegate(new TallerRows(tree));
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A double click on a folder both expands or collapses it and opens the form of its entry.
    tree->setExpandsOnDoubleClick(true);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [tree](QTreeWidgetItem* item) {
        tree->setCurrentItem(item);
        OpenSelectedMenuForm(tree);
    });
    // A right click on empty space shows no menu. On an item, it first makes the item current,
    // because ChangeFavourites acts on the tree's current item. The menu is chosen when the click
    // happens; the menus are made in OnInitDialog, after the trees.
    connect(tree, &QTreeWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
        QTreeWidgetItem* item = tree->itemAt(pos);
        if (!item)
            return;
        tree->setCurrentItem(item);
        (tree == m_treeNav ? m_menuNav : m_menuFav)->exec(tree->viewport()->mapToGlobal(pos));
    });
    return tree;
}

CButtonST* CQvimsDlg::CreateButton(int id, const QRect& rect, const QIcon& icon, const QString& tip)
{
    return CreateShellButton(this, id, rect, QString(), icon, tip);
}

void CQvimsDlg::OnInitDialog()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is 305 wide and placed 325 from the left edge's far side, which leaves 20 pixels
    // at the right. A 1920×1040 area gives x 1595 and a height of 790.
    setGeometry(screen.width() - 325, 50, kWindowWidth, screen.height() - 250);
    setMinimumSize(260, 400);
    CreateHeaderButtons();
    InitLayout();

    m_menuNav = new QMenu(this);
    m_menuNav->addAction(AppText::MenuOpen, this, &CQvimsDlg::OnNavMenuOpen);
    m_menuNav->addAction(AppText::MenuAddFavourite, this, &CQvimsDlg::OnAddFavourite);
    m_menuFav = new QMenu(this);
    m_menuFav->addAction(AppText::MenuOpen, this, &CQvimsDlg::OnFavMenuOpen);
    m_menuFav->addAction(AppText::MenuRemoveFavourite, this, &CQvimsDlg::OnRemoveFavourite);

    // Only "2" shows the favourites; a missing or other value keeps the navigation tree.
    // InitLayout has already hidden the favourites tree and the navigation switch starts checked.
    // OnShowNavTree and OnShowFavourites write this value.
    if (ReadIniString(AppText::IniFile, AppText::IniSection, AppText::IniTreeButton) == QStringLiteral("2"))
        ShowTree(true);
}

void CQvimsDlg::CreateHeaderButtons()
{
    QStyle* style = QApplication::style();
    const bool administrator = IsAdministrator();
    // The header buttons are 40×36 and step 45 from x 10. For a user who is not the administrator,
    // Help takes x 100, which About uses otherwise. For the administrator, Help sits at 250 and is
    // anchored to the top right.
    connect(CreateButton(IdRefresh, QRect(10, 6, 40, 36), style->standardIcon(QStyle::SP_BrowserReload),
                         AppText::RefreshTip),
            &CButtonST::clicked, this, &CQvimsDlg::OnRefreshTrees);
    connect(CreateButton(IdChangePassword, QRect(55, 6, 40, 36), style->standardIcon(QStyle::SP_DialogResetButton),
                         AppText::ChangePassTip),
            &CButtonST::clicked, this, &CQvimsDlg::OnChangePassword);
    if (administrator) {
        connect(CreateButton(IdAbout, QRect(100, 6, 40, 36), style->standardIcon(QStyle::SP_MessageBoxInformation),
                             AppText::AboutTip),
                &CButtonST::clicked, this, &CQvimsDlg::OnAbout);
        connect(CreateButton(IdPublish, QRect(145, 6, 40, 36), style->standardIcon(QStyle::SP_ArrowUp),
                             AppText::PublishTip),
                &CButtonST::clicked, this, &CQvimsDlg::OnPublishVersion);
    }
    connect(CreateButton(IdHelp, administrator ? QRect(250, 6, 40, 36) : QRect(100, 6, 40, 36),
                         style->standardIcon(QStyle::SP_DialogHelpButton), AppText::SupportTip),
            &CButtonST::clicked, this, &CQvimsDlg::OnHelp);

    // The switches are check-box-style buttons without a border, laid in the band at y 50–76.
    const auto createSwitch = [this](int id, const QRect& rect, const QString& caption, const QString& tip) {
        CButtonST* button = CreateShellButton(this, id, rect, caption, QIcon(), tip, CButtonST::CheckBoxStyleBit);
        button->SetDrawBorder(false);
        return button;
    };
    m_btnShowNav = createSwitch(IdShowNav, QRect(0, 50, 120, 26), AppText::NavCaption, AppText::NavTip);
    m_btnShowFav = createSwitch(IdShowFav, QRect(125, 50, 120, 26), AppText::FavCaption, AppText::FavTip);
    m_btnShowNav->SetCheck(true);
    connect(m_btnShowNav, &CButtonST::clicked, this, &CQvimsDlg::OnShowNavTree);
    connect(m_btnShowFav, &CButtonST::clicked, this, &CQvimsDlg::OnShowFavourites);
}

void CQvimsDlg::InitLayout()
{
    // If the connection fails, the trees stay empty but the layout goes on.
    LoadTrees();
    const int w = width();
    const int h = height();
    for (QTreeWidget* tree : {m_treeNav, m_treeFav})
        tree->setGeometry(0, kTreeTop, w, h - kTreeTop - kBottomButton - kStatusBar);
    m_treeFav->hide();
    m_btnDetails->setGeometry(0, h - kBottomButton - kStatusBar, w, kBottomButton);
    m_statusBar->setGeometry(0, h - kStatusBar, w, kStatusBar);
    m_btnDetails->setFont(QApplication::font("QMessageBoxLabel"));
    SetupResizer();
}

void CQvimsDlg::SetupResizer()
{
    m_resizer.Hook(this, [this](int id) { return findChild<QWidget*>(QString::number(id)); });
    m_resizer.SetAnchor(IdNavTree, CWndResizer::ANCHOR_ALL);
    m_resizer.SetAnchor(IdFavTree, CWndResizer::ANCHOR_ALL);
    m_resizer.SetAnchor(IdHelp, CWndResizer::ANCHOR_TOP | CWndResizer::ANCHOR_RIGHT);
    m_resizer.SetAnchor(IdDetails, CWndResizer::ANCHOR_LEFT | CWndResizer::ANCHOR_RIGHT | CWndResizer::ANCHOR_BOTTOM);
    m_resizer.SetAnchor(IdStatusBar, CWndResizer::ANCHOR_LEFT | CWndResizer::ANCHOR_RIGHT | CWndResizer::ANCHOR_BOTTOM);
    m_resizer.SetShowResizeGrip(true);
    m_resizer.InvokeOnResized();
}

void CQvimsDlg::LoadTrees()
{
    // With no connection, neither tree is cleared, so a refresh that cannot connect keeps what was
    // shown.
    if (!m_db->Connect())
        return;
    FillMenuTree(m_treeNav, AppText::NavColumn);
    if (m_treeNav->topLevelItemCount() > 0)
        m_treeNav->scrollToItem(m_treeNav->topLevelItem(0));
    FillMenuTree(m_treeFav, AppText::FavColumn);
    // The connection is closed before the expanding, which needs no database. Only the favourites
    // tree is fully expanded.
    m_db->Close();
    ExpandTreeItems(m_treeFav, nullptr, true);
    if (m_treeFav->topLevelItemCount() > 0)
        m_treeFav->scrollToItem(m_treeFav->topLevelItem(0));
}

void CQvimsDlg::FillMenuTree(QTreeWidget* tree, const QString& column)
{
    tree->clear();
    // Any column other than AppText::NavColumn is treated as the favourites.
    const bool navigation = column == AppText::NavColumn;
    QString sql = AppText::WholeTree;
    // Kinds 2 and 3: of the whole menu, the entries whose uid is one of the
    // user's list, looked up in a set (a text search for every entry would
    // grow with the square of the menu).
    std::optional<QSet<QString>> allowed;
    // There are three cases. The administrator's navigation tree reads every entry unfiltered.
    // Database type "1" lets the server's SQL select by user uid, and allowed stays empty, so
    // nothing is filtered here. Otherwise the user's rights and favourites lists are read and the
    // rows are filtered on this side.
    if (navigation && IsAdministrator()) {
        // every entry
    } else if (theApp().m_strDbType == QStringLiteral("1")) {
        sql = (navigation ? AppText::NavTreeSqlServer : AppText::FavTreeSqlServer).arg(UserUidNumber());
    } else {
        QStringList rights;
        QStringList favourites;
        // With no row, value(0) gives empty text, and the set built from it holds only an empty
        // piece.
        m_db->QueryAllToList(AppText::SelectRights.arg(UserUidNumber()), rights);
        m_db->QueryAllToList(AppText::SelectFavourites.arg(UserUidNumber()), favourites);
        if (navigation) {
            // The rights "12,7" give {"12","7"}.
            allowed = UidSet(rights.value(0));
        } else {
            // The favourites are read by their uids, not picked out of the
            // whole menu: adding one to a menu of 100,000 entries read them all.
            allowed = SharedUids(favourites.value(0), rights.value(0));
            sql = FavouriteRowsSql(*allowed);
            // With no usable uid, the tree stays cleared and no query runs.
            if (sql.isEmpty())
                return;
        }
    }
    // Each row becomes its item at once, without a list of every value's
    // text in between. An entry goes under its parent wherever the parent's
    // row stands: the menu's order (by level) puts parents first only where
    // the stored levels agree with the parents.
    QSqlQuery rows = m_db->OpenQuery(sql);
    // A query that does not run leaves the tree cleared.
    if (!rows.isActive())
        return;
    CTreeFromRows items;
    while (rows.next()) {
        // Column 3 holds the uid, matched against the set as text. Column 2 is the caption, column
        // 1 set to "1" picks the leaf icon, and column 0 goes to CTreeFromRows::Add.
        if (allowed && !allowed->contains(DbValueToText(rows.value(3))))
            continue;
        auto* item = new QTreeWidgetItem(QStringList{DbValueToText(rows.value(2))});
        // The uid is stored as an int; ChangeFavourites reads it back from here.
        item->setData(0, kTreeItemDataRole, NumberOf(rows.value(3)));
        item->setIcon(0, DbValueToText(rows.value(1)) == QStringLiteral("1") ? m_leafIcon : m_folderIcon);
        items.Add(item, NumberOf(rows.value(0)));
    }
    // A read that fails half-way shows nothing, as a failed query does.
    if (rows.lastError().isValid())
        return;
    // PutInto returns how many items it left out, and the message names kMaxTreeLevels with that
    // count.
    if (const int leftOut = items.PutInto(tree); leftOut > 0)
        ShowMessage(AppText::MenuTooDeep.arg(kMaxTreeLevels).arg(leftOut));
}

void CQvimsDlg::ChangeFavourites(QTreeWidget* tree, bool add)
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item)
        return;
    // The uid text is rebuilt from the stored int, so it matches pieces written as plain numbers.
    // An item without data gives "0".
    const QString uid = QString::number(item->data(0, kTreeItemDataRole).toInt());
    if (!m_db->Connect())
        return;
    QString list;
    const QString user = UserUidNumber();
    // The list is rewritten only when it could be read. The favourites tree is refilled either
    // way.
    if (m_db->QueryValue(AppText::SelectUserFavourites, list, {user.toLongLong()})) {
        // Adding 5 to "5,9" gives "9,5", and removing 5 from "5,9" gives "9".
        const QString changed = add ? AddFavourite(list, uid) : RemoveFavourite(list, uid);
        m_db->ExecuteCommand(AppText::UpdateFavourites, {changed, user.toLongLong()});
    }
    // The refill runs while the connection is still open, and the connection is closed after it.
    FillMenuTree(m_treeFav, AppText::FavColumn);
    ExpandTreeItems(m_treeFav, nullptr, true);
    m_db->Close();
}

void CQvimsDlg::OnAddFavourite()
{
    ChangeFavourites(m_treeNav, true);
}

void CQvimsDlg::OnRemoveFavourite()
{
    ChangeFavourites(m_treeFav, false);
}

void CQvimsDlg::OnRefreshTrees()
{
    LoadTrees();
}

void CQvimsDlg::OnPublishVersion()
{
    // seams is given to the publisher and lives until PublishNewVersion returns.
    CShellUpdateSeams seams(GetModuleFolder());
    CVersionPublisher publisher(GetModuleFolder(), GetModulePath(), GetFileVersionText(QString()),
                                GetFileTimeText(GetModulePath()),
                                UnscrambleText(theApp().m_strConnectText, 1), seams);
    publisher.PublishNewVersion();
}

void CQvimsDlg::OnChangePassword()
{
    Dialog_Change_Pass dialog(this);
    dialog.exec();
}

void CQvimsDlg::OnHelp()
{
    OpenHelpPage(QStringLiteral("dh"));
}

void CQvimsDlg::ShowTree(bool favourites)
{
    m_treeNav->setVisible(!favourites);
    m_treeFav->setVisible(favourites);
    m_btnShowNav->SetCheck(!favourites);
    m_btnShowFav->SetCheck(favourites);
}

void CQvimsDlg::OnShowNavTree()
{
    // Stores "1", which OnInitDialog reads at the next start; OnShowFavourites stores "2".
    WriteIniString(AppText::IniFile, AppText::IniSection, AppText::IniTreeButton, QStringLiteral("1"));
    ShowTree(false);
}

void CQvimsDlg::OnShowFavourites()
{
    WriteIniString(AppText::IniFile, AppText::IniSection, AppText::IniTreeButton, QStringLiteral("2"));
    ShowTree(true);
}

void CQvimsDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CQvimsDlg::OnNavMenuOpen()
{
    OpenSelectedMenuForm(m_treeNav);
}

void CQvimsDlg::OnFavMenuOpen()
{
    OpenSelectedMenuForm(m_treeFav);
}

void CQvimsDlg::reject()
{
    // Escape does not close the main window; only the close box does.
}

void CQvimsDlg::closeEvent(QCloseEvent* event)
{
    // The user's name is added to the caption. "No" ignores the event and the window stays. "Yes"
    // ends the window's exec with Accepted.
    if (!AskYesNo(AppText::CloseQuestion, AppText::CloseCaption + theApp().m_strUserName)) {
        event->ignore();
        return;
    }
    event->accept();
    done(Accepted);
}

void CQvimsDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter without Ctrl moves the focus to the next control instead of pressing a default button;
    // Ctrl+Enter goes on to QDialog. Escape is swallowed.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !event->modifiers().testFlag(Qt::ControlModifier)) {
        focusNextChild();
        return;
    }
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CQvimsDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The paint order matters: white first, then the band, then the header over y 0–50.
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(0, 50, width(), 26, kBand);
    FillVerticalGradient(painter, 0, 0, width(), 50, kHeader, kHeader, 1);
}

void CQvimsDlg::mousePressEvent(QMouseEvent* event)
{
    // A left press on the dialog's own surface starts a move by the window system. windowHandle is
    // checked because it can be null.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}
