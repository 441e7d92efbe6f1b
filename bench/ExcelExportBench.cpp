// The spreadsheet export of 10,000 and 100,000 rows of 10 numbers (counts,
// amounts with two decimals, amounts grouped by thousands) into a workbook
// template, beside a plain writer over libzip itself: the same template
// opened, the sheet written as one number cell after another in one buffer,
// put in place of the template's and the archive written. The sheet's XML
// alone is measured beside the plain writer's XML as well.
#include "XlsxSheet.h"
#include "XlsxStyles.h"
#include "XlsxTemplate.h"
#include "ZipArchive.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <benchmark/benchmark.h>

#include <zip.h>

#include <charconv>
#include <vector>

namespace {

// Texts are held row after row, so the cell in row r and column c sits at index r * kColumns + c;
// column letters from 'A' hold only for up to 26 columns.
constexpr int kColumns = 10;

// Row 1 is the header, two inline-text cells in style 1, so every writer below starts its numbers
// at row 2.
const char kSheet[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:J1"/><sheetData><row r="1"><c r="A1" s="1" t="inlineStr"><is><t>数量</t></is></c><c r="B1" s="1" t="inlineStr"><is><t>金额</t></is></c></row></sheetData></worksheet>)";

// Cell format 0 uses font 0, and format 1 uses the bold font 1; the plain writer puts every number
// in format 0.
const char kStyles[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="2"><font><sz val="11"/></font><font><b/><sz val="11"/></font></fonts><cellXfs count="2"><xf numFmtId="0" fontId="0"/><xf numFmtId="0" fontId="1" applyFont="1"/></cellXfs></styleSheet>)";

// A workbook template with a header row and styles.
const QByteArray& Template()
{
    // Built once, on the first call, and the same bytes are handed back on every later call.
    static const QByteArray bytes = [] {
        // The map orders the parts by name, so they go into the archive in key order.
        const QMap<QString, QByteArray> parts{
            {"[Content_Types].xml",
             R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)"},
            {"_rels/.rels",
             R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
            {"xl/workbook.xml",
             R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
            {"xl/_rels/workbook.xml.rels",
             R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)"},
            {"xl/worksheets/sheet1.xml", kSheet},
            {"xl/styles.xml", kStyles},
        };
        // The parts are put in a new archive, which is saved into one byte array.
        CZipArchive zip;
        zip.Create();
        for (auto it = parts.constBegin(); it != parts.constEnd(); ++it)
            zip.Put(it.key(), it.value());
        QByteArray made;
        zip.Save(made);
        return made;
    }();
    return bytes;
}

// A decimal with its thousands grouped by ",".
QString Grouped(QString number)
{
    // The commas are inserted from the decimal point leftwards, so each insert leaves the
    // positions still to come unmoved. For example, "12345678.90" has its '.' at 8, so commas go
    // in at 5 and then at 2, giving "12,345,678.90". "123.45" gets none, since at is 0. A text
    // without '.' starts at -4 and is left as it is.
    for (qsizetype at = number.indexOf(u'.') - 3; at > 0; at -= 3)
        number.insert(at, u',');
    return number;
}

// The grid's texts, row after row: a count, amounts with two decimals and
// amounts grouped by thousands, turn about.
std::vector<QString> Numbers(int rows)
{
    std::vector<QString> texts;
    texts.reserve(size_t(rows) * kColumns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            // The first column of each group of three holds a count, the second two decimals and
            // the third a grouped amount. For example, row 1, column 2 gives seed 31 + 14 = 45,
            // and 45 * 123.45 gives "5,555.25". Row 0, column 1 gives 7 * 1.37, which is "9.59".
            const int seed = row * 31 + column * 7;
            switch (column % 3) {
            case 0:
                texts.push_back(QString::number(seed % 1000));
                break;
            case 1:
                texts.push_back(QString::number(seed * 1.37, 'f', 2));
                break;
            default:
                texts.push_back(Grouped(QString::number(double(seed) * 123.45, 'f', 2)));
                break;
            }
        }
    }
    return texts;
}

// The plain writer: every text a number cell of one style, its grouping
// commas dropped, the rows after the header row.
QByteArray PlainSheet(const std::vector<QString>& texts, int rows)
{
    // The cells are built apart and then inserted before the sheet data's end tag in one step, so
    // the template's header row stays first.
    QByteArray xml(kSheet);
    const qsizetype end = xml.indexOf("</sheetData>");
    QByteArray cells;
    // This reserves about 40 bytes per cell, so the buffer seldom grows while it is filled.
    cells.reserve(qsizetype(texts.size()) * 40);
    // This buffer holds the row number as to_chars writes it; the length is the returned end
    // pointer minus the start.
    char number[16];
    for (int row = 0; row < rows; ++row) {
        // Sheet rows are 1-based and row 1 is the header, so data row 0 goes to sheet row 2.
        const int r = row + 2;
        cells += "<row r=\"";
        cells.append(number, std::to_chars(number, number + sizeof number, r).ptr - number);
        cells += "\">";
        for (int column = 0; column < kColumns; ++column) {
            cells += "<c r=\"";
            cells += char('A' + column);
            cells.append(number, std::to_chars(number, number + sizeof number, r).ptr - number);
            cells += "\" s=\"0\"><v>";
            // The grouping commas are dropped, so "5,555.25" is stored as 5555.25. Each character
            // is cast to one byte, which keeps only ASCII texts like these digits and points.
            for (const QChar c : texts[size_t(row) * kColumns + size_t(column)]) {
                if (c != u',')
                    cells += char(c.unicode());
            }
            cells += "</v></c>";
        }
        cells += "</row>";
    }
    return xml.insert(end, cells);
}

// The texts are made before the timed loop; each pass opens the template anew and sets the cells
// with 1-based rows and columns.
void BM_ExportWorkbook(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::vector<QString> texts = Numbers(rows);
    for (auto _ : state) {
        CXlsxTemplate workbook;
        if (!workbook.Open(Template())) {
            state.SkipWithError("the template did not open");
            return;
        }
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < kColumns; ++column)
                workbook.SetCell(row + 2, column + 1, texts[size_t(row) * kColumns + size_t(column)]);
        }
        QByteArray bytes;
        if (!workbook.Save(bytes)) {
            state.SkipWithError("the workbook was not written");
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    // One item is counted for each row of ten cells.
    state.SetItemsProcessed(state.iterations() * rows);
}

// The template opened from memory with libzip, its sheet replaced, the
// archive written back into memory; false when libzip failed.
bool PlainWorkbook(const QByteArray& workbook, const QByteArray& sheet, QByteArray& written)
{
    // Only a null source is checked, so the error details are dropped.
    zip_error_t error;
    zip_error_init(&error);
    // With freep set to 0, libzip reads the workbook's own memory without freeing it, so those
    // bytes must outlive the source.
    zip_source_t* source = zip_source_buffer_create(workbook.constData(), zip_uint64_t(workbook.size()), 0, &error);
    zip_error_fini(&error);
    if (!source)
        return false;
    // The source outlives the archive: the written archive is read from it.
    zip_source_keep(source);
    // Flags set to 0 open the existing archive, neither creating nor truncating it.
    zip_t* archive = zip_open_from_source(source, 0, nullptr);
    bool ok = archive != nullptr;
    if (ok) {
        // The sheet's bytes are borrowed the same way and must live until zip_close writes them.
        // ZIP_FL_OVERWRITE replaces the template's entry of the same name.
        zip_source_t* part = zip_source_buffer(archive, sheet.constData(), zip_uint64_t(sheet.size()), 0);
        ok = part && zip_file_add(archive, "xl/worksheets/sheet1.xml", part, ZIP_FL_OVERWRITE) >= 0;
        // A source that zip_file_add refused is not owned by the archive, so it is freed here.
        if (!ok && part)
            zip_source_free(part);
        // zip_close writes the changed archive back into the buffer source, while zip_discard
        // drops the changes.
        if (ok)
            ok = zip_close(archive) == 0;
        else
            zip_discard(archive);
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The written archive is read back only if every step before succeeded, its size is known and
    // the source opens.
    ok = ok && zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && zip_source_open(source) == 0;
    if (ok) {
        written.resize(qsizetype(stat.size));
        // The whole archive is read in one call, which counts only if every byte came back.
        ok = zip_source_read(source, written.data(), stat.size) == zip_int64_t(stat.size);
        zip_source_close(source);
    }
    // This drops the reference taken by zip_source_keep and frees the source on every path.
    zip_source_free(source);
    return ok;
}

// The sheet's XML is built inside the timed loop, so this measures text building and archive
// writing together.
void BM_PlainWorkbook(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::vector<QString> texts = Numbers(rows);
    for (auto _ : state) {
        QByteArray bytes;
        if (!PlainWorkbook(Template(), PlainSheet(texts, rows), bytes)) {
            state.SkipWithError("the workbook was not written");
            return;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// No archive is touched here: only the sheet and style parts are loaded from text, filled and
// saved, for comparison with PlainSheet alone.
void BM_ExportSheetXml(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::vector<QString> texts = Numbers(rows);
    for (auto _ : state) {
        CXlsxSheet sheet;
        CXlsxStyles styles;
        if (!sheet.Load(kSheet) || !styles.Load(kStyles)) {
            state.SkipWithError("the parts did not load");
            return;
        }
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < kColumns; ++column)
                sheet.SetCell(row + 2, column + 1, texts[size_t(row) * kColumns + size_t(column)]);
        }
        // Both saved texts are passed to DoNotOptimize, so neither save can be dropped; the styles
        // are saved after the sheet, whose Save is given them.
        benchmark::DoNotOptimize(sheet.Save(&styles).data());
        benchmark::DoNotOptimize(styles.Save().data());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// This times only the building of the sheet's text, with no archive.
void BM_PlainSheetXml(benchmark::State& state)
{
    const int rows = int(state.range(0));
    const std::vector<QString> texts = Numbers(rows);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainSheet(texts, rows).data());
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

// Each size runs as its own benchmark, 100,000 and 1,000,000 cells, reported in milliseconds.
BENCHMARK(BM_ExportWorkbook)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWorkbook)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSheetXml)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSheetXml)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
