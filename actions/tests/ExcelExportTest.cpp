// The spreadsheet export: a grid written into a copy of a template stored in
// the database, read back with an independent reader (Python's openpyxl).
#include "ActionFormTest.h"
#include "ExcelTexts.h"
#include "FakeOpener.h"
#include "SmallDisk.h"
#include "TempFolder.h"
#include "XlsxNumber.h"
#include "XlsxSheet.h"
#include "XlsxStyles.h"
#include "ZipArchive.h"
#include "grid/ListCtrlEx.h"
#include "files/ModuleFolder.h"
#include "sql/SqlTexts.h"
#include "shell/ShellOpen.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QUrl>

namespace {

// A template with a styled header row, a styled empty cell where the export
// writes, a cell outside the written block, shared strings, and a second
// sheet. The export's sheet is called "Sheet1" here.
QByteArray MakeTemplate(const QString& firstSheetName = "Sheet1", bool withSheetData = true, bool withStyles = true)
{
    // QMap keeps its keys sorted, so the zip parts are written in key order. The workbook lists
    // the "其他" sheet first, on sheet2.xml, and the named sheet second, on sheet1.xml. An export
    // must therefore find its sheet by name, not by position. sheet2's relationship target is
    // absolute and sheet1's is relative, so both forms must resolve. The content type names a
    // template, and the test checks that an export turns it into a plain workbook.
    QMap<QString, QByteArray> parts{
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         QString(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="其他" sheetId="2" r:id="rId2"/><sheet name="%1" sheetId="1" r:id="rId1"/></sheets></workbook>)")
             .arg(firstSheetName)
             .toUtf8()},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml",
         withSheetData ? R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:D5"/><cols><col min="1" max="1" width="20" customWidth="1"/></cols><sheetData>
  <row r="1" spans="1:3"><c r="A1" s="1" t="s"><v>0</v></c><c r="B1" s="1" t="s"><v>1</v></c><c r="C1" s="1" t="inlineStr"><is><t>备注</t></is></c></row>
  <row r="2"><c r="B2" s="2"/></row>
  <row r="5"><c r="D5"><v>99</v></c></row>
</sheetData><mergeCells count="1"><mergeCell ref="E1:F1"/></mergeCells></worksheet>)"
                       : R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"/>)"},
        {"xl/worksheets/sheet2.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>keep</t></is></c><c r="B1" s="2"><v>1.5</v></c></row></sheetData></worksheet>)"},
        {"xl/sharedStrings.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2"><si><t>名称</t></si><si><t>数量</t></si></sst>)"},
        {"xl/styles.xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="#,##0.00"/></numFmts><fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)"},
    };
    // Without styles, the styles part, its relationship type and its content type override all go.
    // The s="1" and s="2" attributes are also removed, so no cell refers to a style that is not
    // there.
    if (!withStyles) {
        parts.remove("xl/styles.xml");
        parts["xl/_rels/workbook.xml.rels"].replace("Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"", "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/other\" Target=\"other.xml\"");
        parts["[Content_Types].xml"].replace("<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>", "");
        for (const char* sheet : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"})
            parts[sheet].replace(" s=\"1\"", "").replace(" s=\"2\"", "");
    }
    CZipArchive zip;
    // Zip failures are only expectations, so the caller still gets bytes and its own checks show
    // what went wrong.
    EXPECT_TRUE(zip.Create());
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it)
        zip.Put(it.key(), it.value());
    QByteArray bytes;
    EXPECT_TRUE(zip.Save(bytes)) << zip.Error().toStdString();
    return bytes;
}

// Every cell of every sheet as openpyxl reads it: {"sheet!A1": [value, type,
// bold, number format]}, and the main content type; empty when python3 or
// openpyxl is missing (reason says which). Texts are read with the workbook
// escapes (_xHHHH_) undone, as a spreadsheet program shows them.
const char* const Reader = R"(
import json, re, sys, zipfile
try:
    import openpyxl
except ImportError:
    print(json.dumps({"missing": "openpyxl"})); sys.exit(0)
book = openpyxl.load_workbook(sys.argv[1])
def shown(value):
    if isinstance(value, str):
        return re.sub("_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), value)
    return value
cells = {}
for ws in book.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None or c.style_id:
                cells[ws.title + "!" + c.coordinate] = [shown(c.value), type(c.value).__name__, bool(c.font.b), c.number_format]
types = zipfile.ZipFile(sys.argv[1]).read("[Content_Types].xml").decode()
print(json.dumps({"cells": cells, "sheets": book.sheetnames, "types": types}, ensure_ascii=False))
)";

