// The column widths of CListCtrlEx that its user drags, kept in cfg.ini.
#include "grid/ListCtrlEx.h"

#include "grid/GridModel.h"
#include "grid/GridTexts.h"

#include "state/AppState.h"
#include "files/IniFile.h"
#include "text/TextSplit.h"

QString CListCtrlEx::ColumnWidthKey(int menuUid, int tableId, int columnNumber, const QString& userUid)
{
    return GridTexts::kColumnWidthKey.arg(menuUid).arg(tableId).arg(columnNumber).arg(userUid);
}

int CListCtrlEx::ReadColumnWidth(int column) const
{
    const QString text = ReadIniString(GridTexts::kIniFile, GridTexts::kColumnWidthSection,
                                       ColumnWidthKey(m_nMenuUid, m_nTableId, column + 1, theApp().m_strUserUid));
    return text.isEmpty() ? -1 : TextToInt(text);
}

void CListCtrlEx::OnHeaderResized(int column, int, int)
{
    if (m_nCodeResize > 0)
        return;
    // A drag is saved once, when the button comes up; a width changed by a
    // double-click on the border at once.
    if (m_bHeaderPressed) {
        if (!m_resizedByUser.contains(column))
            m_resizedByUser.append(column);
        return;
    }
    SaveColumnWidth(column);
}

void CListCtrlEx::SaveColumnWidth(int column)
{
    if (m_nMenuUid <= 0 || !m_pModel->IsColumn(column))
        return;
    WriteIniString(GridTexts::kIniFile, GridTexts::kColumnWidthSection,
                   ColumnWidthKey(m_nMenuUid, m_nTableId, column + 1, theApp().m_strUserUid),
                   QString::number(GetColumnWidth(column)));
}
