// Spreadsheet export: a grid's cells written into a new workbook made from
// a template stored in the database, opened with the desktop's spreadsheet
// program.
#include "ActionFamilies.h"
#include "ActionTexts.h"
#include "ExcelTexts.h"
#include "StoredFile.h"
#include "XlsxTemplate.h"
#include "grid/GridModel.h"
#include "grid/ListCtrlEx.h"
#include "state/MessageSink.h"
#include "files/ModuleFolder.h"
#include "text/TextSplit.h"
#include "files/FileHelpers.h"
#include "shell/ShellOpen.h"
#include "xml/XmlNode.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// A name for the new workbook that no earlier export has taken.
QString NewWorkbookName(const QString& templateName, const QString& extension)
{
    // Workbooks are written to the workbook folder under the program folder, so the free-name
    // search below looks there.
    const QString folder = GetModuleFolder() + ExcelTexts::WorkbookFolder + u'/';
    // completeBaseName drops only the last suffix of the template name, and the timestamp has
    // one-second resolution, so two exports in the same second share a stem.
    const QString stem = QFileInfo(templateName).completeBaseName() + u'_'
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString name = stem + extension;
    // The first name tried has no number; while a name is taken, the loop tries stem_2, stem_3 and
    // so on, each with the same extension.
    for (int n = 2; QFileInfo::exists(folder + name); ++n)
        name = stem + u'_' + QString::number(n) + extension;
    return name;
}

} // namespace

// Reads a record uid from the control named by target_id, looks up that record's template name and
// bytes, and writes them to the template folder; fileName returns what ExportExcel must open.
bool CFormActions::FetchExcelTemplate(const CXmlNode& action, D_T1& form, QString& fileName)
{
    const CXmlNode para = action.GetChild(QStringLiteral("para_info"));
    const QString uid =
        GetDlgItemValue(form, para.GetAttributeInt(QStringLiteral("target_id"), 0) + D_T1::ControlIdBase);
    // An empty uid fails without setting any error text.
    if (uid.isEmpty())
        return false;
    const QString table = para.GetAttribute(QStringLiteral("select_table"));
    const QString nameField = para.GetAttribute(QStringLiteral("file_field_name"));
    const QString blobField = para.GetAttribute(QStringLiteral("img_field_name"));
    // Each query is filled at its turn: one that could not be filled is not
    // run and fails as it would, the reason in the error or the detail text.
    QString nameSql = ExcelTexts::SelectName.arg(nameField, table);
    if (!PutValue(nameSql, QStringLiteral("{{uid}}"), uid) || !FillValues(nameSql))
        return false;
    QStringList names;
    if (!m_db.QueryToList(nameSql, {nameField}, names) || names.isEmpty()) {
        // A failed query has given its own texts.
        if (m_db.m_nResult >= 0)
            m_db.m_strError = ExcelTexts::TemplateMissing.arg(uid);
        return false;
    }
    QString fileSql = ExcelTexts::SelectFile.arg(blobField, table);
    const bool filled = PutValue(fileSql, QStringLiteral("{{uid}}"), uid) && FillValues(fileSql);
    if (!filled)
        m_db.m_strErrorInfo = m_db.m_strError;
    QList<QByteArray> buffers;
    QList<int> sizes;
    if (!filled || !m_db.ReadBlobs(fileSql, {blobField}, buffers, sizes) || buffers.isEmpty()) {
        m_db.m_strError = ExcelTexts::TemplateUnreadable;
        return false;
    }
    QString path;
    QString error;
    // Only the first name and the first buffer are used, even if the queries return more.
    if (!WriteStoredFile(ExcelTexts::TemplateFolder, names.first(), buffers.first(), path, error)) {
        m_db.m_strError = ExcelTexts::TemplateNotWritten.arg(error);
        return false;
    }
    // The name is taken from the path that was actually written, so ExportExcel opens exactly that
    // file.
    fileName = QFileInfo(path).fileName();
    return true;
}

