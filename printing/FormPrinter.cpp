/*
 * Draws a form's pages from an XML print description, reading control texts and check states
 * through the print source. OnPrintBegin sets the page count from the first table that has a
 * positive rows-per-page count. OnPrintPage resets the default font, then walks the "print_para"
 * children in document order: tables are printed, and each other item is placed, moved up by the
 * shift that the last table returned. Barcode errors are collected without duplicates until
 * TakeErrors hands them over. After a real print, OnPrintEnd drops the first queued value; if more
 * remain, it writes the next one into the uid_id control and posts a click on the print_btn
 * control.
 */
#include "FormPrinter.h"

#include "Code128.h"
#include "PrintPainter.h"
#include "PrintSource.h"
#include "PrintTexts.h"
#include "QrBitmap.h"
#include "text/ColorRectText.h"
#include "files/IniFile.h"
#include "text/NumberText.h"
#include "text/TextSplit.h"

#include <QPainter>

#include <cmath>

namespace
{

// Cells of money and split items are centred (DT_CENTER | DT_VCENTER).
constexpr int CellFormat = 5;

int AttributeInt(const CXmlNode& node, const QString& name)
{
    return TextToInt(node.GetAttribute(name));
}

} // namespace

CFormPrinter::CFormPrinter(IPrintSource& source, QObject* parent)
    : QObject(parent)
    , m_source(source)
{
}

CFormPrinter::~CFormPrinter() = default;

// Only the first table_print child with a positive count_in_page decides the count. Rows round up
// to whole pages, so 23 rows at 10 a page give 2 + 1 = 3 pages, and 0 rows still give 1 page.
// Without such a table the job has one page.
int CFormPrinter::OnPrintBegin()
{
    // Errors are cleared at the start of each run, and that includes every preview repaint.
    m_errors.clear();
    int pages = 1;
    const CXmlNode para = m_printElement.GetChild(QStringLiteral("print_para"));
    const CXmlNodes children = para.GetChildren();
    for (int i = 0; i < children.GetCount(); ++i) {
        const CXmlNode child = children.GetItem(i);
        if (child.GetName() != u"table_print")
            continue;
        const int perPage = AttributeInt(child.GetChild(QStringLiteral("col_info_print")),
                                         QStringLiteral("count_in_page"));
        if (perPage <= 0)
            continue;
        const int rows = m_source.TableRowCount(AttributeInt(child, QStringLiteral("value")));
        pages = std::max(1, rows / perPage + (rows % perPage ? 1 : 0));
        break;
    }
    m_nPrintPageCount = pages;
    return pages;
}

// The font defaults are reset on every page, so a font_default read while drawing one page does
// not carry over to the next.
void CFormPrinter::OnPrintPage(QPainter& painter, const QPaintDevice& device, int page)
{
    m_strPrintFontSize = PrintTexts::DefaultFontSize;
    m_strPrintFontFace = PrintTexts::DefaultFontFace;
    PrintPainter printPainter(painter, device);
    PrintDescription(printPainter, page);
}

// The first queued value is the one just printed. Ends of a preview leave the queue untouched.
void CFormPrinter::OnPrintEnd(bool preview)
{
    if (preview || m_arrPrintValues.isEmpty())
        return;
    m_arrPrintValues.removeFirst();
    if (m_arrPrintValues.isEmpty())
        return;
    const CXmlNode para = m_printElement.GetChild(QStringLiteral("print_para"));
    m_source.SetControlTextById(AttributeInt(para, QStringLiteral("uid_id")), m_arrPrintValues.first());
    m_source.PostClick(AttributeInt(para, QStringLiteral("print_btn")));
}

void CFormPrinter::OnPrintCancelled()
{
    m_arrPrintValues.clear();
}

QStringList CFormPrinter::TakeErrors()
{
    // The swap hands over the collected errors and leaves the member empty in one step.
    QStringList errors;
    errors.swap(m_errors);
    return errors;
}

void CFormPrinter::AddError(const QString& text)
{
    // The same text is kept once, so an error repeated on every page is reported once.
    if (!m_errors.contains(text))
        m_errors << text;
}

