/*
 * Reads a worksheet's XML, keeps the whole text and the offsets of its dimension, its sheetData,
 * and each row and cell in it, and writes the sheet back by copying those spans and splicing in
 * the cells given to SetCell. Load fills the spans through a QXmlStreamReader over the kept text.
 * SetCell only records a cell and appends its text to one shared string. Save puts the written
 * cells in order, merges them with the loaded rows row by row and cell by cell, and sends
 * everything through Writer, a growing UTF-8 buffer; a text that XlsxNumber accepts becomes a
 * number cell, and any other text an escaped inline string. Save slices the kept text by the
 * recorded spans, so it needs a Load that succeeded.
 */
#include "XlsxSheet.h"

#include "XlsxNumber.h"
#include "XlsxStyles.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A text that a workbook reader would take for an escape: _xHHHH_ (either
// case of the x) from position i.
bool LooksEscaped(QStringView text, qsizetype i)
{
    // The check i + 6 < size makes sure all seven units from i exist before any is read; "_x0041_"
    // at 0 in a text of 7 units passes, "_x004_" does not.
    return text[i] == u'_' && i + 6 < text.size() && (text[i + 1] == u'x' || text[i + 1] == u'X')
        && text[i + 6] == u'_' && IsHexDigit(text[i + 2].unicode()) && IsHexDigit(text[i + 3].unicode())
        && IsHexDigit(text[i + 4].unicode()) && IsHexDigit(text[i + 5].unicode());
}

// Writes a code point as 1 to 4 bytes, chosen by its range; U+00E9 gives 0xC0|(0xE9>>6) = 0xC3,
// then 0x80|(0xE9&0x3F) = 0xA9. Callers pass only a single unit that is no surrogate, or a pair
// already joined into one code point.
char* WriteUtf8(char* to, char32_t c)
{
    if (c < 0x80) {
        *to++ = char(c);
    } else if (c < 0x800) {
        *to++ = char(0xC0 | (c >> 6));
        *to++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *to++ = char(0xE0 | (c >> 12));
        *to++ = char(0x80 | ((c >> 6) & 0x3F));
        *to++ = char(0x80 | (c & 0x3F));
    } else {
        *to++ = char(0xF0 | (c >> 18));
        *to++ = char(0x80 | ((c >> 12) & 0x3F));
        *to++ = char(0x80 | ((c >> 6) & 0x3F));
        *to++ = char(0x80 | (c & 0x3F));
    }
    return to;
}

template <size_t N>
char* WriteAscii(char* to, const char (&text)[N])
{
    // N - 1 leaves out the literal's terminating null.
    std::memcpy(to, text, N - 1);
    return to + N - 1;
}

// The workbook escape of one UTF-16 unit: _xHHHH_.
char* WriteWorkbookEscape(char* to, char16_t c)
{
    static const char hex[] = "0123456789ABCDEF";
    // Four uppercase hex digits, the most significant first, always seven bytes: a carriage return
    // gives "_x000D_". This is the longest output of any unit, and kXmlBytesPerUnit rests on it.
    const char bytes[] = {'_', 'x', hex[c >> 12], hex[(c >> 8) & 0xF], hex[(c >> 4) & 0xF], hex[c & 0xF], '_'};
    std::memcpy(to, bytes, sizeof bytes);
    return to + sizeof bytes;
}

// The most bytes a text takes as XML: seven for a unit written as an
// escape, the most of any.
constexpr qsizetype kXmlBytesPerUnit = 7;

