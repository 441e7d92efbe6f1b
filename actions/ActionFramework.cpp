// The shared work of the action handlers: filling SQL templates from the
// form's controls and grid rows, and writing query values into controls.
#include "ActionFamilies.h"
#include "ActionTexts.h"
#include "ControlText.h"
#include "D_T1.h"
#include "FormActions.h"
#include "FormEventRunner.h"
#include "grid/ListCtrlEx.h"
#include "grid/ListHelpers.h"
#include "state/MessageSink.h"
#include "state/AppState.h"
#include "sql/SqlFill.h"
#include "sql/SqlTexts.h"
#include "text/TextSplit.h"
#include "xml/XmlNode.h"

#include <QAbstractButton>
#include <QLabel>

#include <optional>

namespace {

// The element child at index i of a parameter list fills the token this makes from i + 1, so the
// first child fills "{{p1}}" and the third fills "{{p3}}".
QString ParamToken(int number)
{
    return QStringLiteral("{{p%1}}").arg(number);
}

// The references come in the order they are written, and QueryIntoTargets pairs them by position
// with the query's values.
QStringList TargetRefs(const QString& targets)
{
    QStringList refs;
    SplitString(targets, QStringLiteral(";"), refs);
    return refs;
}

// The end of a query into targets that found nothing: every target is
// emptied (a reference that names nothing stops there), and the SQL
// becomes the error text.
void EmptyTargets(CFormActions& actions, const QStringList& refs, const QString& sql, D_T1& form)
{
    // Targets before an unresolved reference are already emptied; the resolver's text then stays
    // as the error text instead of the SQL.
    for (const QString& ref : refs) {
        QWidget* control = nullptr;
        if (!actions.GetControlByRef(form, ref, control))
            return;
        CFormActions::SetTextAndRefresh(control, QString());
    }
    actions.m_db.m_strError = sql;
}

// The label the form gives a control: a static text whose line the
// control's middle crosses and that ends left of it (the nearest), else one
// just above it that overlaps it sideways; a check box or radio button's
// own caption. The trailing colon of a label is left out.
QString ControlLabel(const QWidget* control)
{
    // A checkable button is named by its own caption. A push button has no caption of that kind
    // and goes on to the label search below.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control); button && button->isCheckable())
        return button->text().trimmed();
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return {};
    const QRect place = control->geometry();
    // A label beyond this many pixels counts as unrelated.
    constexpr int Reach = 240; // how far a label may stand from its control
    const QLabel* best = nullptr;
    // Starting one past Reach lets any label in reach beat having no label.
    int bestDistance = Reach + 1;
    bool bestBeside = false;
    for (const QObject* child : parent->children()) {
        const auto* label = qobject_cast<const QLabel*>(child);
        if (!label || label == control || label->text().trimmed().isEmpty())
            continue;
        const QRect at = label->geometry();
        // Beside means the label's height spans the control's vertical centre and its right edge
        // ends at most 2 pixels past the control's left edge. For example, a control at left 100
        // accepts a label whose right edge is at 101.
        const bool beside = at.top() <= place.center().y() && at.bottom() >= place.center().y()
            && at.right() <= place.left() + 2;
        // Above means the label's bottom is at most 2 pixels below the control's top, and the two
        // overlap sideways.
        const bool above = at.bottom() <= place.top() + 2 && at.right() > place.left() && at.left() < place.right();
        // This is the horizontal gap for a label beside and the vertical gap for one above.
        // Because of the 2-pixel tolerance it can be slightly negative.
        const int distance = beside ? place.left() - at.right() : place.top() - at.bottom();
        if ((!beside && !above) || distance > Reach)
            continue;
        // A label beside the control wins over one above it.
        if ((beside && !bestBeside) || (beside == bestBeside && distance < bestDistance)) {
            // The comparison is strict, so on equal distance the label met first among the
            // parent's children stays.
            best = label;
            bestDistance = distance;
            bestBeside = beside;
        }
    }
    if (!best)
        return {};
    QString text = best->text().trimmed();
    // Both ASCII and full-width colons are stripped, as many as trail. For example, "Name：:"
    // becomes "Name".
    while (text.endsWith(u':') || text.endsWith(u'：'))
        text.chop(1);
    return text.trimmed();
}

} // namespace

