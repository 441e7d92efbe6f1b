/*
 * Adds the window actions of a form (sending events and clicks, focus, clipboard, paging, context
 * menus, returning a choice, resetting detail rows, choosing files, reading HTML) to the
 * CActionDispatcher singleton under their action names. Each handler takes the form, the action
 * node, the window id of the firing control and the event name; free functions take that shape
 * directly, while Of and OfWithId wrap D_T1 members that need only the node or the node and window
 * id. A handler's false stops the running action list, so optional lookups here return true when
 * their control is missing. Work that must not run inside the current event's transaction, such as
 * a click or a menu choice, is queued with RunAfterEvent. RegisterFormWindowActions must have run
 * before any action list uses these names, and it also registers the print actions.
 */
#include "FormWindowActions.h"

#include "ActionDispatcher.h"
#include "ControlText.h"
#include "D_T1.h"
#include "EventTexts.h"
#include "FileChooser.h"
#include "FormEvents.h"
#include "PrintWindowActions.h"
#include "grid/ListCtrlEx.h"
#include "grid/ListHelpers.h"
#include "text/TreeItems.h"
#include "html/HtmlElementCollection.h"
#include "widgets/WidgetImages.h"
#include "xml/XmlNode.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// A plain id: the control of window id number + 1024 (missing or not a
// number reads 0).
QWidget* PlainIdControl(const D_T1& form, const CXmlNode& node, const QString& attribute)
{
    return form.GetDlgItem(node.GetAttribute(attribute).trimmed().toInt() + D_T1::ControlIdBase);
}

CListCtrlEx* PlainIdGrid(const D_T1& form, const CXmlNode& node, const QString& attribute)
{
    // qobject_cast gives null both when no control has the id and when the control is not a
    // CListCtrlEx, so callers need to test one pointer only.
    return qobject_cast<CListCtrlEx*>(PlainIdControl(form, node, attribute));
}

// A control reference whose failure does nothing: the action goes on, so
// the failed reference must not show up in a later action's failure.
QWidget* OptionalRefControl(D_T1& form, const CXmlNode& node, const QString& attribute)
{
    // The error text is saved first and written back only when the lookup fails, so a successful
    // lookup keeps whatever it wrote.
    const QString keptError = form.m_actions.m_db.m_strError;
    QWidget* control = nullptr;
    // A missing attribute is looked up as the reference "0".
    if (!form.m_actions.GetControlByRef(form, node.GetAttribute(attribute, QStringLiteral("0")), control))
        form.m_actions.m_db.m_strError = keptError;
    return control;
}

// One search line "tag,attribute,value" (missing parts empty) applied to a
// page; false when the page cannot be read.
bool ReadHtmlElements(const QString& html, const QString& line, CHtmlElementCollection& elements)
{
    // Parts after the second are joined again, so the value keeps its own commas: "td,class,a,b"
    // filters tag td, attribute class and value "a,b".
    const QStringList parts = line.split(u',');
    elements.SetFilter(parts.value(0), parts.value(1), parts.mid(2).join(u','));
    elements.SetPageText(html);
    CLiteHTMLReader reader;
    reader.SetEventHandler(&elements);
    // Only a positive count from Read counts as a page that could be read.
    return reader.Read(html) > 0;
}

// The "para_info_where" references of the HTML keywords: the page's control
// and text, the search lines. False when the page names no control.
bool ReadHtmlSource(D_T1& form, const CXmlNode& where, QString& html, QStringList& lines)
{
    const QString keptError = form.m_actions.m_db.m_strError;
    QWidget* htmlControl = nullptr;
    // GetControlValue only has to find the control here; the page text is then read again from the
    // control itself on the next step.
    if (!form.m_actions.GetControlValue(form, where.GetAttribute(QStringLiteral("html_id")), htmlControl, html)) {
        form.m_actions.m_db.m_strError = keptError;
        return false;
    }
    html = GetControlText(htmlControl);
    QWidget* pathControl = nullptr;
    QString path;
    // A path reference that fails is ignored and its error undone along with the rest.
    form.m_actions.GetControlValue(form, where.GetAttribute(QStringLiteral("path_id")), pathControl, path);
    form.m_actions.m_db.m_strError = keptError;
    // Carriage returns are removed first, so CRLF and LF text both give one search line per line
    // of text.
    lines = path.remove(u'\r').split(u'\n');
    return true;
}