// The text as XML character data in UTF-8, markup characters as entities,
// from to on (which has room for kXmlBytesPerUnit bytes a unit); the end
// of what was written. Characters XML 1.0 cannot hold are left out, or
// with cellEscapes written as workbook escapes, which then also stand for
// a carriage return and keep a literal escape text as it is.
char* WriteXmlText(char* to, QStringView text, bool cellEscapes)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The fast path takes printable ASCII other than markup characters. An underscore takes it
        // too, unless cellEscapes is set and the underscore starts something that reads as an
        // escape.
        if (c >= 0x20 && c < 0x80 && c != u'&' && c != u'<' && c != u'>' && c != u'"'
            && (c != u'_' || !cellEscapes || !LooksEscaped(text, i))) {
            *to++ = char(c);
            continue;
        }
        // The units XML 1.0 allows on their own: tab, line feed, carriage return, and everything
        // from 0x20 up except surrogates and U+FFFE and U+FFFF.
        const bool xmlChar = (c >= 0x20 && !QChar::isSurrogate(c) && c < 0xFFFE) || c == u'\t' || c == u'\n' || c == u'\r';
        // A high surrogate followed by a low one becomes one 4-byte UTF-8 sequence, and both units
        // are used up. A lone surrogate goes on to the later branches.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            to = WriteUtf8(to, QChar::surrogateToUcs4(c, text[++i].unicode()));
        } else if (c == u'&') {
            to = WriteAscii(to, "&amp;");
        } else if (c == u'<') {
            to = WriteAscii(to, "&lt;");
        } else if (c == u'>') {
            to = WriteAscii(to, "&gt;");
        } else if (c == u'"') {
            to = WriteAscii(to, "&quot;");
        } else if (!cellEscapes) {
            // Without cellEscapes a character XML cannot hold is dropped, and a carriage return is
            // written as it is.
            if (xmlChar)
                to = WriteUtf8(to, c);
        } else if (c == u'_') {
            // A literal escape text.
            to = WriteWorkbookEscape(to, u'_');
        } else if (xmlChar && c != u'\r') {
            // Tab, line feed and non-ASCII characters that XML allows go out as UTF-8, at most
            // three bytes a unit.
            to = WriteUtf8(to, c);
        } else {
            // The carriage return and the characters XML cannot hold end up here, e.g. U+0001 as
            // "_x0001_". An underscore that starts an escape text was caught just before, so
            // "_x0041_" comes out as "_x005F_x0041_".
            to = WriteWorkbookEscape(to, c);
        }
    }
    return to;
}

QString XmlText(const QString& text, bool cellEscapes)
{
    // Seven bytes a UTF-16 unit is enough for any branch: an escape takes 7, "&quot;" takes 6, and
    // a pair takes 4 for two units. Only the part written is decoded back.
    QByteArray xml(text.size() * kXmlBytesPerUnit, Qt::Uninitialized);
    const char* end = WriteXmlText(xml.data(), text, cellEscapes);
    return QString::fromUtf8(xml.constData(), end - xml.constData());
}

QString XmlSafe(const QString& text)
{
    // Used for attribute values: no workbook escapes, characters XML cannot hold are dropped, and
    // a double quote becomes &quot;.
    return XmlText(text, false);
}

QString AttributesText(const QList<QPair<QString, QString>>& attributes)
{
    QString text;
    for (const auto& [name, value] : attributes)
        text += u' ' + name + QStringLiteral("=\"") + XmlSafe(value) + u'"';
    return text;
}

QList<QPair<QString, QString>> AttributeList(const QXmlStreamAttributes& attributes)
{
    QList<QPair<QString, QString>> list;
    for (const QXmlStreamAttribute& a : attributes)
        list.append({a.qualifiedName().toString(), a.value().toString()});
    return list;
}

// The letters and the number of a cell's name (at most 3 letters, as
// columns go up to XFD, and 10 digits); its length.
qsizetype WriteCellName(char* name, int row, int column)
{
    char letters[3];
    int count = 0;
    // Bijective base 26, read from the last letter: column 28 gives (27 % 26) = 'B', then n = 27 /
    // 26 = 1 gives 'A', and reversed that is "AB". At most three letters are made.
    for (int n = column; n > 0 && count < 3; n = (n - 1) / 26)
        letters[count++] = char('A' + (n - 1) % 26);
    for (int i = 0; i < count; ++i)
        name[i] = letters[count - 1 - i];
    // The row takes up to 10 digits, so name needs room for 3 + 11 bytes; CellName gives 16, and
    // the Writer reserves 32 for the name and what follows it.
    return std::to_chars(name + count, name + count + 11, row).ptr - name;
}

} // namespace

