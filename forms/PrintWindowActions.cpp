// Popup forms and printing: the keywords the form window carries out itself
// because they open other windows (popups, print jobs, the preview and the
// printer set-up) or keep per-button print settings in cfg.ini.
#include "PrintWindowActions.h"

#include "ActionDispatcher.h"
#include "D_T1.h"
#include "FormEvents.h"
#include "FormTexts.h"
#include "PrintActions.h"
#include "PrintTexts.h"
#include "StoredFormOpener.h"
#include "grid/ListCtrlEx.h"
#include "state/AppState.h"
#include "sql/SqlFill.h"
#include "sql/SqlTexts.h"
#include "xml/XmlNode.h"

#include <QPointer>

namespace {

// A plain id: description id number (missing or not a number reads 0).
int PlainId(const CXmlNode& node, const QString& attribute)
{
    // Spaces around the number are dropped first, so " 12 " reads 12.
    return node.GetAttribute(attribute).trimmed().toInt();
}

// An action's form lies five levels up (body/dialog/control/ACTION/event);
// popups are looked for there and, for actions elsewhere (the head's INIT
// list), below the description's root and its body.
CXmlNode FindPopupDescription(const CXmlNode& action, const CFormDescription& doc, const QString& popupId)
{
    // Climbs at most five parents; if the chain ends sooner, base ends null and the search below
    // skips it.
    CXmlNode base = action;
    for (int level = 0; level < 5 && !base.IsNull(); ++level)
        base = base.GetParent();
    const CXmlNode root = doc.GetRoot();
    // The action's own form is searched first, then the root, then the root's body. A null root
    // gives a null third entry, so it is not asked for a child.
    const CXmlNode bases[] = {base, root, root.IsNull() ? CXmlNode() : CXmlNode(root.GetChild(QStringLiteral("body")))};
    for (const CXmlNode& candidate : bases) {
        if (candidate.IsNull())
            continue;
        // The first base that holds the popup wins, even if a later base holds one with the same
        // id.
        const CXmlNode found = CFormDescription::FindPopupForm(candidate, popupId);
        if (!found.IsNull())
            return found;
    }
    return CXmlNode();
}

template <typename Member>
CActionDispatcher::Work Of(Member member)
{
    // Fits a form method that takes only the action to the dispatcher's Work signature; the window
    // id and the text argument are dropped.
    return [member](D_T1& form, const CXmlNode& action, int, const QString&) { return (form.*member)(action); };
}

template <typename Member>
CActionDispatcher::Work OfWithId(Member member)
{
    // Like Of, but the window id is passed on, for the print methods that turn it back into a
    // description id.
    return [member](D_T1& form, const CXmlNode& action, int windowId, const QString&) {
        return (form.*member)(action, windowId);
    };
}

} // namespace

void RegisterPrintWindowActions(CActionDispatcher& dispatcher)
{
    // Each keyword is bound to one D_T1 method; only print_setup and print receive the window id.
    dispatcher.Register(QStringLiteral("print_pos_get"), Of(&D_T1::PrintPosGet));
    dispatcher.Register(QStringLiteral("print_pos_setup"), Of(&D_T1::PrintPosSetup));
    dispatcher.Register(QStringLiteral("print_setup"), OfWithId(&D_T1::PrintSetup));
    dispatcher.Register(QStringLiteral("print"), OfWithId(&D_T1::Print));
    dispatcher.Register(QStringLiteral("print_pre"), Of(&D_T1::PrintPreview));
    dispatcher.Register(QStringLiteral("show_dialog"), Of(&D_T1::ShowDialog));
}

bool D_T1::PrintPosGet(const CXmlNode& action)
{
    // Without para_info there is nothing to read, and the action still counts as done, so the list
    // goes on.
    const CXmlNode para(action.GetChild(QStringLiteral("para_info")));
    if (para.IsNull())
        return true;
    // The settings section is named by the texts of two controls, so the same button on different
    // records can keep different positions.
    const QString section = PrintTexts::PrintSection(ControlText(PlainId(para, QStringLiteral("d_uid_id"))),
                                                     ControlText(PlainId(para, QStringLiteral("button_id"))));
    QString left;
    QString top;
    // Left and top come back by reference and are written into the controls named by left_id and
    // top_id.
    PrintActions::PrintPosGet(section, left, top);
    SetControlTextById(PlainId(para, QStringLiteral("left_id")), left);
    SetControlTextById(PlainId(para, QStringLiteral("top_id")), top);
    return true;
}

