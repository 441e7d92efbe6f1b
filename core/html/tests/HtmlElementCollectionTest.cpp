#include "html/HtmlElementCollection.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Reads the page into a collection with the given filter.
class HtmlPage
{
public:
    HtmlPage(const QString& page, const QString& tag = QString(), const QString& attribute = QString(),
             const QString& value = QString())
    {
        m_elements.SetFilter(tag, attribute, value);
        m_elements.SetPageText(page);
        CLiteHTMLReader reader;
        reader.SetEventHandler(&m_elements);
        reader.Read(page);
    }

    QString Inner(int index) const { return Text(index, true); }
    QString Outer(int index) const { return Text(index, false); }

    CHtmlElementCollection m_elements;

private:
    QString Text(int index, bool inner) const
    {
        QString text = "<none>";
        m_elements.GetElementText(index, text, inner);
        return text;
    }
};

TEST(HtmlElementCollectionTest, FilterOnTagAndFirstAttribute)
{
    const QString page =
        "<div class=main>A</div><DIV CLASS='MAIN'>B</DIV><div id=x class=main>C</div>"
        "<div class=side>D</div><span class=main>E</span><div>F</div>";
    HtmlPage filtered(page, "div", "class", "main");
    EXPECT_EQ(filtered.m_elements.GetElementCount(), 6);
    EXPECT_EQ(filtered.m_elements.GetPassingCount(), 2);
    EXPECT_EQ(filtered.Inner(0), "A");
    EXPECT_EQ(filtered.Inner(1), "B");
    EXPECT_EQ(filtered.Inner(2), "<none>");

    EXPECT_EQ(HtmlPage(page, "div", "class").m_elements.GetPassingCount(), 3);
    EXPECT_EQ(HtmlPage(page, "div").m_elements.GetPassingCount(), 5);
    EXPECT_EQ(HtmlPage(page).m_elements.GetPassingCount(), 6);
}

TEST(HtmlElementCollectionTest, InnerAndOuterText)
{
    HtmlPage page("<ul><li>one</li><li>t<b>w</b>o</li></ul>", "li");
    ASSERT_EQ(page.m_elements.GetPassingCount(), 2);
    EXPECT_EQ(page.Inner(1), "t<b>w</b>o");
    EXPECT_EQ(page.Outer(1), "<li>t<b>w</b>o</li>");
    QString untouched = "keep";
    EXPECT_FALSE(page.m_elements.GetElementInner(-1, untouched));
    EXPECT_FALSE(page.m_elements.GetElementOuter(2, untouched));
    EXPECT_EQ(untouched, "keep");

    // An empty element is its own end tag: nothing inside it.
    HtmlPage empty("<p>a<br/>rest</p>", "br");
    EXPECT_EQ(empty.Inner(0), "");
    EXPECT_EQ(empty.Outer(0), "<br/>");
}

TEST(HtmlElementCollectionTest, NamesAndValuesMatchIgnoringCase)
{
    // Names match as QString::compare ignoring case says: each character's
    // simple case folding, beyond ASCII too, but never one character for two.
    const struct
    {
        QString page;
        QString tag;
        QString value;
        QStringList inner;
    } cases[] = {
        {"<DIV>a</div><Div><dIV>b</DIV>c</div>", "div", "", {"a", "<dIV>b</DIV>c", "b"}},
        {"<ÄB>x</äb>", "äb", "", {"x"}},
        {"<ΣΑ>x</σα><aς>y</AΣ>", "σα", "", {"x"}},
        {"<aς>y</AΣ>", "as", "", {}}, // final sigma folds to sigma, not to s
        {"<aς>y</AΣ>", "AΣ", "", {"y"}},
        {"<aſ>y</AS>", "as", "", {"y"}}, // the long s folds to s
        {QStringLiteral("<\u212a>y</k>"), "K", "", {"y"}}, // the Kelvin sign
        {"<straße>x</STRASSE>", "straße", "", {"<straße>"}},
        {"<td class=ÄÖ>1</td><td class=straße>2</td><td class='Straße'>3</td>", "TD", "äö", {"1"}},
        {"<td class=ÄÖ>1</td><td class=straße>2</td><td class='Straße'>3</td>", "td", "STRASSE", {}},
        {"<td class=ÄÖ>1</td><td class=straße>2</td><td class='Straße'>3</td>", "td", "STRAßE", {"2", "3"}},
        {QStringLiteral("<td class=\U00010400>1</td>"), "td", QStringLiteral("\U00010428"), {"1"}}, // Deseret
    };
    for (const auto& c : cases) {
        HtmlPage page(c.page, c.tag, c.value.isEmpty() ? QString() : QStringLiteral("class"), c.value);
        QStringList inner;
        for (int i = 0; i < page.m_elements.GetPassingCount(); ++i)
            inner << page.Inner(i);
        EXPECT_EQ(inner, c.inner) << c.page.toStdString() << " " << c.tag.toStdString();
    }
}