// The detail text is replaced only when a template is given. Without one, the log entry carries
// whatever detail the connection held before.
bool ReportRefusedValue(CFormActions& actions, const QString& message, const QString& templateText)
{
    actions.m_db.m_strError = message;
    if (!templateText.isEmpty())
        actions.m_db.m_strErrorInfo = ActionTexts::RefusedTemplate.arg(templateText);
    CFormEventRunner::WriteLog(message + QStringLiteral("\n\n") + actions.m_db.m_strErrorInfo);
    return false;
}

QString RefusedValueText(const QString& giver, const QString& token, const QString& value, const QString& reason)
{
    return SqlTexts::RefusedValueText(giver, token, value, reason);
}

QString ControlGiver(D_T1& form, const QString& controlRef, const QString& token)
{
    // The reference is looked up without touching the error text.
    CFormActions& actions = form.m_actions;
    const QString error = actions.m_db.m_strError;
    QWidget* control = nullptr;
    // An empty reference skips the lookup, and a lookup that succeeds but gives a null control
    // counts as not found. Either way the giver falls back to the bare reference.
    const bool found = !controlRef.isEmpty() && actions.GetControlByRef(form, controlRef, control) && control;
    actions.m_db.m_strError = error;
    // Without a label, the texts without a label are used, and they carry only the reference and,
    // when given, the token.
    const QString label = found ? ControlLabel(control) : QString();
    if (!token.isEmpty())
        return label.isEmpty() ? ActionTexts::ControlWithoutLabelAtToken.arg(controlRef, token)
                               : ActionTexts::ControlWithLabelAtToken.arg(label, controlRef, token);
    return label.isEmpty() ? ActionTexts::ControlWithoutLabel.arg(controlRef)
                           : ActionTexts::ControlWithLabel.arg(label, controlRef);
}

QString GridRowGiver(const QString& gridRef)
{
    return ActionTexts::GridRowValue.arg(gridRef);
}

QString PlaceholderGiver(const QString& token)
{
    // The token plays no part: every form-wide placeholder is named by the same text.
    Q_UNUSED(token);
    return ActionTexts::PlaceholderValue;
}

bool PutGivenValue(CFormActions& actions, QString& sql, const QString& token, const QStringList& values,
                   const QString& giver)
{
    // A single value goes through the many-token path, so its refusal is worded the same way.
    return PutGivenValues(actions, sql, {{token, values, giver}});
}

bool PutGivenValues(CFormActions& actions, QString& sql, const QList<SqlTokenValues>& puts)
{
    // The result is the index of the first refused put, or negative when every value went in. The
    // refused put's giver, token and values, joined with commas, make the message.
    const qsizetype refused = PutSqlTokenValues(sql, puts);
    if (refused < 0)
        return true;
    const SqlTokenValues& put = puts[refused];
    actions.m_db.m_strError =
        RefusedValueText(put.giver, put.token, put.values.join(u','), SqlTexts::TokenInValueReason);
    return false;
}

QList<CXmlNode> ElementChildren(const CXmlNode& node)
{
    QList<CXmlNode> children;
    const CXmlNodes list = node.GetChildren();
    for (int i = 0; i < list.GetCount(); ++i) {
        const CXmlNode child = list[i];
        if (!child.GetName().isEmpty())
            children.append(child);
    }
    return children;
}

// A check query lets the guarded work go on only when it ran and found no
// row: a row refuses with its first value as the text, a query that could
// not run refuses with the database's text.
bool CheckPasses(CDbConnection& db, const QString& check)
{
    // An empty check needs no query and always passes.
    if (check.isEmpty())
        return true;
    QString refusal;
    // A found row refuses, and its value becomes the error text.
    if (db.QueryValue(check, refusal)) {
        db.m_strError = refusal;
        return false;
    }
    // With no row, the check passes only when the query ran; a negative result leaves the
    // database's own text as the error.
    return db.m_nResult >= 0;
}