QJsonObject ReadBack(const QString& path, QString& reason)
{
    // Debian's own Python is the one its python3-openpyxl belongs to.
    QProcess python;
    // /usr/bin/python3 is used when it exists; otherwise python3 is looked up on the PATH.
    python.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", {"-c", Reader, path});
    // If python3 does not start within 10 s, it counts as not installed, and the caller skips
    // rather than fails.
    if (!python.waitForStarted(10000)) {
        reason = "python3 is not installed";
        return {};
    }
    python.waitForFinished(60000);
    // Any output that is not one JSON object gives an empty object here.
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    if (result.isEmpty() && python.exitCode() == 0 && python.readAllStandardOutput().isEmpty())
        reason = "python3 gave no answer";
    // Only the "could not read" reason is a failure for callers. Every other reason makes them
    // skip the test.
    if (result.contains("missing"))
        reason = "python3-openpyxl is not installed";
    else if (result.isEmpty())
        reason = "openpyxl could not read the workbook: " + QString::fromUtf8(python.readAllStandardError());
    return result;
}

std::string Json(const QJsonValue& value)
{
    // QJsonDocument serialises only arrays and objects, so the value goes inside a one-element
    // array. The compact text then shows scalars and their number kinds too: 12 gives "[12]" and
    // 3.5 gives "[3.5]".
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

class ExcelExportTest : public ActionFormTest
{
protected:
    void SetUp() override
    {
        ActionFormTest::SetUp();
        // A fatal failure in the base SetUp leaves nothing to set up here.
        if (HasFatalFailure())
            return;
        // The program folder becomes the temporary folder, so the export's xltx/ and temp/ folders
        // are made inside it.
        SetModuleFolderOverride(m_program.path());
        // Exported workbooks are recorded by local path and reported as opened, instead of being
        // handed to the desktop.
        m_shellOpener = [this](const QUrl& url) {
            m_opened << url.toLocalFile();
            return true;
        };
        // The key column and blob types come from the kind under test.
        Exec("CREATE TABLE tpl (uid_0 " + KeyColumn() + ", file_name_0 VARCHAR(260), file_0 " + BlobType() + ")");
        StoreTemplate("报表模板.xltx", MakeTemplate());
    }

    void TearDown() override
    {
        SetModuleFolderOverride(QString());
        ActionFormTest::TearDown();
    }

    void StoreTemplate(const QString& name, const QByteArray& bytes)
    {
        // Deleting first keeps uid 1 as the only record, so each StoreTemplate replaces the
        // template that box 5's default value names.
        Exec("DELETE FROM tpl");
        ASSERT_TRUE(m_db.ExecuteCommand("INSERT INTO tpl (uid_0, file_name_0, file_0) VALUES (1, ?, ?)",
                                        {name, bytes}));
    }

    // A grid of three columns with the rows given, a box 5 holding the
    // template's uid, and button 9 exporting with the attributes given.
    void OpenExport(const QString& attributes, const QList<QStringList>& rows, const QString& fileField = "file_0")
    {
        // Box 5's value 1 is the uid that para_info looks up in tpl. fileField becomes
        // img_field_name as written, so a caller can put extra text into the template query, as
        // "file_0 --" does.
        Open("<table id='7' pos='0,0,400,200'><PARA><col_info><col id='1' name='名称' width='80'/>"
             "<col id='2' name='数量' width='60'/><col id='3' name='备注' width='60'/></col_info></PARA></table>"
             "<textbox id='5' pos='0,210,100,230' value='1'/>"
             "<button id='9' pos='0,240,60,260' value='导出'><ACTION><CLICK><export_excel table_id='7' "
             + attributes
             + "><para_info target_id='5' select_table='tpl' file_field_name='file_name_0' img_field_name='" + fileField
             + "'/>"
               "</export_excel></CLICK></ACTION></button>");
        auto* grid = qobject_cast<CListCtrlEx*>(Control(7));
        // Each row's first text makes the row, and the rest fill columns 1 onwards. A shorter row
        // leaves its later cells as the grid leaves them.
        for (int r = 0; r < rows.size(); ++r) {
            grid->InsertRow(r, rows[r].value(0));
            for (int c = 1; c < rows[r].size(); ++c)
                grid->SetItemText(r, c, rows[r][c]);
        }
        // Clearing here keeps anything that opening the form produced out of the export's checks.
        m_messages.clear();
        m_opened.clear();
    }

    // Exports with button 9 and reads the one workbook made back: its cells
    // as ReadBack gives them; none when the test failed or was skipped here
    // (no python3 or openpyxl), and the caller then returns.
    void ExportAndReadBack(QJsonObject& cells)
    {
        // Cells start empty, so a failure or a skip below leaves them empty and the caller's
        // isEmpty check returns. GTEST_SKIP ends only this helper; it marks the test skipped.
        cells = {};
        Fire(9);
        // Exactly one workbook must reach the opener. The messages then explain an export that did
        // not.
        if (m_opened.size() != 1) {
            ADD_FAILURE() << m_opened.size() << " workbooks opened; " << m_messages.join("\n").toStdString();
            return;
        }
        QString reason;
        const QJsonObject book = ReadBack(m_opened[0], reason);
        if (!reason.isEmpty() && !reason.contains("could not read"))
            GTEST_SKIP() << reason.toStdString();
        cells = book["cells"].toObject();
        if (cells.isEmpty())
            ADD_FAILURE() << reason.toStdString();
    }

    QStringList Workbooks() const
    {
        // m_program.path() ends with a separator, so this is the program folder's temp/ subfolder.
        return QDir(m_program.path() + "temp").entryList(QDir::Files);
    }

    TempFolder m_program;
    // m_opened holds one local path per workbook handed to the opener. The opener always reports
    // success.
    QStringList m_opened;
};

TEST_P(ExcelExportTest, GridLandsInTheCopyWithTheTemplateKept)
{
    // The rows cover a plain integer, a decimal, an empty text, a leading zero, a negative number
    // and XML special characters.
    OpenExport("values='0,1,2'", {{"苹果", "12", "红"}, {"香蕉", "3.5", ""}, {"007", "-2", "a&b<c> \"q\""}});
    Fire(9);
    ASSERT_TRUE(m_messages.isEmpty()) << m_messages.join("\n").toStdString();
    ASSERT_EQ(m_opened.size(), 1);
    // The workbook is named after the template, followed by "_" and ".xlsx", in temp/. The
    // template copy keeps its own name in xltx/.
    EXPECT_TRUE(m_opened[0].startsWith(m_program.path() + "temp/报表模板_"));
    EXPECT_TRUE(m_opened[0].endsWith(".xlsx"));
    EXPECT_TRUE(QFile::exists(m_program.path() + "xltx/报表模板.xltx"));

    QString reason;
    const QJsonObject book = ReadBack(m_opened[0], reason);
    if (!reason.isEmpty() && !reason.contains("could not read"))
        GTEST_SKIP() << reason.toStdString();
    ASSERT_TRUE(book.contains("types")) << reason.toStdString() << QJsonDocument(book).toJson().toStdString();
    const QString types = book["types"].toString();
    EXPECT_TRUE(types.contains("spreadsheetml.sheet.main+xml"));
    EXPECT_FALSE(types.contains("template"));
    EXPECT_EQ(book["sheets"].toVariant().toStringList(), (QStringList{"其他", "Sheet1"}));

    // [value, type, bold, number format] of every cell there is.
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "Sheet1!A1": ["名称", "str", true, "General"],
        "Sheet1!B1": ["数量", "str", true, "General"],
        "Sheet1!C1": ["备注", "str", true, "General"],
        "Sheet1!A2": ["苹果", "str", false, "General"],
        "Sheet1!B2": [12, "int", false, "0"],
        "Sheet1!C2": ["红", "str", false, "General"],
        "Sheet1!A3": ["香蕉", "str", false, "General"],
        "Sheet1!B3": [3.5, "float", false, "0.0"],
        "Sheet1!A4": ["007", "str", false, "General"],
        "Sheet1!B4": [-2, "int", false, "0"],
        "Sheet1!C4": ["a&b<c> \"q\"", "str", false, "General"],
        "Sheet1!D5": [99, "int", false, "General"],
        "其他!A1": ["keep", "str", false, "General"],
        "其他!B1": [1.5, "float", false, "#,##0.00"]
    })").object();
    const QJsonObject cells = book["cells"].toObject();
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(Json(cells[it.key()]), Json(it.value())) << it.key().toStdString();
    // Equal key lists mean the export wrote no cell beyond these, not even a styled empty one.
    EXPECT_EQ(cells.keys(), expected.keys());
}

