// The HTML reader (with the element collection a page goes into) and the
// XML reader of form descriptions, along the page's or document's size,
// nesting depth, one text's and one attribute value's length, and the
// attributes of one element.
#include "PlainHtmlReader.h"
#include "PlainXmlTree.h"
#include "Sweep.h"
#include "SweepTexts.h"

#include "html/HtmlElementCollection.h"
#include "xml/XmlDocument.h"

#include <memory>

namespace {

// The html reference must give the same figure as the collection, so it applies the same filter
// and closes elements the same way.
const QString HtmlReference = QStringLiteral(
    "a plain HTML reader (CPlainHtmlReader): one pass for tags, attributes, comments, texts and a script's "
    "content, references resolved, each element with its parent and the filter's verdict, the open elements on "
    "a stack, the passing elements' inner texts taken");
const QString XmlReference = QStringLiteral(
    "QXmlStreamReader (which checks the same well-formedness, repeated attributes among it) building a plain "
    "tree of names, attributes and texts");

// Only td elements with class "v" pass. In HtmlPage that is the first cell of each row, written
// with an unquoted value.
const QString FilterTag = QStringLiteral("td");
const QString FilterAttribute = QStringLiteral("class");
const QString FilterValue = QStringLiteral("v");

// Both give the number of elements and the characters of the passing
// elements' inner texts, as the html action takes them: a reference that
// left out the filter or the closing of elements would give another figure.
SweepRuns HtmlRuns(const QString& page)
{
    // One copy of the page is shared by both lambdas.
    const auto kept = std::make_shared<QString>(page);
    return {[kept] {
                CHtmlElementCollection elements;
                // The filter and the page text are set up before Read, since the reader sends its
                // events to the collection while it reads.
                elements.SetFilter(FilterTag, FilterAttribute, FilterValue);
                elements.SetPageText(*kept);
                CLiteHTMLReader reader;
                reader.SetEventHandler(&elements);
                reader.Read(*kept);
                qsizetype figure = elements.GetElementCount();
                QString inner;
                // GetElementInner answers false past the last passing element, which ends the
                // loop.
                for (int i = 0; elements.GetElementInner(i, inner); ++i)
                    figure += inner.size();
                return figure;
            },
            [kept] {
                CPlainHtmlReader reader(FilterTag, FilterAttribute, FilterValue);
                reader.Read(*kept);
                // The same figure as above: every element counted, plus each passing element's
                // inner text.
                qsizetype figure = qsizetype(reader.Elements().size());
                for (qsizetype element : reader.Passing())
                    figure += reader.Inner(element).size();
                return figure;
            }};
}

SweepRuns XmlRuns(const QString& text)
{
    const auto kept = std::make_shared<QString>(text);
    return {[kept] {
                CXmlDocument document;
                // LoadXml only says whether it loaded, so this run answers 1 or -1, not a count
                // like the reference's.
                return document.LoadXml(*kept) ? qsizetype(1) : qsizetype(-1);
            },
            [kept] { return PlainXmlTree(*kept); }};
}

// Text with a character reference every twenty characters or so, none cut.
QString TextWithReferences(qsizetype length)
{
    // Each unit holds four references. For example n = 5 gives "商品5 &amp; 价格 &lt;&#65;&gt; ",
    // which is 27 characters, so there is one reference every seven characters or so.
    return TextOfLength(length, [](int n) { return QStringLiteral("商品%1 &amp; 价格 &lt;&#65;&gt; ").arg(n % 1000); });
}

QString HtmlPage(qsizetype length)
{
    // The script holds a '<' and a tag inside a string, which must stay script content. Each row
    // mixes quoted, unquoted and single-quoted values, &nbsp;, a comment and a self-closing br,
    // and has one passing cell.
    return QStringLiteral("<html><head><title>库存 &amp; 价格</title>"
                          "<script>var a = 1 < 2; document.write('<b>x</b>');</script></head><body><table>")
        + TextOfLength(length,
                       [](int row) {
                           return QStringLiteral("<tr class=\"r%1\"><td class=v id=c%1>商品&nbsp;%1 &lt;&#65;&gt;</td>"
                                                 "<td class='price'>%2.50</td><!-- row %1 --><td><p>note<br/></p></td>"
                                                 "</tr>\n")
                               .arg(row)
                               .arg(row % 1000);
                       })
        + QStringLiteral("</table></body></html>");
}

[[maybe_unused]] const bool htmlEntries[] = {
    AddSweep({QStringLiteral("CLiteHTMLReader"), QStringLiteral("page"),
              QStringLiteral("a page of table rows with attributes, references and comments"),
              QStringLiteral("characters"), {10000, 100000, 1000000}, HtmlReference,
              [](qint64 size) { return HtmlRuns(HtmlPage(size)); }}),
    AddSweep({QStringLiteral("CLiteHTMLReader"), QStringLiteral("depth"), QStringLiteral("elements nested in one another"),
              QStringLiteral("levels"), {100, 1000, 10000}, HtmlReference,
              [](qint64 size) {
                  // The passing cell sits under all the open divs, so at 10000 levels the reader
                  // holds more than 10000 open elements when it reaches it.
                  return HtmlRuns(QStringLiteral("<html><body>")
                                  + Units(size, [](int n) { return QStringLiteral("<div class=\"l%1\">").arg(n); })
                                  + QStringLiteral("<td class=v>最深</td>")
                                  + Units(size, [](int) { return QStringLiteral("</div>"); })
                                  + QStringLiteral("</body></html>"));
              }}),
    AddSweep({QStringLiteral("CLiteHTMLReader"), QStringLiteral("one_text"),
              QStringLiteral("one text with a reference every twenty characters"), QStringLiteral("characters"),
              {10000, 100000, 1000000}, HtmlReference,
              [](qint64 size) {
                  return HtmlRuns(QStringLiteral("<html><body><p>") + TextWithReferences(size)
                                  + QStringLiteral("</p></body></html>"));
              }}),
    AddSweep({QStringLiteral("CLiteHTMLReader"), QStringLiteral("one_attribute"),
              QStringLiteral("one attribute value with a reference every twenty characters"),
              QStringLiteral("characters"), {10000, 100000, 1000000}, HtmlReference,
              [](qint64 size) {
                  // The long value is in the passing cell's title, so its inner text stays "x" and
                  // the time goes to reading the attribute.
                  return HtmlRuns(QStringLiteral("<html><body><table><tr><td class=v title=\"") + TextWithReferences(size)
                                  + QStringLiteral("\">x</td></tr></table></body></html>"));
              }}),
};

[[maybe_unused]] const bool xmlEntries[] = {
    AddSweep({QStringLiteral("CXmlDocument::LoadXml"), QStringLiteral("form"),
              QStringLiteral("a form description of controls with events"), QStringLiteral("characters"),
              {10000, 100000, 1000000}, XmlReference,
              [](qint64 size) { return XmlRuns(FormDescription(size)); }}),
    AddSweep({QStringLiteral("CXmlDocument::LoadXml"), QStringLiteral("depth"),
              QStringLiteral("elements nested in one another"), QStringLiteral("levels"), {100, 1000, 10000},
              XmlReference,
              [](qint64 size) {
                  // The outermost g is the document's root, and the text sits at the deepest
                  // level.
                  return XmlRuns(Units(size, [](int n) { return QStringLiteral("<g n=\"%1\">").arg(n); })
                                 + QStringLiteral("最深")
                                 + Units(size, [](int) { return QStringLiteral("</g>"); }));
              }}),
    AddSweep({QStringLiteral("CXmlDocument::LoadXml"), QStringLiteral("one_attribute"),
              QStringLiteral("one attribute value (a long SQL template) with a reference every twenty characters"),
              QStringLiteral("characters"), {10000, 100000, 1000000}, XmlReference,
              [](qint64 size) {
                  return XmlRuns(QStringLiteral("<form><run_sql sql=\"") + TextWithReferences(size)
                                 + QStringLiteral("\"/></form>"));
              }}),
    AddSweep({QStringLiteral("CXmlDocument::LoadXml"), QStringLiteral("one_text"),
              QStringLiteral("one text with a reference every twenty characters"), QStringLiteral("characters"),
              {10000, 100000, 1000000}, XmlReference,
              [](qint64 size) {
                  return XmlRuns(QStringLiteral("<form><sql>") + TextWithReferences(size) + QStringLiteral("</sql></form>"));
              }}),
    AddSweep({QStringLiteral("CXmlDocument::LoadXml"), QStringLiteral("attributes"),
              QStringLiteral("attributes of one element"), QStringLiteral("attributes"), {100, 1000, 10000},
              XmlReference,
              [](qint64 size) {
                  // The names a0, a1, … are all different, so the element has no repeated
                  // attribute and both readers accept it.
                  return XmlRuns(QStringLiteral("<form><ctl ")
                                 + Units(size, [](int n) { return QStringLiteral("a%1=\"值%1\" ").arg(n); })
                                 + QStringLiteral("/></form>"));
              }}),
};

} // namespace