bool CFormActions::GetGridByRef(const D_T1& form, const QString& ref, CListCtrlEx*& grid)
{
    // On failure, ControlOfKind has already set the error text, either from the resolver or naming
    // the wrong kind of control.
    grid = ControlOfKind<CListCtrlEx>(*this, form, ref);
    return grid != nullptr;
}

bool CFormActions::PutValue(QString& sql, const QString& token, const QString& value)
{
    return PutValue(sql, token, QStringList{value});
}

bool CFormActions::PutValue(QString& sql, const QString& token, const QStringList& values)
{
    // An empty giver: refusals from this path name no control.
    return PutGivenValue(*this, sql, token, values, {});
}

bool CFormActions::FillValues(QString& sql)
{
    // The dialect follows the application's configured database type. A refusal leaves its reason
    // in the error text.
    return FillSqlValues(sql, SqlDialectOf(theApp().m_strDbType), m_db.m_strError);
}

bool CFormActions::ExpandFormPlaceholders(const D_T1& form, const QString& filled, QString& sql, int* rowLimit)
{
    QString expanded;
    // The SQL is replaced only on success; on failure the caller's text is left as it was.
    if (!form.ExpandSqlPlaceholders(filled, expanded, m_db.m_strError, rowLimit))
        return false;
    sql = expanded;
    return true;
}

Filling FillParams(CFormActions& actions, const CXmlNode& paraInfo, D_T1& form, QString& sql,
                   const CListCtrlEx* deletedFrom, int* rowLimit)
{
    // The row limit is reset before any return, including the one for an empty template.
    if (rowLimit)
        *rowLimit = 0;
    // An empty template resolves no control and succeeds.
    if (sql.isEmpty())
        return Filling::Done;
    QString filled = sql;
    // Every reference is looked at, also after a value that cannot go in;
    // the values before the first text holding U+0000 go in together.
    QList<SqlTokenValues> puts;
    qsizetype nulAt = -1;
    QString nulText;
    QString nulRef;
    const QList<CXmlNode> children = ElementChildren(paraInfo);
    for (int i = 0; i < children.size(); ++i) {
        // The "value" attribute names the control; "wnd" is read only when "value" is empty.
        QString ref = children[i].GetAttribute(QStringLiteral("value"));
        if (ref.isEmpty())
            ref = children[i].GetAttribute(QStringLiteral("wnd"));
        QWidget* control = nullptr;
        // An unresolved reference stops at once, even after a NUL text was seen; that refusal is
        // then never reported.
        if (!actions.GetControlByRef(form, ref, control))
            return Filling::Stopped;
        // After a NUL text, later references are still resolved but give no values.
        if (nulAt >= 0)
            continue;
        const QString text = GetControlText(control);
        if (text.contains(QChar(0))) {
            nulAt = i;
            nulText = text;
            nulRef = ref;
            continue;
        }
        // The giver is worked out now, so that a refusal can name the control's label.
        puts.append({ParamToken(i + 1), {text}, ControlGiver(form, ref)});
    }
    // RefuseNulText runs only when the puts went in. So a refused value among earlier children
    // keeps its text over the NUL reason.
    const bool refused = !PutGivenValues(actions, filled, puts) || (nulAt >= 0 && RefuseNulText(actions, nulText, nulRef));
    // Keys are numbers and go in as a list; a key that is no number goes in
    // only escaped inside a literal.
    if (refused
        || !actions.PutValue(filled, QStringLiteral("{{deleted_uid_0}}"),
                             actions.m_deletedUids.Joined(deletedFrom).split(u','))
        || !actions.ExpandFormPlaceholders(form, filled, sql, rowLimit))
        return Filling::Refused;
    return Filling::Done;
}

