/*
 * Tests a wrapper around an XML DOM: loading text into a document, selecting nodes by path,
 * reading names, text and attributes with defaults, and walking children and parents. CXmlDocument
 * loads text and hands out the root. Results of SelectSingleNode, GetParent, GetChild and list
 * indexing are wrapped in CXmlNode before they are read. A null node or null list stands for
 * anything not found, and every accessor tested on one gives an empty or default value instead of
 * failing. Two reads change the tree: GetTextInt stores its default in an empty element, and
 * GetChild with true appends a missing child.
 */
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <ostream>

// Declared in the namespace QString belongs to, so that gtest finds it by argument-dependent
// lookup and shows a failed QString comparison as quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Takes the document as const, so a test can check the root of a document that was never loaded.
CXmlNode Root(const CXmlDocument& doc)
{
    return doc.GetRoot();
}

CXmlNode Load(CXmlDocument& doc, const QString& text)
{
    // EXPECT rather than ASSERT, so a failed load still returns the null root and the test goes on
    // to report the checks that depend on it.
    EXPECT_TRUE(doc.LoadXml(text)) << text.toStdString();
    return doc.GetRoot();
}

} // namespace

class XmlLoadRejects : public ::testing::TestWithParam<const char*>
{
};

TEST_P(XmlLoadRejects, FailsAndLeavesNoRoot)
{
    CXmlDocument doc;
    // A good tree is loaded first, so the checks below also prove that a failed load throws away
    // the previous tree rather than keeping it.
    ASSERT_TRUE(doc.LoadXml("<old/>"));
    EXPECT_FALSE(doc.LoadXml(QString::fromUtf8(GetParam())));
    EXPECT_TRUE(Root(doc).IsNull());
    EXPECT_TRUE(CXmlNode(doc.SelectSingleNode("//old")).IsNull());
}

// Covers empty and blank input, bare text, an unclosed element, mismatched tags, two roots,
// trailing text, a duplicated attribute, a declaration with no element, and an unterminated
// comment.
INSTANTIATE_TEST_SUITE_P(Malformed, XmlLoadRejects,
                         ::testing::Values("", "   ", "plain text", "<a>", "<a></b>", "<a/><b/>",
                                           "<a/>tail", "<a x='1' x='2'/>", "<?xml version='1.0'?>",
                                           "<a><!-- open </a>"));

TEST(XmlDocument, ParsesWideTextWhateverItsDeclarationSays)
{
    CXmlDocument doc;
    // The text is already a QString, so the gb2312 declaration must not make the reader decode it
    // a second time.
    const CXmlNode root = Load(doc, QStringLiteral("<?xml version='1.0' encoding='gb2312'?>"
                                                   "<html title='入库单'>明细</html>"));
    EXPECT_EQ(root.GetName(), "html");
    EXPECT_EQ(root.GetAttribute("title"), QStringLiteral("入库单"));
    QString text;
    ASSERT_TRUE(root.GetText(text));
    EXPECT_EQ(text, QStringLiteral("明细"));
}

TEST(XmlDocument, NodesOutliveTheirDocument)
{
    CXmlNode head;
    CXmlNodes children;
    {
        CXmlDocument doc;
        Load(doc, "<html><head title='t'><a/><b/></head></html>");
        // The node and the list are taken from a document that is then reloaded and closed inside
        // this scope; the checks after the brace pass only if they keep their own tree alive.
        head = doc.SelectSingleNode("//html/head");
        children = head.GetChildren();
        ASSERT_TRUE(doc.LoadXml("<other/>")); // a reload leaves the old tree to its nodes
        doc.Close();
    }
    EXPECT_EQ(head.GetAttribute("title"), "t");
    EXPECT_EQ(CXmlNode(head.GetParent()).GetName(), "html");
    ASSERT_EQ(children.GetCount(), 2);
    EXPECT_EQ(CXmlNode(children[1]).GetName(), "b");
    // Creating a child still works on a tree whose document is gone.
    EXPECT_EQ(CXmlNode(head.GetChild("c", true)).GetXml(), "<c/>");
}

TEST(XmlDocument, SelectionFromTheDocumentStartsAtTheRoot)
{
    CXmlDocument doc;
    Load(doc, "<html id='0'><body><dialog><button id='3'/></dialog></body>"
              "<popup><html id='5'><body/></html></popup></html>");
    EXPECT_EQ(CXmlNode(doc.SelectSingleNode("//button")).GetAttributeInt("id", -1), 3);
    // Relative paths start at the root element html, so "popup/html" reaches the nested html whose
    // id is 5.
    EXPECT_EQ(CXmlNode(doc.SelectSingleNode("popup/html")).GetAttribute("id"), "5");
    // The unquoted 5 in the predicate still matches the attribute value '5'.
    EXPECT_EQ(CXmlNode(doc.SelectSingleNode("//html[@id=5]/body")).GetName(), "body");
    EXPECT_TRUE(CXmlNode(doc.SelectSingleNode("dialog")).IsNull()); // relative to html, not body
    EXPECT_TRUE(CXmlNode(doc.SelectSingleNode("//html[@id='")).IsNull()); // malformed path
    EXPECT_TRUE(CXmlNode(doc.SelectSingleNode("$undefined")).IsNull());

    // An attribute can be selected as a node: its text is the value and its XML is name="value".
    const CXmlNode id = doc.SelectSingleNode("//button/@id");
    ASSERT_FALSE(id.IsNull());
    EXPECT_EQ(id.GetName(), "id");
    QString text;
    ASSERT_TRUE(id.GetText(text));
    EXPECT_EQ(text, "3");
    EXPECT_EQ(id.GetXml(), "id=\"3\"");
}