// A text that is not a plain decimal number stays the text the grid shows,
// character for character.
TEST_P(ExcelExportTest, CellsHoldTheShownTextsExactly)
{
    // Every text here misses a plain decimal in some way: a sign, a leading zero, -0, an exponent,
    // too many digits, spaces, a date, a boolean, a formula, misplaced commas, a trailing dot,
    // control characters, line breaks or escape lookalikes. The reader undoes _xHHHH_ escapes, so
    // exact equality means that literal lookalikes such as "_x0041_" were escaped by the writer.
    const QList<QStringList> rows = {
        {"007", "+123", "-0"},
        {"1e5", "12345678901234567890", " 7"},
        {"2024-01-02", "TRUE", "=SUM(A1)"},
        {"-0.00", "1,23", "12."},
        {QString("a") + QChar(1) + "b" + QChar(0x1F) + "c", "行一\r\n行二\r末", "_x0041_"},
        {"制表\t换行\n", "_x00e9__X0041__x12_", QString("😀") + QChar(0xFFFF) + "_"},
    };
    OpenExport("values='0,1,2'", rows);
    QJsonObject cells;
    ExportAndReadBack(cells);
    if (cells.isEmpty())
        return;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 3; ++c) {
            // Row 1 holds the header, so data row r lands on sheet row r + 2 from column A.
            const QString name = "Sheet1!" + CXlsxSheet::CellName(r + 2, c + 1);
            const QJsonArray cell = cells[name].toArray();
            EXPECT_EQ(cell.at(0).toString(), rows[r][c]) << name.toStdString();
            EXPECT_EQ(cell.at(1).toString(), "str") << name.toStdString();
        }
    }
}