// The sheet as it is written: UTF-8 straight into one buffer through a
// pointer, each cell's room made once, the tags with the worksheet's prefix
// made once, and the cell format of each pair of style and number shape
// asked of the styles once.
class CXlsxSheet::Writer
{
public:
    Writer(const QString& prefix, CXlsxStyles* styles, qsizetype expected) : m_styles(styles)
    {
        // With prefix "x" the cell tag starts "<x:c r=\""; with no prefix it is "<c r=\"".
        const QByteArray p = prefix.isEmpty() ? QByteArray() : prefix.toUtf8() + ':';
        m_cOpen = '<' + p + "c r=\"";
        m_cClose = "</" + p + "c>";
        m_vOpen = '<' + p + "v>";
        m_vClose = "</" + p + "v>";
        m_inlineOpen = " t=\"inlineStr\"><" + p + "is><" + p + "t xml:space=\"preserve\">";
        m_inlineClose = "</" + p + "t></" + p + "is>";
        m_rowOpen = '<' + p + "row";
        m_rowClose = "</" + p + "row>";
        // The sum of all the tags is room for any one of them, plus what is written around it.
        m_tagBytes = m_cOpen.size() + m_cClose.size() + m_vOpen.size() + m_vClose.size() + m_inlineOpen.size()
            + m_inlineClose.size() + m_rowOpen.size() + m_rowClose.size();
        // The buffer is sized at once to the estimate; m_size, not the buffer's size, says how
        // much of it is written.
        m_out.resize(expected);
    }

    QByteArray Take()
    {
        // The buffer has spare room past m_size, which is cut off here. Moving it out leaves the
        // writer empty, so it is taken once.
        m_out.truncate(m_size);
        return std::move(m_out);
    }

    // A piece of the template, or markup made of it.
    void Append(QStringView text)
    {
        const QByteArray bytes = text.toUtf8();
        // Room reserves exactly the UTF-8 size, and Done moves m_size past it.
        Done(Copy(Room(bytes.size()), bytes));
    }

    // A new row: its number only.
    void RowStart(int number)
    {
        // Room for the row tag, ` r="`, up to 10 digits and `">`: 4 + 10 + 2 = 16 bytes over the
        // tag.
        char* to = Copy(Room(m_tagBytes + 16), m_rowOpen);
        to = WriteAscii(to, " r=\"");
        to = std::to_chars(to, to + 11, number).ptr;
        Done(WriteAscii(to, "\">"));
    }

    // A row of the template: its attributes as they are written.
    void RowStart(const QString& attributes)
    {
        // The attributes come as XML text already (from AttributesText) and go between the tag
        // name and ">".
        Done(Copy(Room(m_tagBytes), m_rowOpen));
        Append(attributes);
        Done(WriteAscii(Room(1), ">"));
    }

    void RowEnd() { Done(Copy(Room(m_tagBytes), m_rowClose)); }

    // A number cell of the text, when styles can show it as it stands.
    bool NumberCell(int row, int column, QStringView text, const QString& style)
    {
        // Without styles there is no number format to show the text as it stands, so the caller
        // writes a text cell.
        if (!m_styles)
            return false;
        const std::optional<XlsxNumber::Shape> shape = XlsxNumber::ShapeOf(text);
        if (!shape)
            return false;
        const QByteArray& index = NumberStyle(style, *shape);
        // One byte a unit of text is enough, since ShapeOf accepts only ASCII digits, "-", "," and
        // ".".
        char* to = CellStart(Room(m_tagBytes + 32 + index.size() + text.size()), row, column);
        to = WriteAscii(to, " s=\"");
        to = Copy(to, index);
        to = WriteAscii(to, "\">");
        to = Copy(to, m_vOpen);
        // A number text is ASCII.
        for (const QChar c : text) {
            // The grouping commas go: "1,234.50" is written as the value 1234.50, and its format
            // "#,##0.00" shows the commas again.
            if (c != u',')
                *to++ = char(c.unicode());
        }
        to = Copy(to, m_vClose);
        Done(Copy(to, m_cClose));
        return true;
    }