Filling FillWhere(CFormActions& actions, const CXmlNode& holder, D_T1& form, QString& sql,
                  CFormActions::WhereControls controls, int* rowLimit)
{
    // The caller's SQL changes only through the final expansion, so a Stopped or Refused filling
    // leaves it untouched.
    QString filled = sql;
    // Every reference is looked at, also after a value that cannot go in;
    // the reason of that value is what the error text keeps.
    std::optional<QString> refusal;
    const QList<CXmlNode> children = ElementChildren(holder.GetChild(QStringLiteral("para_info_where")));
    for (int i = 0; i < children.size(); ++i) {
        QString value;
        QString ref = children[i].GetAttribute(QStringLiteral("value"));
        if (controls == CFormActions::WhereControls::FormIds) {
            // In this mode "value" is a form id, offset by ControlIdBase, and the number stands as
            // the reference that refusals name.
            const int id = children[i].GetAttributeInt(QStringLiteral("value"), 0);
            value = GetControlText(form.GetDlgItem(id + D_T1::ControlIdBase));
            ref = QString::number(id);
        } else {
            QWidget* control = nullptr;
            // When the mode is neither FormIds nor References, an unresolved reference gives an
            // empty value, which drops its fragment.
            if (actions.GetControlByRef(form, ref, control))
                value = CFormActions::GetWindowValue(control);
            else if (controls == CFormActions::WhereControls::References)
                return Filling::Stopped;
        }
        // Only the first refusal is kept. Its text is copied because later lookups may overwrite
        // the error text.
        if (!refusal && RefuseNulText(actions, value, ref))
            refusal = actions.m_db.m_strError;
        QString fragment;
        // An empty value, or any value after a refusal, leaves the fragment empty. For example, a
        // blank control turns "{{p2}}" into nothing, and that condition drops out.
        if (!value.isEmpty() && !refusal) {
            fragment = children[i].GetAttribute(QStringLiteral("where"));
            if (!PutGivenValue(actions, fragment, QStringLiteral("{{self}}"), {value}, ControlGiver(form, ref)))
                refusal = actions.m_db.m_strError;
        }
        // The replacement happens even after a refusal, so that every later reference is still
        // checked.
        filled.replace(ParamToken(i + 1), fragment);
    }
    if (refusal) {
        // The first refusal's text is put back, since later lookups may have replaced it.
        actions.m_db.m_strError = *refusal;
        return Filling::Refused;
    }
    return actions.ExpandFormPlaceholders(form, filled, sql, rowLimit) ? Filling::Done : Filling::Refused;
}

bool CFormActions::FillParamPlaceholders(const CXmlNode& paraInfo, D_T1& form, QString& sql,
                                         const CListCtrlEx* deletedFrom, int* rowLimit)
{
    // Stopped and Refused both come out as false here, and the caller cannot tell them apart.
    return FillParams(*this, paraInfo, form, sql, deletedFrom, rowLimit) == Filling::Done;
}

bool CFormActions::FillWhereFragments(const CXmlNode& holder, D_T1& form, QString& sql, WhereControls controls,
                                      int* rowLimit)
{
    return FillWhere(*this, holder, form, sql, controls, rowLimit) == Filling::Done;
}

bool CFormActions::BuildRowFilter(const CXmlNode& holder, QString& sql, D_T1& form, CListCtrlEx* grid, int row)
{
    // With no grid, or no key for the row, "{{id?uid}}" is filled with an empty text.
    const ItemData* record = grid ? grid->GetRowKey(row) : nullptr;
    QString filled = sql;
    if (!PutValue(filled, QStringLiteral("{{id?uid}}"), record ? record->strKey : QString()))
        return false;
    // Without a para_info_where child the loop has nothing to do; the
    // statement is still filled here, once, like one with fragments.
    const CXmlNodePtr where = holder.GetChild(QStringLiteral("para_info_where"));
    const QList<CXmlNode> children = where->IsNull() ? QList<CXmlNode>() : ElementChildren(*where);
    for (int i = 0; i < children.size(); ++i) {
        // 1 to 49 are columns of the row (from 1), 50 and above controls.
        const int source = children[i].GetAttributeInt(QStringLiteral("value"), 0);
        QString value;
        // A source of 0 or below, or a column with no grid, gives an empty value and so an empty
        // fragment.
        if (source >= 50)
            value = GetControlText(form.GetDlgItem(source + D_T1::ControlIdBase));
        else if (source >= 1 && grid)
            value = grid->GetItemText(row, source - 1);
        QString fragment;
        if (!value.isEmpty()) {
            fragment = children[i].GetAttribute(QStringLiteral("where"));
            // A value from a grid column has no giver to name.
            const QString giver = source >= 50 ? ControlGiver(form, QString::number(source)) : QString();
            // Unlike FillWhere, the first refused value ends the filling at once.
            if (!PutGivenValue(*this, fragment, QStringLiteral("{{self}}"), {value}, giver))
                return false;
        }
        filled.replace(ParamToken(i + 1), fragment);
    }
    // No row limit is asked for here.
    return ExpandFormPlaceholders(form, filled, sql);
}