bool D_T1::PrintPosSetup(const CXmlNode& action)
{
    const CXmlNode para(action.GetChild(QStringLiteral("para_info")));
    if (para.IsNull())
        return true;
    const QString section = PrintTexts::PrintSection(ControlText(PlainId(para, QStringLiteral("d_uid_id"))),
                                                     ControlText(PlainId(para, QStringLiteral("button_id"))));
    // The reverse of PrintPosGet: the texts now in the left and top controls are stored under the
    // section.
    PrintActions::PrintPosSetup(section, ControlText(PlainId(para, QStringLiteral("left_id"))),
                                ControlText(PlainId(para, QStringLiteral("top_id"))));
    return true;
}

bool D_T1::PrintSetup(const CXmlNode& action, int windowId)
{
    // The section chosen here is kept in m_printer, which Print receives.
    m_printer.m_strPrintSection = PrintActions::PrintSetup(
        m_strMenuUid, windowId - ControlIdBase, action.GetAttribute(QStringLiteral("target_ids")), this);
    return true;
}

bool D_T1::Print(const CXmlNode& action, int windowId)
{
    // The preview flag makes a print inside a print_pre list show a preview instead of printing.
    PrintActions::Print(m_printer, *this, action, m_strMenuUid, windowId - ControlIdBase,
                        m_actions.m_bPreviewPrint);
    return true;
}

bool D_T1::PrintPreview(const CXmlNode& action)
{
    // A "print" in the button's list previews instead of printing; a list
    // that fails half-way leaves no preview mode behind.
    m_actions.m_bPreviewPrint = true;
    // target_ids holds a plain id, so ControlIdBase is added to reach the window id. That button's
    // Click list runs here, between setting and clearing the flag.
    RunEventActions(PlainId(action, QStringLiteral("target_ids")) + ControlIdBase, FormEvent::Click);
    m_actions.m_bPreviewPrint = false;
    // False only when NestedListsTooDeep reports true.
    return !NestedListsTooDeep();
}