// A plain decimal number becomes a number whose format shows the grid's
// text: the sum of a column is a sum, and the cell still reads as it did.
TEST_P(ExcelExportTest, PlainNumbersAreNumbersShownAsTheGridShowsThem)
{
    // The format keeps the text's decimal places, for example "-12.50" gives "0.00", and a text
    // with commas gets "#,##0". A 16-digit text stays a text.
    const struct {
        QString text;
        QJsonValue value;
        QString type;
        QString format;
    } cases[] = {
        {"12", 12, "int", "0"},
        {"-12.50", -12.5, "float", "0.00"},
        {"1,234.50", 1234.5, "float", "#,##0.00"},
        {"-1,000,000", -1000000, "int", "#,##0"},
        {"0", 0, "int", "0"},
        {"0.000120", 0.00012, "float", "0.000000"},
        {"123456789012345", 123456789012345.0, "int", "0"},
        {"0.12345678901234", 0.12345678901234, "float", "0.00000000000000"},
        {"1.50", 1.5, "float", "0.00"}, // a format used twice is one format
        // More digits than a spreadsheet keeps: a text.
        {"1234567890123456", "1234567890123456", "str", "General"},
        {"0.1234567890123456", "0.1234567890123456", "str", "General"},
    };
    QList<QStringList> rows;
    for (const auto& c : cases)
        rows.append({c.text});
    // Over the bold header row: a number keeps its cell's looks.
    OpenExport("values='0' target_ids='1,1'", rows);
    QJsonObject cells;
    ExportAndReadBack(cells);
    if (cells.isEmpty())
        return;
    for (int r = 0; r < int(std::size(cases)); ++r) {
        const auto& c = cases[r];
        const QString name = "Sheet1!A" + QString::number(r + 1);
        EXPECT_EQ(Json(cells[name]), Json(QJsonArray{c.value, c.type, r == 0, c.format})) << name.toStdString();
    }
    // The template's own formats are all still there.
    EXPECT_EQ(Json(cells["其他!B1"]), Json(QJsonArray{1.5, "float", false, "#,##0.00"}));
}

// A template without a styles part has no room for number formats: its
// cells get the texts, as they are.
TEST_P(ExcelExportTest, WithoutStylesNumbersStayTexts)
{
    StoreTemplate("无样式.xltx", MakeTemplate("Sheet1", true, false));
    OpenExport("values='0,1'", {{"12", "-3.50"}});
    QJsonObject cells;
    ExportAndReadBack(cells);
    if (cells.isEmpty())
        return;
    // A12 and B2 keep their exact texts "12" and "-3.50", because no number formats can be added.
    EXPECT_EQ(Json(cells["Sheet1!A2"].toArray()[0]), Json("12"));
    EXPECT_EQ(Json(cells["Sheet1!B2"].toArray()[0]), Json("-3.50"));
}

TEST_P(ExcelExportTest, StartCellAndColumnOrderAreTheActionsChoice)
{
    // values '2,0' takes grid column 2 and then column 0, and target_ids '5,3' starts at row 5,
    // column 3. Column 2 lands in C and column 0 in D, and grid column 1 is not written.
    OpenExport("values='2,0' target_ids='5,3'", {{"a", "1", "x"}, {"b", "2", "y"}});
    QJsonObject cells;
    ExportAndReadBack(cells);
    if (cells.isEmpty())
        return;
    EXPECT_EQ(cells["Sheet1!C5"].toArray()[0], "x");
    EXPECT_EQ(cells["Sheet1!D5"].toArray()[0], "a");  // over the template's 99
    EXPECT_EQ(cells["Sheet1!C6"].toArray()[0], "y");
    EXPECT_EQ(cells["Sheet1!D6"].toArray()[0], "b");
    // An absent cell gives an empty array, so nothing was written at the default start A2.
    EXPECT_EQ(cells["Sheet1!A2"].toArray().size(), 0);

    // Two exports make two workbooks.
    Fire(9);
    // Each export makes a workbook under a name of its own.
    EXPECT_EQ(Workbooks().size(), 2);
}