bool RefuseNulText(CFormActions& actions, const QString& text, const QString& controlRef)
{
    // A text without U+0000 leaves the error text as it was.
    if (!text.contains(QChar(0)))
        return false;
    actions.m_db.m_strError = ActionTexts::NulInControl.arg(controlRef);
    return true;
}

Filling PutSelectedRowKey(CFormActions& actions, const D_T1& form, const QString& gridRef, QString& sql)
{
    // With no grid named, the template is left unfilled and the handler goes on.
    if (gridRef.isEmpty())
        return Filling::Done;
    CListCtrlEx* grid = nullptr;
    int row = -1;
    // Both failures stop the handler; a missing selection sets no error text of its own.
    if (!actions.GetGridByRef(form, gridRef, grid) || !GetSelectedListItem(grid, row))
        return Filling::Stopped;
    return PutGivenValue(actions, sql, QStringLiteral("{{id?uid}}"), {grid->GetRowKey(row)->strKey},
                         GridRowGiver(gridRef))
        ? Filling::Done
        : Filling::Refused;
}

bool CFormActions::FillRowTokens(QString& sql, CListCtrlEx* grid, int row, int firstNumber)
{
    const ItemData* record = grid ? grid->GetRowKey(row) : nullptr;
    if (!record) {
        // A missing grid or row key refuses with the text asking the user to select a record.
        m_db.m_strError = ActionTexts::SelectRecord;
        return false;
    }
    QList<SqlTokenValues> puts{{QStringLiteral("{{id?uid}}"), {record->strKey}, {}}};
    for (int column = 0; column < grid->GetColumnCount(); ++column)
        puts.append({QStringLiteral("{{id?%1}}").arg(column + firstNumber), {grid->GetItemText(row, column)}, {}});
    return PutGivenValues(*this, sql, puts);
}

bool CFormActions::QueryIntoTargets(const QString& targets, const QString& sql, D_T1& form)
{
    // Empty targets fail without running the query and without setting an error text.
    if (targets.isEmpty())
        return false;
    const QStringList refs = TargetRefs(targets);
    QStringList values;
    if (m_db.QueryAllToList(sql, values) > 0) {
        // For example, targets "a;b" with three values show the mismatch message and write
        // nothing.
        if (values.size() != refs.size()) {
            ShowMessage(ActionTexts::CountMismatch);
            return false;
        }
        for (int i = 0; i < refs.size(); ++i) {
            QWidget* control = nullptr;
            // An unresolved reference stops midway, and the targets before it keep their new
            // values.
            if (!GetControlByRef(form, refs[i], control))
                return false;
            SetControlValue(control, values[i]);
        }
        return true;
    }
    // A query that found nothing, or failed, empties the targets and leaves the SQL as the error
    // text.
    EmptyTargets(*this, refs, sql, form);
    return false;
}

void RefusedIntoTargets(CFormActions& actions, const QString& targets, const QString& sql, D_T1& form)
{
    // The refusal is taken before EmptyTargets replaces the error text with the SQL.
    const QString refusal = actions.m_db.m_strError;
    if (!targets.isEmpty())
        EmptyTargets(actions, TargetRefs(targets), sql, form);
    // Reporting puts the refusal back as the error text and logs the query as the form wrote it.
    ReportRefusedValue(actions, refusal, sql);
}

// This does the same as CheckPasses, on the action object's own connection.
bool CFormActions::CheckQueryAllows(const QString& sql)
{
    if (sql.isEmpty())
        return true;
    QString refusal;
    if (m_db.QueryValue(sql, refusal)) {
        m_db.m_strError = refusal;
        return false;
    }
    return m_db.m_nResult >= 0;
}
