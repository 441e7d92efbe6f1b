/*
 * Handles the browse action of an edit box, which is either a stand-alone box or a cell editor
 * inside a grid. BrowseEditBox picks a text dialog, or a picker sub-form when the box's owner form
 * is a D_T1. Each runs modally, and only on acceptance writes its result into the box and into the
 * owning grid's cell. The picker's description comes from a stored form read over the
 * application's connection, or from the box's sub-form. Its result also marks the grid row changed
 * and raises the form's end-of-edit event.
 */
#include "FormBrowse.h"

#include "D_T1.h"
#include "Dialog_TextBox_Info.h"
#include "FormDescription.h"
#include "FormTexts.h"
#include "StoredFormOpener.h"
#include "grid/ListCtrlEx.h"
#include "state/AppState.h"
#include "text/TextScramble.h"
#include "widgets/FileEditCtrl.h"

#include <QApplication>
#include <QFocusEvent>

namespace {

constexpr int ScrambleKey = 1;

CListCtrlEx* OwnerGrid(const CFileEditCtrl& box)
{
    // Null when the box has no owner grid or it is not a CListCtrlEx; callers then treat the box
    // as stand-alone.
    return qobject_cast<CListCtrlEx*>(box.m_pOwnerGrid.data());
}

// The row of a cell editor's grid changed by a browse: marked changed
// unless it is new.
void MarkRowChanged(CListCtrlEx* grid, int row)
{
    if (ItemData* record = grid->GetRowKey(row)) {
        if (record->nState != kRowNew)
            record->nState = kRowChanged;
    }
}

// Loads the picker's description: entry p1 of the popup text from the
// database on the form's own connection, else the box's sub-form. False
// when the database cannot be opened.
bool LoadPicker(D_T1& picker, const CFileEditCtrl& box)
{
    // Split at colons: the second field is the uid, the third the disabled ids and the fourth the
    // hidden ids.
    const QStringList parts = box.m_strPopup.split(u':');
    const QString uid = parts.value(1);
    if (uid.isEmpty()) {
        picker.m_strFormId = box.m_strPopup;
        return picker.LoadDescription(box.m_strSubForm);
    }
    picker.m_strDisabledIds = parts.value(2);
    picker.m_strHiddenIds = parts.value(3);
    CDbConnection db;
    db.SetConnectString(UnscrambleText(theApp().m_strConnectText, ScrambleKey));
    if (!db.Connect())
        return false;
    // The uid stands unquoted in the query: only a number is looked up.
    bool isNumber = false;
    const int number = uid.trimmed().toInt(&isNumber);
    QString form = isNumber ? ReadStoredForm(db, FormTexts::SelectForm.arg(number)) : QString();
    // Closed before the description is loaded; a non-number uid or a missing stored form falls
    // back to the empty form.
    db.Close();
    if (form.isEmpty())
        form = CFormDescription::EmptyForm;
    picker.m_strFormId = QStringLiteral("0");
    picker.m_strMenuUid = uid;
    return picker.LoadDescription(form);
}

void BrowsePicker(CFileEditCtrl& box, D_T1& owner)
{
    // Owned here, so the picker is destroyed on every return path.
    std::unique_ptr<D_T1> picker(owner.NewSubForm(&box, false));
    picker->m_pIndexWnd = &box;
    if (box.m_nOpenBelow == 1) {
        // Global coordinates of the box's bottom-left corner, so the picker opens just under it.
        const QPoint bottomLeft = box.mapToGlobal(box.rect().bottomLeft());
        picker->m_bBelow = true;
        picker->m_nBelowLeft = bottomLeft.x();
        picker->m_nBelowBottom = bottomLeft.y();
    }
    if (!LoadPicker(*picker, box))
        return;
    CListCtrlEx* grid = OwnerGrid(box);
    const int row = box.m_nOwnerRow;
    const int column = box.m_nOwnerColumn;
    if (grid) {
        const ItemData* record = grid->GetRowKey(row);
        // The row's key seeds the picker, or "0" when the row has no record or an empty key.
        picker->m_strInput = record && !record->strKey.isEmpty() ? record->strKey : QStringLiteral("0");
        grid->EndEdit(true);
    }
    QString result;
    // Filled by the picker; the local outlives DoModal.
    picker->m_pReturnSlot = &result;
    if (picker->DoModal() != QDialog::Accepted)
        return;
    box.setText(result);
    if (grid) {
        grid->SetItemText(row, column, result);
        // Unlike the text dialog, the picker marks the row even when the value is unchanged.
        MarkRowChanged(grid, row);
        owner.FireEndEdit(owner.GetDlgCtrlID(grid), row, column);
    } else {
        // The form sees the box leave and take the focus again.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(&box, &out);
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(&box, &in);
    }
}

void BrowseText(CFileEditCtrl& box)
{
    Dialog_TextBox_Info dialog(&box);
    QString result;
    dialog.m_strText = box.text();
    dialog.m_pResult = &result;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    box.setText(result);
    if (CListCtrlEx* grid = OwnerGrid(box)) {
        const QString old = grid->GetItemText(box.m_nOwnerRow, box.m_nOwnerColumn);
        grid->SetItemText(box.m_nOwnerRow, box.m_nOwnerColumn, result);
        // Only a real change marks the row.
        if (result != old)
            MarkRowChanged(grid, box.m_nOwnerRow);
    }
}

} // namespace

void BrowseEditBox(CFileEditCtrl& box)
{
    if (box.m_nBrowseKind == CFileEditCtrl::BrowseTextDialog) {
        BrowseText(box);
        return;
    }
    // Any other kind, or an owner form that is not a D_T1, does nothing.
    if (auto* owner = qobject_cast<D_T1*>(box.m_pOwnerForm.data()); owner && box.m_nBrowseKind == CFileEditCtrl::BrowseFormPicker)
        BrowsePicker(box, *owner);
}