// Whatever is wrong with the template or its record, the user reads why and
// no workbook is written.
TEST_P(ExcelExportTest, BadTemplatesWriteNothing)
{
    QByteArray damaged = MakeTemplate();
    // damaged is cut in half. flipped has one byte a third of the way in changed by XOR.
    damaged.truncate(damaged.size() / 2);
    QByteArray flipped = MakeTemplate();
    flipped[flipped.size() / 3] = char(flipped[flipped.size() / 3] ^ 0x55);
    const struct {
        QByteArray bytes;
        QString message;
    } cases[] = {
        {MakeTemplate("数据"), "中没有名为 sheet1 的工作表"},
        {damaged, "已损坏或不是 Excel 工作簿"},
        {flipped, "已损坏"},
        {"not a zip at all", "已损坏或不是 Excel 工作簿"},
        {MakeTemplate("SHEET1", false), "sheet1 已损坏"},
    };
    for (const auto& c : cases) {
        StoreTemplate("t.xltx", c.bytes);
        OpenExport("values='0'", {{"a"}});
        Fire(9);
        // Each bad template gives exactly one message and reaches no opener. It leaves no file in
        // temp/.
        ASSERT_EQ(m_messages.size(), 1) << c.message.toStdString();
        EXPECT_TRUE(m_messages[0].contains(c.message)) << m_messages[0].toStdString();
        EXPECT_TRUE(m_opened.isEmpty());
        EXPECT_TRUE(Workbooks().isEmpty());
    }
    // No record of that uid; a uid that is no number.
    OpenExport("values='0'", {{"a"}});
    // SetTextAndRefresh puts uid 42 into box 5, and tpl holds no record with that uid.
    CFormActions::SetTextAndRefresh(Control(5), "42");
    Fire(9);
    EXPECT_EQ(m_messages, QStringList{"找不到导出模板的记录（uid 42）！"});
    // "1 OR 1=1" is refused as not a number before any query is made from it.
    CFormActions::SetTextAndRefresh(Control(5), "1 OR 1=1");
    m_messages.clear();
    Fire(9);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(SqlTexts::NotANumber));
    // A template query that cannot be filled is not run and fails as one
    // that read nothing; the filling's reason is the detail text.
    StoreTemplate("t.xltx", MakeTemplate());
    // The trailing "--" puts the {{uid}} placeholder inside a comment, so filling it is refused
    // with TokenInComment. The user sees TemplateUnreadable, and the refusal is kept in the
    // actions' database error text.
    OpenExport("values='0'", {{"a"}}, "file_0 --");
    Fire(9);
    EXPECT_EQ(m_messages, QStringList{ExcelTexts::TemplateUnreadable});
    EXPECT_EQ(m_form->m_actions.m_db.m_strErrorInfo, SqlTexts::RefusedValueText({}, "{{uid}}", "1", SqlTexts::TokenInComment));
    EXPECT_TRUE(m_opened.isEmpty());
    // A start cell that is no cell.
    OpenExport("values='0' target_ids='0,1'", {{"a"}});
    Fire(9);
    EXPECT_EQ(m_messages, QStringList{"导出的起始单元格“0,1”无效，应为“行,列”（从 1 起）。"});
    // No rows: the list stops quietly.
    OpenExport("values='0'", {});
    Fire(9);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(Workbooks().isEmpty());
}

// A program folder on a disk that cannot take the workbook, then not even
// the template: nothing is opened or claimed exported, the message says where
// and why, and the files there were stay as they were.
TEST_P(ExcelExportTest, AWorkbookTheDiskCannotTakeIsNotClaimedExported)
{
    // The disk holds 1 MiB. A machine that cannot make one skips this test with the reason it
    // gives.
    SmallDisk disk(1024 * 1024);
    if (!disk.Problem().isEmpty())
        GTEST_SKIP() << disk.Problem().toStdString();
    SetModuleFolderOverride(disk.path());
    QList<QStringList> rows;
    // Three thousand rows of numbers and texts make a workbook that needs more room than the
    // template.
    for (int r = 0; r < 3000; ++r)
        rows.append({QString::number(r * 7919 % 100003), QString::number(r * 104729 % 99991), "备注" + QString::number(r)});
    OpenExport("values='0,1,2'", rows);
    Fire(9);
    ASSERT_TRUE(m_messages.isEmpty()) << m_messages.join("\n").toStdString();
    const QString templatePath = disk.file("xltx/报表模板.xltx");
    QFile templateFile(templatePath);
    ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
    const QByteArray templateBytes = templateFile.readAll();
    templateFile.close();
    // Hidden files are listed too, so a leftover partial file from a failed write would show in
    // the comparison.
    const QStringList workbooks = QDir(disk.file("temp")).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(workbooks.size(), 1);

    // After a failed export, the opener still has only the first workbook. Both folders list the
    // same files, and the template copy keeps its bytes.
    const auto expectUntouched = [&](const char* what) {
        EXPECT_TRUE(m_opened.size() == 1) << what;
        EXPECT_EQ(QDir(disk.file("temp")).entryList(QDir::Files | QDir::Hidden), workbooks) << what;
        EXPECT_EQ(QDir(disk.file("xltx")).entryList(QDir::Files | QDir::Hidden), QStringList{"报表模板.xltx"}) << what;
        ASSERT_TRUE(templateFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(templateFile.readAll(), templateBytes) << what;
        templateFile.close();
    };
    // Room for the template, not for the workbook.
    ASSERT_TRUE(disk.Fill(templateBytes.size() + 4096));
    m_messages.clear();
    Fire(9);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("工作簿未能导出：\n无法写入文件(" + disk.file("temp/报表模板_")))
        << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].endsWith(".xlsx)：磁盘空间不足（错误号 28）")) << m_messages[0].toStdString();
    expectUntouched("the workbook");

    disk.Free();
    // Fill() with no size leaves no room, so the template copy cannot be written and the export
    // stops before making any workbook.
    ASSERT_TRUE(disk.Fill());
    m_messages.clear();
    Fire(9);
    EXPECT_EQ(m_messages, QStringList{"导出模板未能写入，未导出任何内容：\n无法写入文件(" + templatePath
                                      + ")：磁盘空间不足（错误号 28）"});
    expectUntouched("the template");
    // The program folder points back at the temporary folder before the small disk goes away at
    // the end of this scope.
    SetModuleFolderOverride(m_program.path());
}