TEST(XmlDocument, EmptyDocumentGivesNullNodes)
{
    CXmlDocument doc;
    EXPECT_TRUE(Root(doc).IsNull());
    // CreateDom gives a document with no root element, so nothing can be selected from it.
    ASSERT_TRUE(doc.CreateDom());
    EXPECT_TRUE(Root(doc).IsNull());
    EXPECT_TRUE(CXmlNode(doc.SelectSingleNode("//x")).IsNull());
}

TEST(XmlNode, NullNodeGivesEmptyResults)
{
    CXmlNode node;
    QString text = "kept";
    EXPECT_TRUE(node.IsNull());
    EXPECT_FALSE(node.GetText(text));
    EXPECT_FALSE(node.ReadAttribute("x", text));
    // Failed reads leave the output argument as it was.
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(node.GetAttribute("x", "5"), "5");
    EXPECT_EQ(node.GetAttributeInt("x", 9), 9);
    EXPECT_TRUE(node.GetName().isEmpty());
    EXPECT_TRUE(node.GetXml().isEmpty());
    EXPECT_TRUE(CXmlNode(node.GetChild("x", true)).IsNull());
    EXPECT_TRUE(CXmlNode(node.GetParent()).IsNull());
    EXPECT_TRUE(CXmlNode(node.SelectSingleNode("//x")).IsNull());
    const CXmlNodes list = node.GetChildren();
    EXPECT_TRUE(list.IsNull());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(CXmlNode(list.GetItem(0)).IsNull());
    CXmlNodePtr none;
    EXPECT_TRUE(CXmlNode(none).IsNull());
}

TEST(XmlNode, AttributesTakeTheirDefaults)
{
    CXmlDocument doc;
    const CXmlNode node = Load(doc, "<e empty='' n='42abc' letters='abc' neg=' -7'/>");
    EXPECT_EQ(node.GetAttribute("missing", "5"), "5");
    // An empty attribute takes the default, just like a missing one, yet ReadAttribute on a
    // missing name reports success and clears the output.
    EXPECT_EQ(node.GetAttribute("empty", "5"), "5");
    EXPECT_EQ(node.GetAttribute("missing"), "");
    EXPECT_EQ(node.GetAttribute("empty"), "");
    QString value = "stale";
    EXPECT_TRUE(node.ReadAttribute("missing", value));
    EXPECT_TRUE(value.isEmpty());

    // Leading digits are read and the rest is ignored ("42abc" gives 42); "abc" gives 0, not the
    // default; a leading space is skipped, so " -7" gives -7.
    EXPECT_EQ(node.GetAttributeInt("n", 1), 42);
    EXPECT_EQ(node.GetAttributeInt("letters", 1), 0);
    EXPECT_EQ(node.GetAttributeInt("neg", 1), -7);
    EXPECT_EQ(node.GetAttributeInt("missing", 8), 8);
    EXPECT_EQ(node.GetAttributeInt("empty", 8), 8);
}

TEST(XmlNode, BooleanAttributeIsOnlyOneOrZero)
{
    struct Case { const char* value; bool expected; };
    // Only "1" and "0" are decided by the value; anything else, even "TRUE" or an empty string,
    // gives the default. With a default of true, therefore, only "0" reads false.
    const Case cases[] = {{"1", true}, {"0", false}, {"TRUE", true}, {"yes", true}, {"2", true}, {"", true}};
    for (const Case& c : cases) {
        CXmlDocument doc;
        const CXmlNode node = Load(doc, QStringLiteral("<e b='%1'/>").arg(QString::fromUtf8(c.value)));
        EXPECT_EQ(node.GetAttributeBool("b", true), c.expected) << c.value;
        if (QByteArray(c.value) != "1") {
            EXPECT_FALSE(node.GetAttributeBool("b", false)) << c.value;
        }
    }
}