bool CFormActions::ExportExcel(const CXmlNode& action, D_T1& form, const QString& fileName)
{
    // target_ids holds the start cell as "row,column", counted from 1. For example, "2,1" gives
    // row 2 and column 1.
    const QString start = action.GetAttribute(QStringLiteral("target_ids"), ExcelTexts::DefaultStart);
    const qsizetype comma = start.indexOf(u',');
    // Without a comma, the whole text is read as the column and startRow stays 0, so the check
    // below rejects it. For example, "5" fails.
    const int startRow = comma < 0 ? 0 : TextToInt(QStringView(start).left(comma));
    const int startColumn = TextToInt(comma < 0 ? QStringView(start) : QStringView(start).sliced(comma + 1));
    if (startRow < 1 || startColumn < 1 || startRow > CXlsxSheet::MaxRow || startColumn > CXlsxSheet::MaxColumn) {
        m_db.m_strError = ExcelTexts::BadStart.arg(start);
        return false;
    }
    const QString tableId = action.GetAttribute(QStringLiteral("table_id"));
    auto* grid = qobject_cast<CListCtrlEx*>(form.GetDlgItem(tableId.toInt() + D_T1::ControlIdBase));
    if (!grid) {
        m_db.m_strError = ActionTexts::WrongControl + tableId;
        return false;
    }
    // An empty grid fails without any error text, and no workbook is written.
    if (grid->GetItemCount() == 0)
        return false;
    QList<int> columns;
    const QString values = action.GetAttribute(QStringLiteral("values"));
    // "values" lists the grid column indexes to export, in order; an empty list writes no cells,
    // but the workbook is still saved.
    if (!values.isEmpty()) {
        QStringList entries;
        SplitString(values, QStringLiteral(","), entries);
        for (const QString& entry : std::as_const(entries))
            columns.append(TextToInt(entry));
    }

    const QString templatePath = GetModuleFolder() + ExcelTexts::TemplateFolder + u'/' + fileName;
    CXlsxTemplate workbook;
    try {
        if (!workbook.Open(ReadWholeFile(templatePath))) {
            // The template's problem picks the message: a missing sheet1, a damaged sheet1, or
            // anything else treated as not a workbook.
            const QString& text = workbook.GetProblem() == CXlsxTemplate::Problem::NoSheet1 ? ExcelTexts::NoSheet1
                : workbook.GetProblem() == CXlsxTemplate::Problem::BadSheet             ? ExcelTexts::BadSheet
                                                                                        : ExcelTexts::NotAWorkbook;
            m_db.m_strError = text.arg(fileName);
            m_db.m_strErrorInfo = workbook.Detail();
            return false;
        }
    } catch (const FileException& e) {
        m_db.m_strError = ExcelTexts::TemplateFileUnreadable.arg(templatePath, e.Reason());
        return false;
    }
    // The texts are read where they stand: the workbook copies them.
    const CGridModel& cells = *grid->GetModel();
    // Grid row r and list entry i land in cell (startRow+r, startColumn+i). For example, start
    // "2,1" with values "3,0" puts row 0's column 3 in cell (2,1) and its column 0 in cell (2,2).
    for (int row = 0; row < grid->GetItemCount(); ++row) {
        for (int i = 0; i < columns.size(); ++i)
            workbook.SetCell(startRow + row, startColumn + i, cells.TextView(row, columns[i]));
    }
    QByteArray bytes;
    if (!workbook.Save(bytes)) {
        m_db.m_strError = ExcelTexts::WriteFailed;
        m_db.m_strErrorInfo = workbook.Detail();
        return false;
    }
    QString path;
    QString error;
    // The new name keeps the template's stem but takes the extension the workbook reports for
    // itself.
    if (!WriteStoredFile(ExcelTexts::WorkbookFolder, NewWorkbookName(fileName, workbook.WorkbookExtension()), bytes,
                         path, error)) {
        m_db.m_strError = ExcelTexts::NotExported.arg(error);
        return false;
    }
    // Without a program for it the workbook still stands in the folder.
    if (!OpenWithShell(path, ExcelTexts::NotOpened, GetShellOpener()))
        ShowMessage(ExcelTexts::NoSpreadsheetProgram);
    // The export counts as done even when the shell could not open the workbook.
    return true;
}

void RegisterExcelExport(CActionDispatcher& dispatcher)
{
    dispatcher.Register(QStringLiteral("export_excel"), [](D_T1& form, const CXmlNode& action, int, const QString&) {
        QString fileName;
        // The export runs only after the template was fetched, and it uses the file name that the
        // fetch wrote.
        return form.m_actions.FetchExcelTemplate(action, form, fileName)
            && form.m_actions.ExportExcel(action, form, fileName);
    });
}