// A program folder that is there but cannot be written: the message says so
// (no permission to make the folder, a disk mounted read-only), not that a
// folder is missing; nothing is opened.
TEST_P(ExcelExportTest, AFolderThatCannotBeWrittenIsToldAsSuch)
{
    OpenExport("values='0'", {{"a"}});
    // Error 13 is EACCES: the xltx/ folder cannot be made, so the template is the first write
    // refused.
    FireInClosedFolder(9, m_program.path());
    EXPECT_EQ(m_messages, QStringList{"导出模板未能写入，未导出任何内容：\n无法写入文件(" + m_program.file("xltx/报表模板.xltx")
                                      + ")：没有写入权限（错误号 13）"});
    EXPECT_TRUE(m_opened.isEmpty());

    // The template's folder is there, the workbooks' is not and cannot be made.
    QDir().mkpath(m_program.file("xltx"));
    FireInClosedFolder(9, m_program.path());
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("工作簿未能导出：\n无法写入文件(" + m_program.file("temp/报表模板_")))
        << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].endsWith(".xlsx)：没有写入权限（错误号 13）")) << m_messages[0].toStdString();
    EXPECT_TRUE(m_opened.isEmpty());

    QString disk;
    // disk receives the read-only folder's path, which ends with a separator. Error 30 is EROFS.
    if (!FireOnReadOnlyDisk(9, disk))
        GTEST_SKIP() << "no disk can be mounted read-only here";
    EXPECT_EQ(m_messages, QStringList{"导出模板未能写入，未导出任何内容：\n无法写入文件(" + disk + "xltx/报表模板.xltx"
                                      + ")：磁盘是只读的（错误号 30）"});
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST(XlsxSheetTest, CellNamesAndNumbers)
{
    // Rows and columns count from 1, and column 27 is AA. XFD1048576 is the last cell a workbook
    // allows.
    EXPECT_EQ(CXlsxSheet::CellName(1, 1), "A1");
    EXPECT_EQ(CXlsxSheet::CellName(10, 26), "Z10");
    EXPECT_EQ(CXlsxSheet::CellName(3, 27), "AA3");
    EXPECT_EQ(CXlsxSheet::CellName(1048576, 16384), "XFD1048576");
    int row = 0, column = 0;
    EXPECT_TRUE(CXlsxSheet::ParseCellName(u"XFD1048576", row, column));
    EXPECT_EQ(column, 16384);
    // Rejected: row 0, a missing row or column, a lowercase column, a column past XFD, a row past
    // 1048576, a sign, and trailing text.
    for (const char* bad : {"A0", "1", "A", "a1", "XFE1", "A1048577", "A-1", "A1x"})
        EXPECT_FALSE(CXlsxSheet::ParseCellName(QString(bad), row, column)) << bad;
}

