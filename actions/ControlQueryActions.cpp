// Query values into controls: the entries of a drop-down list, one text
// joined by commas, or one value per control (check boxes included).
#include "ActionFamilies.h"
#include "ActionTexts.h"
#include "RunSqlTexts.h"
#include "grid/ListCtrlEx.h"
#include "grid/ListHelpers.h"
#include "state/MessageSink.h"
#include "text/TextSplit.h"
#include "xml/XmlNode.h"

#include <QAbstractButton>
#include <QComboBox>

namespace {

const QString SelfToken = QStringLiteral("{{self}}");

// The row of the grid a query reads: the one numbered num (from 0) when
// num is above 0 and the grid has it, else the first selected row.
bool ChooseRow(const CListCtrlEx* grid, int num, int& row)
{
    if (num > 0 && grid->GetItemCount() > num) {
        row = num;
        return true;
    }
    return GetSelectedListItem(grid, row);
}

// The tokens of the row ChooseRow gives of the "table_id" grid, numbered
// from firstNumber (FillRowTokens); nothing to put without a grid. Stopped
// when the grid or the row is missing, Refused when a value does not fit.
Filling PutGridRowTokens(CFormActions& actions, const CXmlNode& action, const D_T1& form, QString& sql,
                         int firstNumber, int num)
{
    const QString table = action.GetAttribute(QStringLiteral("table_id"));
    if (table.isEmpty())
        return Filling::Done;
    CListCtrlEx* grid = nullptr;
    int row = -1;
    if (!actions.GetGridByRef(form, table, grid) || !ChooseRow(grid, num, row))
        return Filling::Stopped;
    return actions.FillRowTokens(sql, grid, row, firstNumber) ? Filling::Done : Filling::Refused;
}

} // namespace

bool CFormActions::QueryToList(const CXmlNode& action, D_T1& form)
{
    const QString target = action.GetAttribute(QStringLiteral("target_ids"));
    QString sql = action.GetAttribute(QStringLiteral("values"));
    CXmlNode params = action.GetChild(QStringLiteral("para_info"));
    if (params.IsNull())
        params = action.GetChild(QStringLiteral("para_info_where"));
    // Each parameter is its control's value, or its "where" fragment with
    // the value in it; an empty value goes in like any other.
    bool filled = true;
    const CXmlNodes children = params.GetChildren();
    for (int i = 0; i < children.GetCount(); ++i) {
        const CXmlNode child = children[i];
        QWidget* control = nullptr;
        QString value;
        if (!GetControlValue(form, child.GetAttribute(QStringLiteral("value")), control, value))
            return false;
        const QString token = QStringLiteral("{{p%1}}").arg(i + 1);
        QString fragment = child.GetAttribute(QStringLiteral("where"));
        if (fragment.isEmpty()) {
            filled = filled && PutValue(sql, token, value);
        } else {
            filled = filled && PutValue(fragment, SelfToken, value);
            sql.replace(token, fragment);
        }
    }
    // A query that could not be filled is not run and leaves the list as a
    // failed one does; the refused value is told.
    QStringList values;
    const QString written = action.GetAttribute(QStringLiteral("values"));
    if (!filled || !ExpandFormPlaceholders(form, sql, sql))
        return ReportRefusedValue(*this, m_db.m_strError, written);
    if (m_db.QueryAllToList(sql, values) < 0 || target.isEmpty())
        return true;
    auto* list = ControlOfKind<QComboBox>(*this, form, target);
    if (!list)
        return false;
    list->clear();
    list->addItems(values);
    list->setCurrentIndex(0);
    return true;
}

