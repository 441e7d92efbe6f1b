#pragma once

#include "ActionDispatcher.h"
#include "ActionTexts.h"
#include "D_T1.h"
#include "FormActions.h"
#include "sql/SqlFill.h"
#include "xml/XmlNode.h"

#include <QList>

// The registration of each family of handlers, defined in the family's own
// source file.
void RegisterQueryActions(CActionDispatcher& dispatcher);
void RegisterRunSqlActions(CActionDispatcher& dispatcher);
void RegisterControlQueryActions(CActionDispatcher& dispatcher);
void RegisterSaveActions(CActionDispatcher& dispatcher);
void RegisterRowActions(CActionDispatcher& dispatcher);
void RegisterCellActions(CActionDispatcher& dispatcher);
void RegisterControlStateActions(CActionDispatcher& dispatcher);
void RegisterFileActions(CActionDispatcher& dispatcher);
void RegisterWebActions(CActionDispatcher& dispatcher);
void RegisterExcelExport(CActionDispatcher& dispatcher);
void RegisterChartActions(CActionDispatcher& dispatcher);

// The element children of a node, comments and texts left out.
QList<CXmlNode> ElementChildren(const CXmlNode& node);

// The control a reference names, when it is of the kind the action needs;
// otherwise null, with the resolver's text or, for a control of another
// kind, the reference in the error text.
template <typename Control>
Control* ControlOfKind(CFormActions& actions, const D_T1& form, const QString& ref)
{
    QWidget* control = nullptr;
    if (!actions.GetControlByRef(form, ref, control))
        return nullptr;
    auto* typed = qobject_cast<Control*>(control);
    if (!typed)
        actions.m_db.m_strError = ActionTexts::WrongControl + ref;
    return typed;
}

// How the filling of an SQL template ended. A template that cannot be
// filled (a value that does not fit where it stands, a value holding "{{",
// a template that cannot be read) is Refused and never run: the handler
// goes on as after a query of its own that failed, the reason in the error
// text. A control reference that names nothing (or no row to fill from)
// Stopped the handler, with the resolver's text.
enum class Filling { Done, Stopped, Refused };

// FillParamPlaceholders and FillWhereFragments, telling the two failures apart.
Filling FillParams(CFormActions& actions, const CXmlNode& paraInfo, D_T1& form, QString& sql,
                   const CListCtrlEx* deletedFrom = nullptr, int* rowLimit = nullptr);
Filling FillWhere(CFormActions& actions, const CXmlNode& holder, D_T1& form, QString& sql,
                  CFormActions::WhereControls controls = CFormActions::WhereControls::References,
                  int* rowLimit = nullptr);

// "{{id?uid}}" from the key of the first selected row of the grid gridRef
// names (nothing to do without a reference); Stopped when the reference
// fails or no row is selected (no text of its own).
Filling PutSelectedRowKey(CFormActions& actions, const D_T1& form, const QString& gridRef, QString& sql);

// True, with the reason naming the control in the error text, for a
// control text holding U+0000: no database takes it whole.
bool RefuseNulText(CFormActions& actions, const QString& text, const QString& controlRef);

// The one report of a value that cannot go where its token stands, which
// every handler calls (the SQL and the command fillings alike): message
// becomes the error text the event shows, and the log gets the entry at
// once (with the template as the form wrote it), whatever the handler does
// after it. Always false, so that a handler can end with
// `return ReportRefusedValue(...)`; a handler that refuses must fail, never
// leave an empty target in silence. For a message made by
// RefusedValueText, or by the SQL filling (FillSqlValues, which names the
// giver given to PutGivenValue).
bool ReportRefusedValue(CFormActions& actions, const QString& message, const QString& templateText = {});

// The message of a refused value: what gave it (ControlGiver, GridRowGiver,
// PlaceholderGiver), the value, the token and the reason.
QString RefusedValueText(const QString& giver, const QString& token, const QString& value, const QString& reason);

// What gave a value, for a refusal: the control a reference names, by its
// label where the form gives it one (the static text to its left on the
// same line, or just above it; a check box's own caption), else by its
// reference; a grid's selected row; a form-wide placeholder.
// With a token, the token the value fills is named too.
QString ControlGiver(D_T1& form, const QString& controlRef, const QString& token = {});
QString GridRowGiver(const QString& gridRef);
QString PlaceholderGiver(const QString& token);

// CFormActions::PutValue naming the giver of the values, so that a
// refusal of the SQL filling names it too.
bool PutGivenValue(CFormActions& actions, QString& sql, const QString& token, const QStringList& values,
                   const QString& giver);
// PutGivenValue of many tokens in one pass over the template, as one after
// the other (PutSqlTokenValues): false with the first refused value told.
bool PutGivenValues(CFormActions& actions, QString& sql, const QList<SqlTokenValues>& puts);

// A query into targets (QueryIntoTargets) that could not be filled empties
// the targets as one that found nothing does, and the refused value is told
// (ReportRefusedValue, the query as the form wrote it in the log entry).
void RefusedIntoTargets(CFormActions& actions, const QString& targets, const QString& sql, D_T1& form);

// A check query lets the guarded work go on only when it ran and found no
// row: a row refuses with its first value as the database's error text, a
// query that could not run refuses with the database's own text (no answer
// is no yes).
bool CheckPasses(CDbConnection& db, const QString& check);

// The dispatcher's work for a handler of the form's action object.
using FormActionHandler = bool (CFormActions::*)(const CXmlNode& action, D_T1& form);
inline CActionDispatcher::Work Handler(FormActionHandler handler)
{
    return [handler](D_T1& form, const CXmlNode& action, int, const QString&) {
        return (form.m_actions.*handler)(action, form);
    };
}