// Cells may be given in any order and more than once: the sheet comes out
// as if each had been given once, in order, with its last text.
TEST(XlsxSheetTest, CellsGivenInAnyOrderTheLastTextOfEachCounts)
{
    // The part already has a styled, empty B2, which the cell written there must keep.
    const QByteArray part = R"(<worksheet><sheetData><row r="2"><c r="B2" s="1"/></row></sheetData></worksheet>)";
    const struct {
        int row;
        int column;
        QString text;
    } cells[] = {{1, 1, "a"}, {1, 3, "c"}, {2, 1, ""}, {2, 2, "b"}, {3, 1, "x"}, {3, 28, "y"}};
    CXlsxSheet inOrder;
    ASSERT_TRUE(inOrder.Load(part));
    for (const auto& cell : cells)
        inOrder.SetCell(cell.row, cell.column, cell.text);
    // Every cell first gets "old" and then its real text in reverse order. Saving must match the
    // in-order sheet byte for byte, so only the last text of each cell counts.
    CXlsxSheet anyOrder;
    ASSERT_TRUE(anyOrder.Load(part));
    for (const auto& cell : cells)
        anyOrder.SetCell(cell.row, cell.column, QStringLiteral("old"));
    for (auto cell = std::rbegin(cells); cell != std::rend(cells); ++cell)
        anyOrder.SetCell(cell->row, cell->column, cell->text);
    const QByteArray saved = anyOrder.Save();
    EXPECT_EQ(saved, inOrder.Save());
    EXPECT_FALSE(saved.contains("old"));
    // B2 keeps its s="1" and gets its text inline, with xml:space="preserve".
    EXPECT_TRUE(saved.contains(R"(<c r="B2" s="1" t="inlineStr"><is><t xml:space="preserve">b</t></is></c>)"));
}