using Member = bool (D_T1::*)(const CXmlNode&);
using MemberWithId = bool (D_T1::*)(const CXmlNode&, int);

CActionDispatcher::Work Of(Member member)
{
    // The member pointer is captured by value; the window id and the event name are dropped.
    return [member](D_T1& form, const CXmlNode& action, int, const QString&) { return (form.*member)(action); };
}

CActionDispatcher::Work OfWithId(MemberWithId member)
{
    // Like Of, but the firing control's window id is passed on to the member.
    return [member](D_T1& form, const CXmlNode& action, int windowId, const QString&) {
        return (form.*member)(action, windowId);
    };
}

bool SendMessage(D_T1& form, const CXmlNode& action, int, const QString&)
{
    // Only an enabled target runs; its action list for the event named in "values" runs at once,
    // nested inside the current event.
    const QWidget* target = PlainIdControl(form, action, QStringLiteral("target_ids"));
    if (target && target->isEnabled())
        form.RunEventActions(form.GetDlgCtrlID(target), action.GetAttribute(QStringLiteral("values")));
    // A missing or disabled target is not an error; only lists that nest too deep return false and
    // stop the outer list.
    return !form.NestedListsTooDeep();
}

bool SendClick(D_T1& form, const CXmlNode& action, int, const QString&)
{
    // One click, once the running event (and its transaction) is over.
    QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(
        OptionalRefControl(form, action, QStringLiteral("target_ids")));
    // A reference that fails, or whose control is not a button, is skipped and the list goes on.
    if (!button)
        return true;
    QPointer<D_T1> owner = &form;
    // Both pointers are QPointers, so if the button or the form is destroyed before the queued
    // call runs, that part does nothing.
    form.RunAfterEvent([button, owner] {
        if (button)
            button->click();
        if (owner)
            owner->activateWindow();
    });
    return true;
}

bool SetFocus(D_T1& form, const CXmlNode& action, int, const QString&)
{
    QWidget* target = OptionalRefControl(form, action, QStringLiteral("target_ids"));
    if (!target)
        return true;
    target->setFocus(Qt::OtherFocusReason);
    // Edit controls also get their whole text selected, so the user can type over it at once.
    if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        edit->selectAll();
    } else if (auto* text = qobject_cast<QTextEdit*>(target)) {
        text->selectAll();
        text->ensureCursorVisible();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        plain->selectAll();
        plain->ensureCursorVisible();
    }
    return true;
}

bool CopyTable(D_T1& form, const CXmlNode& action, int, const QString&)
{
    if (const CListCtrlEx* grid = PlainIdGrid(form, action, QStringLiteral("target_ids")))
        CopyListToClipboard(grid, action.GetAttribute(QStringLiteral("values")));
    return true;
}

bool SumTableCol(D_T1& form, const CXmlNode& action, int, const QString&)
{
    // The form's own SumTableCol is called with the grid's window id, which writes each summed
    // column into its target control.
    if (const QWidget* grid = PlainIdGrid(form, action, QStringLiteral("target_ids")))
        form.SumTableCol(form.GetDlgCtrlID(grid));
    return true;
}

bool ClickPage(D_T1& form, const CXmlNode& action, int, const QString&)
{
    const CXmlNode para(action.GetChild(QStringLiteral("para_info")));
    CFormActions& actions = form.m_actions;
    // Codes 1 to 4 go to the first, previous, next and last page; any other code leaves m_nPage as
    // it is. Example: on page 3, code 2 sets page 2 before the button's click list runs.
    switch (para.GetAttributeInt(QStringLiteral("page"), 0)) {
    case 1:
        actions.m_nPage = 1;
        break;
    case 2:
        --actions.m_nPage;
        break;
    case 3:
        ++actions.m_nPage;
        break;
    case 4:
        actions.m_nPage = actions.m_nPageCount;
        break;
    default:
        break;
    }
    // The flag is cleared only around the nested run of the button's click list and set again
    // afterwards.
    actions.m_bResetPaging = false;
    form.RunEventActions(para.GetAttribute(QStringLiteral("button_id")).trimmed().toInt() + D_T1::ControlIdBase,
                         FormEvent::Click);
    actions.m_bResetPaging = true;
    return !form.NestedListsTooDeep();
}