// The painter offsets are the description's left/top plus the position stored in the ini file for
// this section. For example, left 5 with a stored left of 3 gives offsetX 8.
void CFormPrinter::PrintDescription(PrintPainter& painter, int page)
{
    const QString posLeft = ReadIniString(PrintTexts::IniFile, m_strPrintSection, PrintTexts::KeyPosLeft);
    const QString posTop = ReadIniString(PrintTexts::IniFile, m_strPrintSection, PrintTexts::KeyPosTop);

    const CXmlNode para = m_printElement.GetChild(QStringLiteral("print_para"));
    const QString fontDefault = para.GetAttribute(QStringLiteral("font_default"));
    const QString imagePos = para.GetAttribute(QStringLiteral("img_pos"));
    const QString background = para.GetAttribute(QStringLiteral("bg_img"));
    QString left = para.GetAttribute(QStringLiteral("left"), QStringLiteral("0"));
    QString top = para.GetAttribute(QStringLiteral("top"), QStringLiteral("0"));
    // Offsets typed in on the form: only when both name a control.
    if (left.startsWith(u"0:") && top.startsWith(u"0:")) {
        left = m_source.ControlText(TextToInt(QStringView(left).mid(2)));
        top = m_source.ControlText(TextToInt(QStringView(top).mid(2)));
    }
    painter.offsetX = TextToInt(left) + TextToInt(posLeft);
    painter.offsetY = TextToInt(top) + TextToInt(posTop);

    if (!background.isEmpty()) {
        // The picture's rectangle is given as the page's raw metric
        // coordinates, y negative downwards.
        const RectLTRB r = ParseRectText(imagePos);
        DrawImageFile(painter, PrintPainter::PlainRect(r.left, -r.top, r.right, -r.bottom), background);
    }

    QStringList fontParts;
    SplitString(fontDefault, QStringLiteral(","), fontParts);
    // font_default must be exactly "size,face". Anything else keeps the defaults set in
    // OnPrintPage.
    if (fontParts.size() == 2) {
        m_strPrintFontSize = fontParts[0];
        m_strPrintFontFace = fontParts[1];
    }

    // Both values carry over from the last table to the items listed after it. Items listed before
    // any table see 0 and 0, so they do not move.
    int tableShift = 0;
    int tableTop = 0;
    const CXmlNodes children = para.GetChildren();
    for (int i = 0; i < children.GetCount(); ++i) {
        const CXmlNode child = children.GetItem(i);
        if (child.GetName() == u"table_print") {
            tableTop = ParseRectText(child.GetAttribute(QStringLiteral("pos"))).top;
            tableShift = PrintTable(child, painter, page);
        } else {
            PrintItem(child, painter, tableTop, tableShift);
        }
    }
}

// The item's font is set first. The drawn text is the item's value when it has one, else
// value_ahead followed by the control's text. A wnd_type that matches none of the branches draws
// nothing.
void CFormPrinter::PrintItem(const CXmlNode& item, PrintPainter& painter, int tableTop, int tableShift)
{
    MakePrintFont(item.GetAttribute(QStringLiteral("font")), painter);
    const int control = AttributeInt(item, QStringLiteral("wnd"));
    const QString source = m_source.ControlText(control);
    RectLTRB r = ParseRectText(item.GetAttribute(QStringLiteral("pos")));
    // Items below a table move up by the rows the table left empty.
    if (r.top > tableTop) {
        r.top -= tableShift;
        r.bottom -= tableShift;
    }
    const QString kind = item.GetAttribute(QStringLiteral("wnd_type"));
    const QString value = item.GetAttribute(QStringLiteral("value"));
    const QString ahead = item.GetAttribute(QStringLiteral("value_ahead"));
    const int splitSize = AttributeInt(item, QStringLiteral("split_size"));
    const int format = AttributeInt(item, QStringLiteral("format"));
    const QRect rect = painter.RectAt(r.left, r.top, r.right - r.left, r.bottom - r.top);
    const QString composed = value.isEmpty() ? ahead + source : value;

    if (kind.isEmpty()) {
        // Plain text is drawn only when the width is not negative.
        if (r.right >= r.left)
            painter.DrawTextFit(composed, rect, format);
    } else if (kind == u"line") {
        // The value is the pen width, 1 when empty. The painter offsets are added to both
        // endpoints here.
        const int width = value.isEmpty() ? 1 : TextToInt(value);
        const QPoint from(r.left + painter.offsetX, r.top + painter.offsetY);
        const QPoint to(r.right + painter.offsetX, r.bottom + painter.offsetY);
        painter.DrawScaledLine(from.x(), from.y(), to.x(), to.y(), PrintPainter::GeometricPen(width));
    } else if (kind == u"checked") {
        if (m_source.IsChecked(control))
            painter.DrawTextFit(composed, rect, format);
    } else if (kind == u"CNY") {
        // The point is removed so each digit gets its own cell. For example, text formatted as
        // 12.50 fills four cells as 1250.
        QString money = source;
        FormatTwoDecimals(money);
        money.remove(u'.');
        // left + width is the exclusive right edge, one more than QRect::right(). split_size is
        // the cell width.
        DrawCells(painter, ahead + money, rect.left() + rect.width(), rect.top(), rect.top() + rect.height(),
                  splitSize);
    } else if (kind == u"thousandth") {
        painter.DrawTextFit(ahead + FormatThousands(source), rect, format);
    } else if (kind == u"split") {
        DrawCells(painter, ahead + source, rect.left() + rect.width(), rect.top(), rect.top() + rect.height(),
                  splitSize);
    } else if (kind == u"qr") {
        DrawQrCode(painter, rect, source);
    } else if (kind == u"128a" || kind == u"128b" || kind == u"128c" || kind == u"128e") {
        DrawCode128(painter, rect, source, kind);
    }
}