TEST(XlsxSheetTest, CellTextsInXml)
{
    const struct {
        QString text;
        QString xml;
    } cases[] = {
        {"-12.50", "-12.50"},
        {"a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
        {"\t\n", "\t\n"},
        {"\r", "_x000D_"},
        {QString(QChar(0)) + QChar(0x1B) + QChar(0xFFFE), "_x0000__x001B__xFFFE_"},
        {"_x0041_", "_x005F_x0041_"},
        {"_xbeef__x12_", "_x005F_xbeef__x12_"},
        {"_X0041_ _x00G1_ _x0041", "_x005F_X0041_ _x00G1_ _x0041"},
        {QString(QChar(0xD800)) + "a", "_xD800_a"},
        {"😀中", "😀中"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CXlsxSheet::CellXmlText(c.text), c.xml) << c.text.toStdString();
}

TEST(XlsxNumberTest, PlainDecimalsAndTheFormatsThatShowThem)
{
    // The value is the text without its commas. The format is "0" with as many decimal zeros as
    // the text has, and it becomes "#,##0" when commas group the digits.
    const struct {
        QString text;
        QString value; // empty: no number, the text stays a text
        QString format;
    } cases[] = {
        {"12", "12", "0"},
        {"-12.50", "-12.50", "0.00"},
        {"0.5", "0.5", "0.0"},
        {"1,234", "1234", "#,##0"},
        {"-12,345,678.125", "-12345678.125", "#,##0.000"},
        {"0", "0", "0"},
        {"0.00", "0.00", "0.00"},
        {"999999999999999", "999999999999999", "0"},
        {"0.000000000000000000000000000001", "0.000000000000000000000000000001",
         "0.000000000000000000000000000000"},
        // Not plain, or not shown as it stands.
        {"007", "", ""}, {"-0", "", ""}, {"-0.000", "", ""}, {"+123", "", ""}, {"1e5", "", ""},
        {"2024-01-02", "", ""}, {" 12", "", ""}, {"12 ", "", ""}, {"12\n", "", ""}, {"TRUE", "", ""},
        {"=SUM(A1)", "", ""}, {"12.", "", ""}, {".5", "", ""}, {"1,23", "", ""}, {"1234,567", "", ""},
        {"0,123", "", ""}, {"1,234,56", "", ""}, {"--1", "", ""}, {"", "", ""}, {"１２", "", ""},
        {"12345678901234567890", "", ""}, {"1000000000000000", "", ""},
        {"0.0000000000000000000000000000001", "", ""},
    };
    for (const auto& c : cases) {
        const std::optional<XlsxNumber> number = XlsxNumber::FromText(c.text);
        EXPECT_EQ(number ? number->value : QString(), c.value) << c.text.toStdString();
        EXPECT_EQ(number ? number->format : QString(), c.format) << c.text.toStdString();
    }
}

// Number formats and cell formats are added after the template's own,
// which stay as they were; the counts follow.
TEST(XlsxStylesTest, AddedFormatsFollowTheTemplatesOwn)
{
    // The template has number format 170 and three cell formats; the second has fontId 1 and an
    // alignment.
    const QByteArray own = R"(<?xml version="1.0"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="170" formatCode="0.000"/></numFmts><fonts count="1"><font/></fonts><cellXfs count='3'><xf numFmtId="0" fontId="0"/><xf numFmtId="170" fontId="1" applyNumberFormat='0'><alignment horizontal="center"/></xf><xf fontId="0"></xf></cellXfs><cellStyles count="1"/></styleSheet>)";
    CXlsxStyles styles;
    ASSERT_TRUE(styles.Load(own)) << styles.Error().toStdString();
    EXPECT_FALSE(styles.Changed());
    // A new cell format copies cell format 1 (its font and alignment) with built-in number format
    // 2 for "0.00". Asking again returns the same index 3.
    EXPECT_EQ(styles.NumberStyle("1", "0.00"), "3");
    EXPECT_EQ(styles.NumberStyle("1", "0.00"), "3");
    // An empty base means the first cell format. "0.000" reuses the template's own format 170
    // rather than adding one.
    EXPECT_EQ(styles.NumberStyle("", "0.000"), "4");     // the template's own 170
    // A base index that does not exist falls back to the first cell format. A new number format
    // takes the next id after the highest, 171.
    EXPECT_EQ(styles.NumberStyle("9", "0.0000"), "5");   // no such cell format: the first
    EXPECT_EQ(styles.NumberStyle("2", "#,##0.0"), "6");
    // The template's elements keep their text, single quotes included. Only the counts are
    // rewritten, to 3 and 7.
    EXPECT_EQ(QString::fromUtf8(styles.Save()), QString(R"(<?xml version="1.0"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="3"><numFmt numFmtId="170" formatCode="0.000"/><numFmt numFmtId="171" formatCode="0.0000"/><numFmt numFmtId="172" formatCode="#,##0.0"/></numFmts><fonts count="1"><font/></fonts><cellXfs count="7"><xf numFmtId="0" fontId="0"/><xf numFmtId="170" fontId="1" applyNumberFormat='0'><alignment horizontal="center"/></xf><xf fontId="0"></xf><xf numFmtId="2" applyNumberFormat="1" fontId="1"><alignment horizontal="center"/></xf><xf numFmtId="170" applyNumberFormat="1" fontId="0"/><xf numFmtId="171" applyNumberFormat="1" fontId="0"/><xf numFmtId="172" applyNumberFormat="1" fontId="0"></xf></cellXfs><cellStyles count="1"/></styleSheet>)"));

    // Without number formats of their own, in a prefixed styleSheet, or
    // with an empty list of them.
    const struct {
        QByteArray own;
        QString saved;
    } cases[] = {
        {R"(<x:styleSheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:cellXfs count="1"><x:xf/></x:cellXfs></x:styleSheet>)",
         R"(<x:styleSheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:numFmts count="1"><x:numFmt numFmtId="164" formatCode="0.0"/></x:numFmts><x:cellXfs count="2"><x:xf/><x:xf numFmtId="164" applyNumberFormat="1"/></x:cellXfs></x:styleSheet>)"},
        {R"(<styleSheet><numFmts count="0"/><cellXfs><xf/></cellXfs></styleSheet>)",
         R"(<styleSheet><numFmts count="1"><numFmt numFmtId="164" formatCode="0.0"/></numFmts><cellXfs count="2"><xf/><xf numFmtId="164" applyNumberFormat="1"/></cellXfs></styleSheet>)"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(styles.Load(c.own)) << styles.Error().toStdString();
        EXPECT_EQ(styles.NumberStyle("0", "0.0"), "1");
        EXPECT_EQ(styles.Save().toStdString(), c.saved.toStdString());
        CXlsxStyles again;
        // Each saved stylesheet must load again.
        EXPECT_TRUE(again.Load(styles.Save()));
    }
    // Nothing to add formats to.
    for (const QByteArray bad : {"<styleSheet/>", "<styleSheet><cellXfs/></styleSheet>", "<workbook/>", "<styleSheet>"})
        EXPECT_FALSE(styles.Load(bad)) << bad.constData();
}

// On a desktop without a spreadsheet program the export still succeeds, and
// once the desktop's opener gives up a message says where the workbook is.
TEST_P(ExcelExportTest, NoSpreadsheetProgramSaysWhereTheWorkbookIs)
{
    OpenExport("values='0,1'", {{"苹果", "12"}});
    // Clearing the test opener sends the workbook to the desktop's opening path, which
    // FakeOpener(3) answers.
    m_form->m_actions.SetShellOpener({});
    FakeOpener opener(3);
    Fire(9);
    // No message appears at first: the export succeeds, and the opener's outcome comes later.
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("\n").toStdString();
    ASSERT_TRUE(opener.WaitForTargets(1));
    // The message arrives only after the opener has given up, within 10 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_messages.isEmpty(); }, 10000));
    ASSERT_EQ(Workbooks().size(), 1);
    const QString workbook = m_program.path() + "temp/" + Workbooks().first();
    EXPECT_EQ(opener.Targets(), QStringList{workbook});
    // The message names the full workbook path.
    EXPECT_EQ(m_messages, QStringList{"工作簿已导出到：\n" + workbook
                                      + "\n本机没有可以打开它的电子表格程序，请用其他程序打开这个文件。"});
}

// TEMBRA_ACTION_KINDS runs the ExcelExportTest cases above for each kind it gives.
TEMBRA_ACTION_KINDS(ExcelExportTest);

} // namespace