bool CFormActions::QueryToWnd(const CXmlNode& action, D_T1& form)
{
    const QString target = action.GetAttribute(QStringLiteral("target_ids"));
    QString sql = action.GetAttribute(QStringLiteral("values"));
    const Filling rowTokens = PutGridRowTokens(*this, action, form, sql, 0, 0);
    if (rowTokens == Filling::Stopped)
        return false;
    bool filled = rowTokens == Filling::Done;
    // A stored form whose filter names a control no longer there still
    // shows its value: that filter is left out, the error text keeps the
    // reference for a later failure of the event.
    filled = filled && FillWhere(*this, action, form, sql, WhereControls::ReferencesOrEmpty) == Filling::Done;
    if (target.isEmpty()) {
        m_db.m_strError = RunSqlTexts::NoTarget;
        return false;
    }
    // A query that could not be filled is not run and empties the target
    // as a failed one does, the reason in the error text.
    QStringList values;
    const bool found = filled && m_db.QueryAllToList(sql, values) > 0;
    QWidget* control = nullptr;
    if (!GetControlByRef(form, target, control))
        return false;
    SetTextAndRefresh(control, found ? values.join(u',') : QString());
    // A value that could not go in empties the target and is told.
    if (!filled)
        return ReportRefusedValue(*this, m_db.m_strError, action.GetAttribute(QStringLiteral("values")));
    return true;
}

bool CFormActions::QueryToWnds(const CXmlNode& action, D_T1& form)
{
    const QString target = action.GetAttribute(QStringLiteral("target_ids"));
    QString sql = action.GetAttribute(QStringLiteral("values"));
    const Filling rowTokens =
        PutGridRowTokens(*this, action, form, sql, 1, action.GetAttributeInt(QStringLiteral("num"), 0));
    if (rowTokens == Filling::Stopped)
        return false;
    const bool filled = rowTokens == Filling::Done;

    // The targets: the list of target_ids, or else the "out" of each
    // para_in_out child, whose "in" texts (the form's own) fill {{para_in}}.
    QStringList refs;
    QList<bool> ticks;
    if (!target.isEmpty()) {
        SplitString(target, QStringLiteral(";"), refs);
        ticks.fill(false, refs.size());
    } else {
        QStringList ins;
        const CXmlNodes children = CXmlNode(action.GetChild(QStringLiteral("para_in_out"))).GetChildren();
        for (int i = 0; i < children.GetCount(); ++i) {
            const CXmlNode child = children[i];
            ins << child.GetAttribute(QStringLiteral("in"));
            refs << child.GetAttribute(QStringLiteral("out"));
            ticks << (child.GetAttribute(QStringLiteral("type")) == u"checked");
        }
        sql.replace(QStringLiteral("{{para_in}}"), ins.join(u','));
    }
    const Filling filling = FillWhere(*this, action, form, sql);
    if (filling == Filling::Stopped)
        return false;

    // A query that could not be filled is not run and empties the targets
    // as a failed one does, the reason in the error text.
    QStringList values;
    const bool found = filled && filling == Filling::Done && m_db.QueryAllToList(sql, values) > 0;
    if (found && values.size() != refs.size()) {
        ShowMessage(ActionTexts::CountMismatch);
        return false;
    }
    for (int i = 0; i < refs.size(); ++i) {
        QWidget* control = nullptr;
        if (!GetControlByRef(form, refs[i], control))
            return false;
        if (!ticks[i]) {
            if (found)
                SetControlValue(control, values[i]);
            else
                SetTextAndRefresh(control, QString());
            continue;
        }
        auto* box = qobject_cast<QAbstractButton*>(control);
        if (!box || !box->isCheckable()) {
            m_db.m_strError = ActionTexts::WrongControl + refs[i];
            return false;
        }
        // Only "0" clears a box; without a value it is cleared and keeps
        // its caption.
        box->setChecked(found && values[i] != u"0");
    }
    // A value that could not go in empties the targets and is told.
    if (!filled || filling == Filling::Refused)
        return ReportRefusedValue(*this, m_db.m_strError, action.GetAttribute(QStringLiteral("values")));
    return true;
}

void RegisterControlQueryActions(CActionDispatcher& dispatcher)
{
    dispatcher.Register(QStringLiteral("query_to_list"), Handler(&CFormActions::QueryToList));
    dispatcher.Register(QStringLiteral("query_to_wnd"), Handler(&CFormActions::QueryToWnd));
    dispatcher.Register(QStringLiteral("query_to_wnds"), Handler(&CFormActions::QueryToWnds));
}