bool Close(D_T1& form, const CXmlNode&, int, const QString&)
{
    form.RequestClose();
    // With the result text cleared, the closing event shows no result message unless a later
    // action sets one.
    form.m_actions.m_strResult.clear();
    return true;
}

} // namespace

void RegisterFormWindowActions()
{
    CActionDispatcher& dispatcher = CActionDispatcher::Instance();
    dispatcher.Register(QStringLiteral("sendmessage"), SendMessage);
    dispatcher.Register(QStringLiteral("send_click"), SendClick);
    dispatcher.Register(QStringLiteral("set_focus"), SetFocus);
    dispatcher.Register(QStringLiteral("copytable"), CopyTable);
    // Of and OfWithId adapt D_T1 members; the other names map to free functions of this file.
    dispatcher.Register(QStringLiteral("copycontent"), Of(&D_T1::CopyContent));
    dispatcher.Register(QStringLiteral("run_dll_method"), Of(&D_T1::RunDllMethod));
    dispatcher.Register(QStringLiteral("set_draw_method"), Of(&D_T1::SetDrawMethod));
    dispatcher.Register(QStringLiteral("menu"), Of(&D_T1::ShowActionMenu));
    dispatcher.Register(QStringLiteral("sum_table_col"), SumTableCol);
    dispatcher.Register(QStringLiteral("click_page"), ClickPage);
    dispatcher.Register(QStringLiteral("return_selected"), OfWithId(&D_T1::ReturnSelected));
    dispatcher.Register(QStringLiteral("return_selected_node"), OfWithId(&D_T1::ReturnSelectedNode));
    dispatcher.Register(QStringLiteral("close"), Close);
    dispatcher.Register(QStringLiteral("reset_detail"), Of(&D_T1::ResetDetail));
    dispatcher.Register(QStringLiteral("select_file"), Of(&D_T1::SelectFile));
    dispatcher.Register(QStringLiteral("get_html_node_text"), Of(&D_T1::GetHtmlNodeText));
    dispatcher.Register(QStringLiteral("get_html_list"), Of(&D_T1::GetHtmlList));
    RegisterPrintWindowActions(dispatcher);
}

bool D_T1::CopyContent(const CXmlNode& action)
{
    QString text = action.GetAttribute(QStringLiteral("values"));
    // The placeholders {{\n}} and {{\t}} become CRLF and a tab before the controls' texts are put
    // in.
    text.replace(QStringLiteral("{{\\n}}"), QStringLiteral("\r\n")).replace(QStringLiteral("{{\\t}}"), QStringLiteral("\t"));
    const CXmlNode para(action.GetChild(QStringLiteral("para_info")));
    const CXmlNodes children = para.IsNull() ? CXmlNodes() : CXmlNodes(para.GetChildren());
    int filled = 0;
    for (int i = 0; i < children.GetCount(); ++i) {
        const CXmlNode child = children[i];
        if (child.GetName().isEmpty())
            continue;
        QWidget* control = nullptr;
        // One reference that cannot be resolved stops the list, and nothing is copied.
        if (!m_actions.GetControlByRef(*this, child.GetAttribute(QStringLiteral("value")), control))
            return false;
        ++filled;
        // Placeholders are numbered by the named children in order: with values "{{p1}}-{{p2}}"
        // and controls holding "A" and "B", the clipboard gets "A-B".
        text.replace(QStringLiteral("{{p%1}}").arg(filled), GetControlText(control));
    }
    // The clipboard is changed only when at least one named child was filled in.
    if (filled > 0)
        QGuiApplication::clipboard()->setText(text);
    return true;
}

bool D_T1::RunDllMethod(const CXmlNode&)
{
    return true;
}

bool D_T1::SetDrawMethod(const CXmlNode& action)
{
    m_head.drawMethod = action.GetAttribute(QStringLiteral("values"));
    // Schedules a repaint of the form once the draw method is stored.
    update();
    return true;
}