    void TextCell(int row, int column, QStringView text, const QString& style)
    {
        // Style and text may each grow to kXmlBytesPerUnit bytes a unit; 32 covers the cell name,
        // the quotes and the attribute around them.
        char* to = CellStart(Room(m_tagBytes + 32 + (style.size() + text.size()) * kXmlBytesPerUnit), row, column);
        if (!style.isEmpty()) {
            to = WriteAscii(to, " s=\"");
            // The style is an attribute value, so it gets no workbook escapes.
            to = WriteXmlText(to, style, false);
            *to++ = '"';
        }
        if (text.isEmpty()) {
            // An empty text writes a cell with its style only, which clears the value and keeps
            // the format.
            Done(WriteAscii(to, "/>"));
            return;
        }
        to = Copy(to, m_inlineOpen);
        // xml:space="preserve" keeps leading and trailing spaces of the inline string.
        to = WriteXmlText(to, text, true);
        to = Copy(to, m_inlineClose);
        Done(Copy(to, m_cClose));
    }

private:
    // Room for bytes more at the end of what is written.
    char* Room(qsizetype bytes)
    {
        // The buffer doubles, or grows to just what is needed when that is more. Resizing can move
        // the data, so a pointer from Room holds only until the next Room.
        if (m_size + bytes > m_out.size())
            m_out.resize(std::max(m_out.size() * 2, m_size + bytes));
        return m_out.data() + m_size;
    }

    // end must point into the buffer that the last Room gave.
    void Done(const char* end) { m_size = end - m_out.constData(); }

    static char* Copy(char* to, const QByteArray& bytes)
    {
        std::memcpy(to, bytes.constData(), size_t(bytes.size()));
        return to + bytes.size();
    }

    char* CellStart(char* to, int row, int column) const
    {
        to = Copy(to, m_cOpen);
        to += WriteCellName(to, row, column);
        *to++ = '"';
        return to;
    }

    const QByteArray& NumberStyle(const QString& style, XlsxNumber::Shape shape)
    {
        // Consecutive cells with the same style and shape find the entry through m_last without a
        // search.
        if (m_last < m_made.size() && m_made[m_last].shape == shape && m_made[m_last].style == style)
            return m_made[m_last].index;
        for (m_last = 0; m_last < m_made.size(); ++m_last) {
            if (m_made[m_last].shape == shape && m_made[m_last].style == style)
                return m_made[m_last].index;
        }
        // The search ended with m_last == m_made.size(), so after push_back m_last indexes the new
        // entry. The styles are asked for each new pair of style and number format once.
        m_made.push_back({style, shape, m_styles->NumberStyle(style, XlsxNumber::Format(shape)).toUtf8()});
        return m_made[m_last].index;
    }

    struct MadeStyle
    {
        QString style;
        XlsxNumber::Shape shape;
        QByteArray index;
    };

    CXlsxStyles* m_styles;
    std::vector<MadeStyle> m_made;
    size_t m_last = 0;
    QByteArray m_out;
    qsizetype m_size = 0;
    QByteArray m_cOpen, m_cClose, m_vOpen, m_vClose, m_inlineOpen, m_inlineClose, m_rowOpen, m_rowClose;
    qsizetype m_tagBytes = 0; // all of them: room enough for any one
};

QString CXlsxSheet::CellName(int row, int column)
{
    char name[16];
    // The bytes are ASCII letters and digits, so reading them as Latin-1 gives the same text.
    return QString::fromLatin1(name, WriteCellName(name, row, column));
}

bool CXlsxSheet::ParseCellName(QStringView name, int& row, int& column)
{
    qsizetype i = 0;
    int col = 0;
    for (; i < name.size() && name[i] >= u'A' && name[i] <= u'Z'; ++i) {
        // The check after each letter stops the sum before it can overflow; "XFD" is 24·676 + 6·26
        // + 4 = 16384, the last column, and "XFE" fails.
        col = col * 26 + (name[i].unicode() - u'A' + 1);
        if (col > MaxColumn)
            return false;
    }
    // A reference needs at least one uppercase letter and something after the letters.
    if (i == 0 || i == name.size())
        return false;
    bool ok = false;
    const int r = name.sliced(i).toInt(&ok);
    // toInt would also take a sign or spaces, so the first character after the letters must be a
    // digit: "A+1" and "A 1" fail, "A01" gives row 1.
    if (!ok || r < 1 || r > MaxRow || !name[i].isDigit())
        return false;
    row = r;
    column = col;
    return true;
}

QString CXlsxSheet::CellXmlText(const QString& text)
{
    return XmlText(text, true);
}

bool CXlsxSheet::Fail(const QString& what)
{
    m_strError = what;
    // Returns false so that a caller can return Fail(...) directly.
    return false;
}

