#include "html/HtmlElementCollection.h"

#include "html/HtmlNames.h"
#include "html/HtmlTag.h"

#include <algorithm>

namespace {

constexpr int kRoot = 0;

// The lookup of a name by its folded form, the form the comparison of names
// uses (keyed in small letters, "aς" and "AΣ" never met, so such an end tag
// closed nothing); a name in ASCII without capitals, the usual one, is its
// own folded form and is looked up as it is, uncopied.
template <typename Lookup>
decltype(auto) ByFoldedName(const QString& name, Lookup lookup)
{
    return IsPlainFoldedHtmlText(name) ? lookup(name) : lookup(name.toCaseFolded());
}

} // namespace

CHtmlElementCollection::CHtmlElementCollection()
{
    SetFilter(QString(), QString(), QString());
}

void CHtmlElementCollection::SetFilter(const QString& tagName, const QString& attributeName,
                                       const QString& attributeValue)
{
    m_strTagFilter = tagName;
    m_strAttributeNameFilter = attributeName;
    m_strAttributeValueFilter = attributeValue;
    m_nodes.clear();
    HTMLElement root;
    root.m_strName = QStringLiteral("Root");
    m_nodes.push_back({root, -1});
    m_nCurrent = kRoot;
    m_nElementCount = 0;
    m_passing.clear();
    m_openByName.clear();
}

void CHtmlElementCollection::SetPageText(const QString& page)
{
    m_strPage = page;
}

int CHtmlElementCollection::IsExcluded(const CLiteHTMLTag& tag) const
{
    if (m_strTagFilter.isEmpty())
        return 0;
    if (!tag.m_strTagName.isEmpty() && !SameHtmlText(tag.m_strTagName, m_strTagFilter))
        return 1;
    if (m_strAttributeNameFilter.isEmpty())
        return 0;
    if (tag.m_attributes.GetCount() == 0)
        return 1;
    const CLiteHTMLElemAttr& first = tag.m_attributes.GetAttribute(0);
    if (!SameHtmlText(first.m_strName, m_strAttributeNameFilter))
        return 1;
    if (m_strAttributeValueFilter.isEmpty() || SameHtmlText(first.m_strValue, m_strAttributeValueFilter))
        return 0;
    return 1;
}

bool CHtmlElementCollection::GetElementText(int index, QString& text, bool inner) const
{
    if (index < 0 || index >= static_cast<int>(m_passing.size()))
        return false;
    const HTMLElement& element = m_nodes[m_passing[index]].element;
    qsizetype begin = element.m_nStartTagBegin;
    qsizetype end = element.m_nStartTagEnd;
    if (element.m_bClosed) {
        begin = inner ? element.m_nStartTagEnd : element.m_nStartTagBegin;
        // An empty element ("<br/>") is its own end tag: nothing is inside
        // it, where a negative length would give the rest of the page.
        end = inner ? std::max(element.m_nEndTagBegin, begin) : element.m_nEndTagEnd;
    }
    text = m_strPage.mid(begin, end - begin);
    return true;
}

bool CHtmlElementCollection::GetElementOuter(int index, QString& text) const
{
    return GetElementText(index, text, false);
}

bool CHtmlElementCollection::GetElementInner(int index, QString& text) const
{
    return GetElementText(index, text, true);
}

int CHtmlElementCollection::GetElementCount() const
{
    return m_nElementCount;
}

int CHtmlElementCollection::GetPassingCount() const
{
    return static_cast<int>(m_passing.size());
}

void CHtmlElementCollection::OnBeginParse(quintptr, bool&)
{
}

void CHtmlElementCollection::OnStartTag(const CLiteHTMLTag& tag, quintptr, bool&)
{
    HTMLElement element;
    element.m_strName = tag.m_strTagName;
    element.m_nStartTagBegin = tag.m_nBegin;
    element.m_nStartTagEnd = tag.m_nEnd;
    element.m_bExcluded = IsExcluded(tag) != 0;
    ++ByFoldedName(tag.m_strTagName, [this](const QString& key) -> int& { return m_openByName[key]; });
    const int node = static_cast<int>(m_nodes.size());
    m_nodes.push_back({std::move(element), m_nCurrent});
    m_nCurrent = node;
}

void CHtmlElementCollection::OnEndTag(const CLiteHTMLTag& tag, quintptr, bool&)
{
    CloseElement(tag);
}

void CHtmlElementCollection::OnCharacters(const QString&, quintptr, bool&)
{
}

void CHtmlElementCollection::OnComment(const QString&, quintptr, bool&)
{
}

void CHtmlElementCollection::OnEndParse(quintptr, bool)
{
    // Nodes are stored in document order, so one pass over the array walks
    // the tree depth first, parents before their children.
    m_nElementCount = static_cast<int>(m_nodes.size()) - 1;
    m_passing.clear();
    for (int node = kRoot + 1; node < static_cast<int>(m_nodes.size()); ++node) {
        if (!m_nodes[node].element.m_bExcluded)
            m_passing.push_back(node);
    }
}

void CHtmlElementCollection::CloseElement(const CLiteHTMLTag& tag)
{
    // The still-open element of that name nearest the current node among
    // the children of the current node's parent, then of each level up, is
    // the nearest of that name on the way up from the current node: every
    // element on that way is open and every other child of those elements
    // is closed (an end tag closes an element on the way and makes its
    // parent the current node). The elements inside the one closed stay open
    // but leave the way; each leaves it once, so the walks add up to no more
    // than the elements of the page.
    const auto find = [this](const QString& key) { return m_openByName.find(key); };
    const auto open = ByFoldedName(tag.m_strTagName, find);
    if (open == m_openByName.end() || *open == 0)
        return;
    for (int node = m_nCurrent; node != kRoot; node = m_nodes[node].parent) {
        Node& walked = m_nodes[node];
        HTMLElement& element = walked.element;
        if (SameHtmlText(element.m_strName, tag.m_strTagName)) {
            element.m_nEndTagBegin = tag.m_nBegin;
            element.m_nEndTagEnd = tag.m_nEnd;
            element.m_bClosed = true;
            --*open;
            m_nCurrent = walked.parent;
            return;
        }
        --*ByFoldedName(element.m_strName, find);
    }
}