bool D_T1::ShowActionMenu(const CXmlNode& action)
{
    // Colours 1 to 30 are the dots 537 to 566, on at most 100 items.
    constexpr int ColourImageBase = IDB_MENU_COLOUR_FIRST - 1;
    // With the base one below the first image, colour n maps to image base + n, and the count
    // covers every image from first to last.
    constexpr int ColourCount = IDB_MENU_COLOUR_LAST - ColourImageBase;
    constexpr int MaxColouredItems = 100;
    int coloured = 0;
    QMenu menu(this);
    const CXmlNodes items = action.GetChildren();
    for (int i = 0; i < items.GetCount(); ++i) {
        const CXmlNode item = items[i];
        if (item.GetName().isEmpty())
            continue;
        const int id = item.GetAttribute(QStringLiteral("id")).trimmed().toInt();
        // An id of 0, which includes a missing or non-numeric id, adds a separator in place of an
        // entry.
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* entry = menu.addAction(item.GetAttribute(QStringLiteral("name")));
        entry->setData(id + ControlIdBase);
        const QWidget* control = GetDlgItem(id + ControlIdBase);
        // An entry is disabled only when its control exists and is disabled; an id with no control
        // stays clickable.
        entry->setEnabled(!control || control->isEnabled());
        const int colour = item.GetAttribute(QStringLiteral("color")).trimmed().toInt();
        if (colour >= 1 && colour <= ColourCount && coloured < MaxColouredItems) {
            entry->setIcon(QIcon(QPixmap::fromImage(LoadWidgetImage(ColourImageBase + colour))));
            ++coloured;
        }
    }
    // The chosen entry clicks its control once the running event is over.
    if (const QAction* chosen = menu.exec(QCursor::pos())) {
        const int windowId = chosen->data().toInt();
        // FireEvent is queued, so the chosen control's click runs as an event of its own only
        // after the current event has ended.
        RunAfterEvent([this, windowId] { FireEvent(windowId, FormEvent::Click); });
    }
    return true;
}

bool D_T1::ReturnSelected(const CXmlNode& action, int windowId)
{
    // A form with no return slot has nothing to return to, and the list goes on.
    if (!m_pReturnSlot)
        return true;
    const int tableId = action.GetAttribute(QStringLiteral("table_id")).trimmed().toInt();
    // A table_id of 0 means the grid is the firing control itself.
    auto* grid = qobject_cast<CListCtrlEx*>(GetDlgItem(tableId ? tableId + ControlIdBase : windowId));
    const QList<int> selected = grid ? grid->GetSelectedRows() : QList<int>();
    // No grid or no selected row stops the list, and the form stays open.
    if (selected.isEmpty())
        return false;
    const int row = selected.first();
    // The "values" column is counted from 1: "2" returns the text of cell index 1 in the first
    // selected row, while 0 returns that row's key, or empty text when the row has none.
    const int column = action.GetAttribute(QStringLiteral("values")).trimmed().toInt();
    const ItemData* record = grid->GetRowKey(row);
    *m_pReturnSlot = column != 0 ? grid->GetItemText(row, column - 1) : (record ? record->strKey : QString());
    RequestClose();
    return true;
}

bool D_T1::ReturnSelectedNode(const CXmlNode& action, int windowId)
{
    if (!m_pReturnSlot)
        return true;
    auto* tree = qobject_cast<QTreeWidget*>(GetDlgItem(windowId));
    const QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return false;
    *m_pReturnSlot = action.GetAttribute(QStringLiteral("values")).trimmed().toInt() != 0
        ? item->text(0)
        : QString::number(item->data(0, kTreeItemDataRole).toInt());
    accept();
    return true;
}

bool D_T1::ResetDetail(const CXmlNode& action)
{
    CListCtrlEx* grid = PlainIdGrid(*this, action, QStringLiteral("target_ids"));
    const int mode = action.GetAttribute(QStringLiteral("values")).trimmed().toInt();
    // Only modes 1 and 2 change anything; a missing grid or any other mode passes.
    if (!grid || (mode != 1 && mode != 2))
        return true;
    // A rolled-back event gives the rows their keys and states back.
    m_actions.SaveRowStates(grid);
    if (mode == 1)
        m_actions.m_deletedUids.Forget(grid);
    for (int row = 0; row < grid->GetItemCount(); ++row) {
        if (ItemData* record = grid->GetRowKey(row)) {
            if (mode == 1)
                m_actions.ChangeRowKey(grid, row, QStringLiteral("0"));
            // Mode 1 makes every keyed row new, with key "0" and no remembered deletions; mode 2
            // keeps the keys and only marks the rows.
            record->nState = mode == 1 ? kRowNew : kRowMarked;
        }
    }
    return true;
}