TEST(XmlNode, TextIntWritesItsDefaultBack)
{
    CXmlDocument doc;
    Load(doc, "<r><empty/><num>12px</num><nested><a>3</a><b>4</b></nested></r>");
    CXmlNode empty = doc.SelectSingleNode("empty");
    // The default is written into the empty element, as the XML of the whole root shows.
    EXPECT_EQ(empty.GetTextInt(7), 7);
    EXPECT_EQ(empty.GetXml(), "<empty>7</empty>");
    EXPECT_EQ(CXmlNode(doc.GetRoot()).GetXml(),
              "<r><empty>7</empty><num>12px</num><nested><a>3</a><b>4</b></nested></r>");

    CXmlNode num = doc.SelectSingleNode("num");
    // Leading digits count here too: "12px" gives 12.
    EXPECT_EQ(num.GetTextInt(7), 12);
    CXmlNode nested = doc.SelectSingleNode("nested");
    // The text joins all descendants' text: "3" and "4" make "34".
    EXPECT_EQ(nested.GetTextInt(0), 34); // the text of all descendants
}

TEST(XmlNode, ChildrenAreElementsOnly)
{
    CXmlDocument doc;
    const CXmlNode root = Load(doc, "<r>text<a/><!-- note --><?pi x?><p:b/><![CDATA[c]]><c/></r>");
    const CXmlNodes children = root.GetChildren();
    ASSERT_FALSE(children.IsNull());
    // Text, the comment, the processing instruction and CDATA are skipped; the prefixed element is
    // kept under its full name "p:b".
    ASSERT_EQ(children.GetCount(), 3);
    EXPECT_EQ(CXmlNode(children.GetItem(0)).GetName(), "a");
    EXPECT_EQ(CXmlNode(children[1]).GetName(), "p:b");
    EXPECT_EQ(CXmlNode(children[2]).GetName(), "c");
    // An index at the count or below zero gives a null node.
    EXPECT_TRUE(CXmlNode(children.GetItem(children.GetCount())).IsNull());
    EXPECT_TRUE(CXmlNode(children.GetItem(-1)).IsNull());
    EXPECT_EQ(CXmlNodes(CXmlNode(children[0]).GetChildren()).GetCount(), 0);
}

TEST(XmlNode, GetChildFindsByLocalNameAndCreatesOnRequest)
{
    CXmlDocument doc;
    CXmlNode root = Load(doc, "<html><p:body id='1'/><body id='2'/></html>");
    // The match is on the local name, so the earlier p:body is found before body.
    EXPECT_EQ(CXmlNode(root.GetChild("body")).GetAttribute("id"), "1");
    EXPECT_TRUE(CXmlNode(root.GetChild("dialog")).IsNull());
    EXPECT_TRUE(CXmlNode(root.GetChild("it's")).IsNull());

    const CXmlNode made = root.GetChild("dialog", true);
    ASSERT_FALSE(made.IsNull());
    EXPECT_EQ(CXmlNode(root.GetChild("dialog")).GetXml(), made.GetXml());
    EXPECT_EQ(CXmlNodes(root.GetChildren()).GetCount(), 3);
    // A created child goes after the existing children.
    EXPECT_EQ(root.GetXml(), "<html><p:body id=\"1\"/><body id=\"2\"/><dialog/></html>");

    // Names that are not valid element names are never created.
    for (const char* bad : {"", "a b", "1a", "a<b", "it's"})
        EXPECT_TRUE(CXmlNode(root.GetChild(bad, true)).IsNull()) << bad;
    EXPECT_EQ(CXmlNodes(root.GetChildren()).GetCount(), 3);
}

// A document nested 100,000 levels deep is read, searched, printed, walked
// and freed without a recursion per level (a stored form or a page can be
// that deep).
TEST(XmlDocument, DocumentsNestedDeepNeedNoRecursion)
{
    constexpr int Levels = 100'000;
    const QString text = QStringLiteral("<a x='1'>").repeated(Levels) + QStringLiteral("<b>深</b>")
                       + QStringLiteral("</a>").repeated(Levels);
    CXmlDocument doc;
    const CXmlNode root = Load(doc, text);
    const CXmlNode deepest = doc.SelectSingleNode("//b");
    ASSERT_FALSE(deepest.IsNull());
    QString found;
    ASSERT_TRUE(root.GetText(found));
    EXPECT_EQ(found, QStringLiteral("深"));
    // The output quotes attributes with double quotes, so the input is changed to match before
    // comparing.
    EXPECT_EQ(root.GetXml(), QString(text).replace(u'\'', u'"'));
    int levels = 0;
    for (CXmlNode node = deepest; !node.IsNull(); node = node.GetParent())
        ++levels;
    EXPECT_EQ(levels, Levels + 2); // the elements and the document itself
    // The same depth with an attribute given twice at the bottom is no document.
    EXPECT_FALSE(doc.LoadXml(QStringLiteral("<a>").repeated(Levels) + QStringLiteral("<b y='1' y='2'/>")
                             + QStringLiteral("</a>").repeated(Levels)));
    // A document that just failed a deep load can still be reset.
    EXPECT_TRUE(doc.CreateDom());
}