bool D_T1::ShowDialog(const CXmlNode& action)
{
    const CXmlNode para(action.GetChild(QStringLiteral("para_info")));
    QString htmlId = para.GetAttribute(QStringLiteral("html_id"));
    const int toWindow = PlainId(para, QStringLiteral("to_wnd_id"));
    const int tableId = PlainId(para, QStringLiteral("table_id"));
    const int columnId = PlainId(para, QStringLiteral("col_id"));
    const int popupColumn = PlainId(para, QStringLiteral("popup_col_id"));

    QString key;
    QString columnText;
    // With a table, the first selected row supplies the key and the column text; with no selection
    // the action fails without setting an error text.
    if (tableId != 0) {
        const auto* grid = qobject_cast<const CListCtrlEx*>(GetDlgItem(tableId + ControlIdBase));
        const QList<int> selected = grid ? grid->GetSelectedRows() : QList<int>();
        if (selected.isEmpty())
            return false;
        const int row = selected.first();
        if (const ItemData* record = grid->GetRowKey(row))
            key = record->strKey;
        if (columnId != 0)
            columnText = grid->GetItemText(row, columnId > 0 ? columnId - 1 : grid->GetColumnCount() + columnId);
        if (popupColumn != 0 && htmlId.contains(QStringLiteral("SELECT"))) {
            // The form to open is named by a query over the row's value.
            const QString token = QStringLiteral("{{popup?id}}");
            const QString popupText = grid->GetItemText(row, popupColumn - 1);
            CDbConnection& db = m_actions.m_db;
            // The row's text goes in only through PutSqlValue; if it is refused, the reason goes
            // into the connection's error and nothing runs.
            if (!PutSqlValue(htmlId, token, popupText)) {
                db.m_strError = SqlTexts::TokenInValue.arg(popupText);
                return false;
            }
            if (!FillSqlValues(htmlId, SqlDialectOf(theApp().m_strDbType), db.m_strError))
                return false;
            QString value;
            // The query's single value replaces html_id and is parsed below like a written one.
            if (!m_actions.m_db.QueryValue(htmlId, value))
                return false;
            htmlId = value;
        }
    }

    // Stored forms read "0:uid:disabled:hidden", others "popupId:disabled:hidden". For example,
    // "0:42:3,4" gives uid "42" and disabled "3,4", and "p1:5" gives popup "p1" and disabled "5".
    // Missing parts read as empty.
    const QStringList parts = htmlId.split(u':');
    const bool stored = parts.value(0) == u"0";
    const QString menuUid = stored ? parts.value(1) : QString();
    const QString popupId = stored ? QStringLiteral("0") : parts.value(0);
    QString text;
    if (stored) {
        bool isNumber = false;
        const int uid = menuUid.trimmed().toInt(&isNumber);
        // how starts as NoRow, so a uid that is not a number opens the empty form instead of
        // failing.
        StoredFormRead how = StoredFormRead::NoRow;
        // The uid stands unquoted in the query: only a number is looked up.
        if (isNumber)
            text = ReadStoredForm(m_actions.m_db, FormTexts::SelectForm.arg(uid), &how);
        switch (how) {
        case StoredFormRead::Decoded:
            break;
        case StoredFormRead::NoRow:
            text = CFormDescription::EmptyForm;
            break;
        case StoredFormRead::Empty:
            m_actions.m_db.m_strError = FormTexts::PopupStoredEmpty.arg(menuUid);
            return false;
        case StoredFormRead::Undecodable:
            m_actions.m_db.m_strError = FormTexts::PopupStoredBroken.arg(menuUid);
            return false;
        case StoredFormRead::Failed:
            // A failed read returns false without setting an error text here.
            return false;
        }
    } else {
        const CXmlNode found = FindPopupDescription(action, m_doc, popupId);
        if (found.IsNull()) {
            m_actions.m_db.m_strError = FormTexts::PopupNotFound.arg(popupId);
            return false;
        }
        text = found.GetXml();
    }

    // If the description does not load, the new popup is deleted at once and the loader's error is
    // handed on.
    QPointer<D_T1> popup = NewSubForm(this, false);
    QString error;
    if (!popup->m_doc.LoadForm(text, error)) {
        delete popup.data();
        m_actions.m_db.m_strError = error;
        return false;
    }
    // The popup's description pointer refers to its own copy, not to this form's.
    popup->m_pDoc = &popup->m_doc;
    popup->m_strMenuUid = menuUid;
    popup->m_strDisabledIds = parts.value(stored ? 2 : 1);
    popup->m_strHiddenIds = parts.value(stored ? 3 : 2);
    popup->m_strType = para.GetAttribute(QStringLiteral("type"));
    popup->m_strFormId = popupId;
    // The input is set in order, and the last one wins. The row key comes first, then the column
    // text when no target window is named, then from_wnd_id's text.
    if (!key.isEmpty())
        popup->m_strInput = key;
    if (columnId != 0 && toWindow == 0)
        popup->m_strInput = columnText;
    if (const int fromWindow = PlainId(para, QStringLiteral("from_wnd_id")); fromWindow != 0)
        popup->m_strInput = ControlText(fromWindow);

    // The popup is a form of its own, modeless: this form stays usable under
    // it and closes it before closing itself. It opens (and runs its opening
    // actions) once the event that asked for it is over, unless this form
    // closed it meanwhile.
    RunWhenEventIsOver([popup, toWindow, columnText] {
        // The QPointer reads null if the popup was deleted meanwhile; a popup that was closed or
        // fails to Create is left alone.
        if (!popup || popup->Life() == FormLife::Closed || !popup->Create())
            return;
        // The column text goes in only after Create, once the popup's controls exist.
        if (!columnText.isEmpty())
            popup->SetControlTextById(toWindow, columnText);
    });
    return true;
}