bool CXlsxSheet::Load(const QByteArray& xml)
{
    // Offsets from the reader are counted in units of this text, which is why the reader reads
    // m_text and not the bytes.
    m_text = QString::fromUtf8(xml);
    if (m_text.startsWith(QChar(0xFEFF)))
        m_text.remove(0, 1);
    // Clears everything from an earlier Load and the cells set since then.
    m_rows.clear();
    m_written.clear();
    m_writtenTexts.clear();
    m_bHasDimension = false;
    bool sheetDataFound = false;
    QXmlStreamReader reader(m_text);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const qsizetype end = reader.characterOffset();
            // characterOffset stands just past the start tag. Well-formed XML has no '<' in an
            // attribute value, so the last '<' before it starts the tag.
            const qsizetype begin = m_text.lastIndexOf(u'<', end - 1);
            // Only the root's local name is checked, not its namespace.
            if (depth == 1 && reader.name() != u"worksheet")
                return Fail(QStringLiteral("the part is no worksheet"));
            // Only a dimension before sheetData is taken.
            if (depth == 2 && reader.name() == u"dimension" && !sheetDataFound) {
                m_bHasDimension = true;
                m_dimension.begin = begin;
                m_dimensionAttributes = AttributeList(reader.attributes());
                // skipCurrentElement reads through the end tag, so this loop sees no EndElement
                // for it and the depth is lowered here.
                reader.skipCurrentElement();
                --depth;
                m_dimension.end = reader.characterOffset();
            } else if (depth == 2 && reader.name() == u"sheetData") {
                if (sheetDataFound)
                    return Fail(QStringLiteral("two sheetData elements"));
                sheetDataFound = true;
                // The prefix is kept so that every tag Save writes inside sheetData uses the same
                // one.
                m_strPrefix = reader.prefix().toString();
                m_sheetData.begin = begin;
                m_sheetDataOpen = QStringLiteral("<%1%2>").arg(reader.qualifiedName().toString(),
                                                                 AttributesText(AttributeList(reader.attributes())));
                // ReadSheetData stops at sheetData's end tag, which this loop then never sees.
                if (!ReadSheetData(reader))
                    return false;
                --depth;
                m_sheetData.end = reader.characterOffset();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Errors after sheetData, up to the end of the text, also fail the load.
    if (reader.hasError())
        return Fail(reader.errorString());
    if (!sheetDataFound)
        return Fail(QStringLiteral("the worksheet has no sheetData"));
    return true;
}

// Reads the rows up to the end of sheetData, keeping where each row and
// cell stands in the text.
bool CXlsxSheet::ReadSheetData(QXmlStreamReader& reader)
{
    int lastRow = 0;
    // readNextStartElement returns false at the parent's end tag or on an error; any other child
    // of sheetData is skipped.
    while (reader.readNextStartElement()) {
        if (reader.name() != u"row") {
            reader.skipCurrentElement();
            continue;
        }
        Row row;
        row.span.begin = m_text.lastIndexOf(u'<', reader.characterOffset() - 1);
        row.attributes = AttributeList(reader.attributes());
        // A row without r takes the number after the previous row.
        int number = lastRow + 1;
        const QStringView r = reader.attributes().value(QStringLiteral("r"));
        if (!r.isEmpty()) {
            bool ok = false;
            number = r.toInt(&ok);
            if (!ok)
                return Fail(QStringLiteral("a row number that is no number"));
        }
        // Rows must rise strictly: a repeated, falling, zero or negative number fails, as does one
        // past MaxRow.
        if (number <= lastRow || number > MaxRow)
            return Fail(QStringLiteral("rows out of order"));
        lastRow = number;
        int lastColumn = 0;
        while (reader.readNextStartElement()) {
            if (reader.name() != u"c") {
                reader.skipCurrentElement();
                continue;
            }
            Cell cell;
            cell.span.begin = m_text.lastIndexOf(u'<', reader.characterOffset() - 1);
            cell.style = reader.attributes().value(QStringLiteral("s")).toString();
            int cellRow = number;
            // A cell without r takes the column after the previous cell.
            int column = lastColumn + 1;
            const QStringView name = reader.attributes().value(QStringLiteral("r"));
            if (!name.isEmpty() && !ParseCellName(name, cellRow, column))
                return Fail(QStringLiteral("a cell reference that names no cell"));
            // A reference must name this row and a column past the previous cell.
            if (cellRow != number || column <= lastColumn || column > MaxColumn)
                return Fail(QStringLiteral("cells out of order"));
            lastColumn = column;
            // Only the cell's span is kept; a cell that is not replaced is copied as it stood.
            reader.skipCurrentElement();
            cell.span.end = reader.characterOffset();
            cell.column = column;
            row.cells.push_back(std::move(cell));
        }
        // An error inside the row ends the inner loop too, and is reported here.
        if (reader.hasError())
            return Fail(reader.errorString());
        row.span.end = reader.characterOffset();
        row.number = number;
        m_rows.push_back(std::move(row));
    }
    if (reader.hasError())
        return Fail(reader.errorString());
    return true;
}

void CXlsxSheet::SetCell(int row, int column, QStringView text)
{
    // A cell outside the sheet is ignored without a word.
    if (row < 1 || row > MaxRow || column < 1 || column > MaxColumn)
        return;
    // All texts share one string, and each cell keeps its offset and length in it. A cell given
    // twice is kept twice until WrittenInOrder.
    m_written.push_back({row, column, m_writtenTexts.size(), text.size()});
    m_writtenTexts += text;
}

const std::vector<CXlsxSheet::Written>& CXlsxSheet::WrittenInOrder(std::vector<Written>& ordered) const
{
    const auto before = [](const Written& a, const Written& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    // Cells given row by row, each once, as an export gives them, stand as
    // they are.
    if (std::adjacent_find(m_written.begin(), m_written.end(),
                           [&](const Written& a, const Written& b) { return !before(a, b); })
        == m_written.end())
        return m_written;
    ordered = m_written;
    // The stable sort keeps the given order among entries for one cell, so the last one given
    // comes last: (1,2,"a"), (1,1,"b"), (1,2,"c") sorts to b, a, c, and only b and c stay.
    std::stable_sort(ordered.begin(), ordered.end(), before);
    // Of the texts given for one cell, the last counts.
    auto kept = ordered.begin();
    for (auto cell = ordered.begin(); cell != ordered.end(); ++cell) {
        const auto next = std::next(cell);
        if (next == ordered.end() || before(*cell, *next))
            *kept++ = *cell;
    }
    ordered.erase(kept, ordered.end());
    // The result is either m_written or ordered, so the caller's ordered must outlive its use.
    return ordered;
}

void CXlsxSheet::WriteCell(Writer& writer, int row, int column, QStringView text, const QString& style) const
{
    // A text that cannot be a number cell is written as a text with the same style.
    if (!writer.NumberCell(row, column, text, style))
        writer.TextCell(row, column, text, style);
}

void CXlsxSheet::WriteRow(Writer& writer, int number, const Row* row, const Written* cells, const Written* cellsEnd) const
{
    // The row's style stands for new cells of a row that is formatted whole.
    QString rowStyle;
    if (!row) {
        // A new row gets its number only.
        writer.RowStart(number);
    } else {
        QList<QPair<QString, QString>> kept;
        bool customFormat = false;
        for (const auto& [name, value] : row->attributes) {
            // The span hint would no longer hold.
            if (name != u"spans")
                kept.append({name, value});
            // The row's s attribute counts for new cells only when customFormat is "1" or "true".
            if (name == u"customFormat")
                customFormat = value == u"1" || value == u"true";
            if (name == u"s")
                rowStyle = value;
        }
        if (!customFormat)
            rowStyle.clear();
        writer.RowStart(AttributesText(kept));
    }
    const QStringView texts(m_writtenTexts);
    // For a new row both iterators are default-made and equal, so only written cells are merged.
    auto existing = row ? row->cells.begin() : std::vector<Cell>::const_iterator();
    const auto existingEnd = row ? row->cells.end() : std::vector<Cell>::const_iterator();
    const Written* written = cells;
    while (existing != existingEnd || written != cellsEnd) {
        // The cells are merged by column: an existing cell before the next written one is copied
        // as it stood.
        if (written == cellsEnd || (existing != existingEnd && existing->column < written->column)) {
            writer.Append(QStringView(m_text).sliced(existing->span.begin, existing->span.end - existing->span.begin));
            ++existing;
        } else if (existing != existingEnd && existing->column == written->column) {
            // A written cell that replaces an existing one keeps that cell's style, even with an
            // empty text.
            WriteCell(writer, number, written->column, texts.sliced(written->begin, written->size), existing->style);
            ++existing;
            ++written;
        } else {
            // A new cell with an empty text has nothing to clear and is left out.
            if (written->size > 0)
                WriteCell(writer, number, written->column, texts.sliced(written->begin, written->size), rowStyle);
            ++written;
        }
    }
    writer.RowEnd();
}

QString CXlsxSheet::Dimension(const std::vector<Written>& written) const
{
    // A box that starts empty, its top and left past the sheet's end and its bottom and right at
    // 0, is widened by the loaded cells and then the written ones.
    int top = MaxRow + 1, left = MaxColumn + 1, bottom = 0, right = 0;
    auto take = [&](int row, int column) {
        top = qMin(top, row);
        bottom = qMax(bottom, row);
        left = qMin(left, column);
        right = qMax(right, column);
    };
    for (const Row& row : m_rows) {
        for (const Cell& cell : row.cells)
            take(row.number, cell.column);
    }
    for (const Written& cell : written)
        take(cell.row, cell.column);
    if (bottom == 0)
        return QStringLiteral("A1");
    const QString first = CellName(top, left);
    // B2 and D5 give "B2:D5"; a single cell C3 gives "C3".
    return top == bottom && left == right ? first : first + u':' + CellName(bottom, right);
}

QByteArray CXlsxSheet::Save(CXlsxStyles* styles) const
{
    std::vector<Written> ordered;
    const std::vector<Written>& written = WrittenInOrder(ordered);
    // The size guess is the old text, 48 bytes a written cell and 3 a text unit; the Writer still
    // grows when more is needed.
    Writer writer(m_strPrefix, styles, m_text.size() + qsizetype(written.size()) * 48 + m_writtenTexts.size() * 3);
    const QString tagPrefix = m_strPrefix.isEmpty() ? QString() : m_strPrefix + u':';
    qsizetype from = 0;
    // The dimension is written again as an empty tag, with ref set to the new box and the other
    // attributes as they were. A dimension without ref gets none.
    if (m_bHasDimension) {
        QList<QPair<QString, QString>> attributes = m_dimensionAttributes;
        for (auto& [name, value] : attributes) {
            if (name == u"ref")
                value = Dimension(written);
        }
        // Everything before the dimension, and then from it to sheetData, is copied as it stood.
        writer.Append(QStringView(m_text).sliced(0, m_dimension.begin));
        writer.Append(u'<' + tagPrefix + QStringLiteral("dimension") + AttributesText(attributes) + QStringLiteral("/>"));
        from = m_dimension.end;
    }
    writer.Append(QStringView(m_text).sliced(from, m_sheetData.begin - from));
    writer.Append(m_sheetDataOpen);
    auto row = m_rows.begin();
    const Written* cell = written.data();
    const Written* const cellsEnd = written.data() + written.size();
    while (row != m_rows.end() || cell != cellsEnd) {
        // Loaded rows before the next written row are copied as they stood.
        if (cell == cellsEnd || (row != m_rows.end() && row->number < cell->row)) {
            writer.Append(QStringView(m_text).sliced(row->span.begin, row->span.end - row->span.begin));
            ++row;
            continue;
        }
        const Written* rowEnd = cell;
        // The written cells are in row order, so the cells of one row come one after another.
        while (rowEnd != cellsEnd && rowEnd->row == cell->row)
            ++rowEnd;
        const bool existing = row != m_rows.end() && row->number == cell->row;
        // A written row is merged with the loaded row of its number, or written as a new row when
        // there is none.
        WriteRow(writer, cell->row, existing ? &*row : nullptr, cell, rowEnd);
        if (existing)
            ++row;
        cell = rowEnd;
    }
    writer.Append(QStringLiteral("</") + tagPrefix + QStringLiteral("sheetData>"));
    // Everything after sheetData's end is copied as it stood.
    writer.Append(QStringView(m_text).sliced(m_sheetData.end));
    return writer.Take();
}