bool D_T1::SelectFile(const CXmlNode& action)
{
    const QString choice = action.GetAttribute(QStringLiteral("values"));
    // An empty choice uses the default filter, "pic" the picture filter, and any other text the
    // all-files filter.
    const QString filter = choice.isEmpty() ? EventTexts::SelectFileFilter
        : choice == u"pic"                  ? EventTexts::SelectPicFilter
                                            : EventTexts::SelectAnyFilter;
    const QString path = ChooseFileToOpen(this, EventTexts::SelectFileTitle, filter, m_actions.GetFileChooser());
    // A cancelled dialog returns empty text and stops the list.
    if (path.isEmpty())
        return false;
    CFormActions::SetTextAndRefresh(PlainIdControl(*this, action, QStringLiteral("target_ids")), path);
    return true;
}

bool D_T1::FindHtmlNodeText(const QString& html, const QString& line, QWidget* target, QWidget* result)
{
    CHtmlElementCollection elements;
    if (!ReadHtmlElements(html, line, elements))
        return false;
    QString text;
    // When there is no first element, the target shows the element-count message instead.
    if (!elements.GetElementInner(0, text))
        text = QString::asprintf(EventTexts::HtmlElementsFound, elements.GetElementCount());
    CFormActions::SetControlValue(target, text);
    CFormActions::SetControlValue(result, QString::asprintf(EventTexts::HtmlElementsPassing,
                                                            elements.GetElementCount(),
                                                            elements.GetPassingCount()));
    return true;
}

bool D_T1::GetHtmlNodeText(const CXmlNode& action)
{
    const CXmlNode where(action.GetChild(QStringLiteral("para_info_where")));
    QString html;
    QStringList lines;
    if (where.IsNull() || !ReadHtmlSource(*this, where, html, lines))
        return true;
    QWidget* target = OptionalRefControl(*this, where, QStringLiteral("target_id"));
    QWidget* result = OptionalRefControl(*this, where, QStringLiteral("result_id"));
    // Each readable line writes into the same target and result, so the last readable line's texts
    // are the ones that remain.
    for (const QString& line : lines)
        FindHtmlNodeText(html, line, target, result);
    return true;
}

bool D_T1::GetHtmlList(const CXmlNode& action)
{
    const CXmlNode where(action.GetChild(QStringLiteral("para_info_where")));
    QString html;
    QStringList lines;
    if (where.IsNull() || !ReadHtmlSource(*this, where, html, lines))
        return true;
    auto* grid = qobject_cast<CListCtrlEx*>(OptionalRefControl(*this, where, QStringLiteral("table_id")));
    if (!grid)
        return true;
    // The grid is cleared once, and the rows of all the search lines are then appended after one
    // another.
    grid->DeleteAllRows();
    for (const QString& line : lines) {
        CHtmlElementCollection elements;
        if (!ReadHtmlElements(html, line, elements))
            continue;
        // Cells before the line's first row have no row to go into.
        int row = -1;
        int column = 0;
        QString outer;
        QString inner;
        // The loop stops at the first index where either the outer or the inner text cannot be
        // read.
        for (int i = 0; elements.GetElementOuter(i, outer) && elements.GetElementInner(i, inner); ++i) {
            // Each element whose outer text opens with "<tr" starts a new row at the end; other
            // elements fill the next column unless their inner text is itself markup. Example: tr,
            // td "a", td "b" gives one row with "a" and "b".
            if (outer.startsWith(QStringLiteral("<tr")) && outer.endsWith(u'>')) {
                row = grid->InsertRow(grid->GetItemCount(), QString());
                column = 0;
            } else if (row >= 0 && !(inner.startsWith(u'<') && inner.endsWith(u'>'))) {
                grid->SetItemText(row, column++, inner);
            }
        }
    }
    return true;
}