TEST(HtmlElementCollectionTest, UnclosedAndMismatchedTags)
{
    // The second p is a child of the first; the end tag closes the second.
    HtmlPage nested("<p>one<p>two</p>", "p");
    EXPECT_EQ(nested.Inner(0), "<p>");
    EXPECT_EQ(nested.Outer(0), "<p>");
    EXPECT_EQ(nested.Inner(1), "two");

    // An end tag closes the nearest open element of its name further up,
    // leaving those inside it open; stray end tags change nothing.
    HtmlPage mismatched("</x><div><span>a<i>b</div>c</span></div>", "");
    ASSERT_EQ(mismatched.m_elements.GetElementCount(), 3);
    EXPECT_EQ(mismatched.Inner(0), "<span>a<i>b");
    EXPECT_EQ(mismatched.Inner(1), "<span>");
    EXPECT_EQ(mismatched.Inner(2), "<i>");

    // Document order: parents before their children, children in order.
    HtmlPage order("<a><b><c></c></b><d></d></a><e></e>");
    QStringList names;
    for (int i = 0; i < order.m_elements.GetPassingCount(); ++i)
        names << order.Outer(i).mid(1, 1);
    EXPECT_EQ(names, QStringList({"a", "b", "c", "d", "e"}));
}

// The closing rule read literally: every node keeps its children; an end
// tag looks among the children of the current node's parent, last first,
// for an open element of its name, then among those of each level up.
QStringList ElementTextsByTheTreeRule(const QStringList& tags, QString& page)
{
    struct Node
    {
        QString name;
        qsizetype begin, end, endBegin = -1, endEnd = -1;
        int parent;
        std::vector<int> children;
    };
    std::vector<Node> nodes{{"Root", 0, 0, -1, -1, -1, {}}};
    int current = 0;
    page.clear();
    for (const QString& tag : tags) {
        const qsizetype begin = page.size();
        page += tag + "x";
        const bool closing = tag.startsWith("</") || tag.endsWith("/>");
        if (!tag.startsWith("</")) {
            const QString name = tag.mid(1, tag.size() - (closing ? 3 : 2));
            nodes.push_back({name, begin, begin + tag.size(), -1, -1, current, {}});
            nodes[current].children.push_back(int(nodes.size()) - 1);
            current = int(nodes.size()) - 1;
        }
        const QString name = tag.startsWith("</") ? tag.mid(2, tag.size() - 3) : nodes[current].name;
        for (int from = current; closing;) {
            const int searched = from == 0 ? 0 : nodes[from].parent;
            const auto& children = nodes[searched].children;
            const auto found = std::find_if(children.rbegin(), children.rend(), [&](int child) {
                return nodes[child].endBegin < 0 && nodes[child].name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (found != children.rend()) {
                nodes[*found].endBegin = begin;
                nodes[*found].endEnd = begin + tag.size();
                current = searched;
            }
            if (found != children.rend() || searched == 0)
                break;
            from = searched;
        }
    }
    QStringList texts;
    for (size_t i = 1; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        texts << (n.endBegin < 0 ? page.mid(n.begin, n.end - n.begin)
                                 : page.mid(n.end, std::max(n.endBegin - n.end, qsizetype(0))))
              << (n.endBegin < 0 ? page.mid(n.begin, n.end - n.begin) : page.mid(n.begin, n.endEnd - n.begin));
    }
    return texts;
}

TEST(HtmlElementCollectionTest, ClosingFollowsTheTreeRule)
{
    // Random pages of start, end and empty tags whose names differ in case,
    // in characters that fold alike and in ones that do not.
    const QStringList names = {"a", "A", "b", "B", "s", "S", "ſ", "σ", "Σ", "ς"};
    std::mt19937 random(68);
    for (int round = 0; round < 2000; ++round) {
        QStringList tags;
        const int count = int(random() % 40);
        for (int i = 0; i < count; ++i) {
            const QString name = names[random() % names.size()];
            const unsigned kind = random() % 5;
            tags << (kind < 2 ? "<" + name + ">" : kind < 4 ? "</" + name + ">" : "<" + name + "/>");
        }
        QString page;
        const QStringList expected = ElementTextsByTheTreeRule(tags, page);
        HtmlPage read(page);
        QStringList texts;
        for (int i = 0; i < read.m_elements.GetPassingCount(); ++i)
            texts << read.Inner(i) << read.Outer(i);
        ASSERT_EQ(texts, expected) << page.toStdString();
    }
}

TEST(HtmlElementCollectionTest, SetFilterEmptiesTheTree)
{
    HtmlPage page("<b>x</b>");
    page.m_elements.SetFilter("b", "", "");
    EXPECT_EQ(page.m_elements.GetPassingCount(), 0);
    EXPECT_EQ(page.m_elements.GetElementCount(), 0);
}

TEST(HtmlElementCollectionTest, DeepAndWidePagesNeedNoRecursion)
{
    const int depth = 100000;
    QString unclosed;
    for (int i = 0; i < depth; ++i)
        unclosed += "<div>";
    HtmlPage deep(unclosed + "x", "div");
    EXPECT_EQ(deep.m_elements.GetPassingCount(), depth);
    EXPECT_EQ(deep.Inner(depth - 1), "<div>");

    HtmlPage closed(unclosed + "x" + QString("</div>").repeated(depth), "div");
    EXPECT_EQ(closed.Inner(depth - 1), "x");
    EXPECT_EQ(closed.Outer(depth - 2), "<div><div>x</div></div>");

    // End tags that no open element takes, each at the bottom of the page's
    // depth: passed over one by one, without a walk up the levels.
    HtmlPage stray(unclosed + QString("</p>").repeated(depth) + "<p>y</P>", "p");
    EXPECT_EQ(stray.m_elements.GetPassingCount(), 1);
    EXPECT_EQ(stray.Inner(0), "y");
}

} // namespace