// One character a cell, the last one in the rightmost cell.
void CFormPrinter::DrawCells(PrintPainter& painter, const QString& text, int right, int top, int bottom,
                             int cellWidth)
{
    // For text "1250", right 400 and width 20: i = 0 gives cellRight 400 - 3*20 = 340 (cell
    // 320..340), and the last character gets 380..400. Text longer than the rect runs past its
    // left edge.
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const int cellRight = right - static_cast<int>(n - 1 - i) * cellWidth;
        painter.DrawTextFit(text.mid(i, 1), PrintPainter::PlainRect(cellRight - cellWidth, top, cellRight, bottom),
                            CellFormat);
    }
}

// The spec is "size,face[,width]". A size of 0 keeps the current one. With three parts the width
// goes to SetFontExact. Otherwise points become a negative height: size 9 gives lround(9 * -600 /
// 72) = -75. An empty spec leaves parts empty, which takes the second path.
void CFormPrinter::MakePrintFont(const QString& spec, PrintPainter& painter)
{
    QString size = m_strPrintFontSize;
    QString face = m_strPrintFontFace;
    QString width;
    QStringList parts;
    if (!spec.isEmpty()) {
        SplitString(spec, QStringLiteral(","), parts);
        if (!parts.isEmpty() && TextToInt(parts[0]) != 0)
            size = parts[0];
        if (parts.size() >= 2)
            face = parts[1];
        if (parts.size() >= 3)
            width = parts[2];
    }
    if (parts.size() >= 3)
        painter.SetFontExact(TextToInt(size), TextToInt(width), face);
    else
        painter.SetFont(static_cast<int>(std::lround(TextToInt(size) * -600.0 / 72)), face);
}

void CFormPrinter::DrawCode128(PrintPainter& painter, const QRect& rect, const QString& text, const QString& kind)
{
    QString error;
    const QString pattern = BuildCode128Pattern(text, kind, &error);
    // The error is recorded even when a pattern is still returned. An empty pattern draws nothing.
    if (!error.isEmpty())
        AddError(error);
    if (!pattern.isEmpty())
        painter.DrawBars(pattern, rect);
}

// The symbol goes from the encoder's modules straight onto the page, one
// module a square of the stretched picture, unsmoothed.
void CFormPrinter::DrawQrCode(PrintPainter& painter, const QRect& rect, const QString& text)
{
    if (text.isEmpty())
        return;
    // The symbol is built anew on every call and kept in a member.
    m_qrImage = MakeQrBitmap(text);
    if (m_qrImage.isNull())
        return;
    QPainter& p = painter.Painter();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(rect, m_qrImage);
    p.restore();
}

void CFormPrinter::DrawImageFile(PrintPainter& painter, const QRect& rect, const QString& path)
{
    // The picture is cached by path. A file that fails to load stays null until a different path
    // is asked for.
    if (path != m_strPrintBgPath) {
        m_imgPrintBg = QImage(path);
        m_strPrintBgPath = path;
    }
    if (m_imgPrintBg.isNull() || rect.width() <= 0 || rect.height() <= 0)
        return;
    // Fit keeping the picture's proportions, centred on the spare side.
    QRect target = rect;
    const double pictureRatio = double(m_imgPrintBg.height()) / m_imgPrintBg.width();
    const double rectRatio = double(rect.height()) / rect.width();
    if (rectRatio > pictureRatio) {
        const int height = static_cast<int>(rect.width() * pictureRatio);
        target = QRect(rect.left(), rect.top() + (rect.height() - height) / 2, rect.width(), height);
    } else {
        const int width = static_cast<int>(rect.height() / pictureRatio);
        target = QRect(rect.left() + (rect.width() - width) / 2, rect.top(), width, rect.height());
    }
    QPainter& p = painter.Painter();
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, m_imgPrintBg);
    p.restore();
}
