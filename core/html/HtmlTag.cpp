/*
 * Reads one HTML start or end tag and its attributes from page text at a given position.
 * CLiteHTMLTag::ParseFromText checks the "<", the optional "/" and the name, then hands the rest
 * to CLiteHTMLAttributes::Parse. That function calls CLiteHTMLElemAttr::Parse once per attribute,
 * and SetValue cleans each value. Every Parse counts any leading white space in its result and
 * writes its object only after the whole piece has been read, so a result of 0 leaves the earlier
 * contents in place.
 */
#include "html/HtmlTag.h"

#include "html/HtmlEntityResolver.h"
#include "html/HtmlNames.h"

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'.' || c == u':' || c == u'_';
}

qsizetype SkipSpace(const QString& text, qsizetype pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    return pos;
}

qsizetype SkipName(const QString& text, qsizetype pos)
{
    while (pos < text.size() && IsNameChar(text.at(pos)))
        ++pos;
    return pos;
}

bool IsAt(const QString& text, qsizetype pos, char16_t c)
{
    return pos < text.size() && text.at(pos) == c;
}

} // namespace

qsizetype CLiteHTMLElemAttr::Parse(const QString& text, qsizetype pos)
{
    qsizetype p = SkipSpace(text, pos);
    // An attribute must start with a letter; the 0 returned here is what ends
    // CLiteHTMLAttributes::Parse.
    if (p >= text.size() || !text.at(p).isLetter())
        return 0;
    const qsizetype nameBegin = p;
    p = SkipName(text, p);
    if (p < text.size()) {
        const QChar c = text.at(p);
        // The name must end at white space, "/", "=", ">" or the end of the text; any other
        // character, such as a quote, makes the attribute unreadable.
        if (!c.isSpace() && c != u'/' && c != u'=' && c != u'>')
            return 0;
    }
    m_strName = text.mid(nameBegin, p - nameBegin);
    m_strValue.clear();
    if (!IsAt(text, p, u'='))
        return p - pos;

    p = SkipSpace(text, p + 1);
    QString value;
    if (p < text.size() && (text.at(p) == u'\'' || text.at(p) == u'"')) {
        const QChar quote = text.at(p);
        // An unclosed quote takes the rest of the text as the value, and p stays at the end:
        // "v=\"open" gives "open" and 7.
        qsizetype close = text.indexOf(quote, p + 1);
        if (close < 0)
            close = text.size();
        value = text.mid(p + 1, close - p - 1);
        p = close < text.size() ? close + 1 : close;
    } else if (p < text.size()) {
        // After its first character, an unquoted value ends at white space, "/" or ">", so
        // "href=a/b>" gives "a" and 6.
        const qsizetype valueBegin = p++;
        while (p < text.size() && !text.at(p).isSpace() && text.at(p) != u'/' && text.at(p) != u'>')
            ++p;
        value = text.mid(valueBegin, p - valueBegin);
    }
    // An empty value skips SetValue, keeping the value cleared above.
    if (!value.isEmpty())
        SetValue(std::move(value));
    return p - pos;
}

void CLiteHTMLElemAttr::SetValue(QString value)
{
    QString v = std::move(value).trimmed();
    v.remove(u'\n');
    v.replace(u'\r', u' ');
    v.replace(u'\t', u' ');
    // Each reference is resolved once, where it stands, in one pass from the
    // left. Replacing every later occurrence of a reference text at its first
    // sight would decode "&amp;lt;" twice (to "<") once an "&amp;" came
    // before it, and would cost a pass over the value for every reference.
    qsizetype amp = v.indexOf(u'&');
    if (amp < 0) {
        m_strValue = std::move(v);
        return;
    }
    QString resolved;
    resolved.reserve(v.size());
    qsizetype runBegin = 0;
    // After a resolved reference, amp is set just before its end, so the next search starts right
    // after it; an "&" that resolves to nothing (length 0) stays in the current run. In "&amp;
    // &amp;lt;" the first reference leaves runBegin 5, the second leaves runBegin 11, and "lt;" is
    // copied unchanged.
    for (; amp >= 0; amp = v.indexOf(u'&', amp + 1)) {
        QChar ch;
        const qsizetype length = CLiteHTMLEntityResolver::ResolveEntity(v, amp, ch);
        if (length == 0)
            continue;
        resolved += QStringView(v).mid(runBegin, amp - runBegin);
        resolved += ch;
        runBegin = amp + length;
        amp = runBegin - 1;
    }
    resolved += QStringView(v).mid(runBegin);
    m_strValue = std::move(resolved);
}

qsizetype CLiteHTMLAttributes::Parse(const QString& text, qsizetype pos)
{
    std::vector<CLiteHTMLElemAttr> parsed;
    qsizetype p = pos;
    while (p < text.size()) {
        CLiteHTMLElemAttr attribute;
        const qsizetype length = attribute.Parse(text, p);
        if (length == 0)
            break;
        parsed.push_back(std::move(attribute));
        p += length;
    }
    // With no attributes, m_attributes keeps its earlier contents and 0 is returned, which makes
    // ParseFromText search for the tag's end instead.
    if (parsed.empty())
        return 0;
    m_attributes = std::move(parsed);
    return p - pos;
}

int CLiteHTMLAttributes::GetCount() const
{
    return static_cast<int>(m_attributes.size());
}

const CLiteHTMLElemAttr& CLiteHTMLAttributes::GetAttribute(int index) const
{
    return m_attributes.at(index);
}

void CLiteHTMLAttributes::RemoveAll()
{
    m_attributes.clear();
}

qsizetype CLiteHTMLTag::ParseFromText(const QString& text, qsizetype pos, bool& opening,
                                      bool& closing, bool inScript, bool parseAttributes)
{
    const qsizetype begin = SkipSpace(text, pos);
    if (!IsAt(text, begin, u'<') || begin + 1 >= text.size())
        return 0;
    qsizetype p = begin + 1;
    bool isClosing = false;
    if (text.at(p) == u'/') {
        isClosing = true;
        ++p;
    } else if (!text.at(p).isLetter()) {
        return 0;
    }
    const qsizetype nameBegin = p;
    p = SkipName(text, p);
    if (p < text.size()) {
        const QChar c = text.at(p);
        // After the name only white space, ">" or, in a start tag, "/" may follow; "<a\"b>" and
        // "</p/" are not tags.
        if (!c.isSpace() && c != u'>' && (isClosing || c != u'/'))
            return 0;
    }
    // Name characters hold no white space: nothing to trim.
    QString name = text.mid(nameBegin, p - nameBegin);
    // In script mode every start tag, and every end tag with another name, is refused, so its text
    // stays part of the script.
    if (inScript && !(isClosing && SameHtmlText(name, u"script")))
        return 0;

    p = SkipSpace(text, p);
    bool isEmpty = false;
    CLiteHTMLAttributes attributes;
    if (isClosing) {
        if (!IsAt(text, p, u'>'))
            return 0;
    } else if (!IsAt(text, p, u'>')) {
        p = SkipSpace(text, p);
        const qsizetype length = parseAttributes ? attributes.Parse(text, p) : 0;
        if (length > 0) {
            p = SkipSpace(text, p + length);
            if (p >= text.size())
                return 0;
        } else {
            // When no attribute could be read, the tag ends at the first "/>" after it, or else at
            // the first ">". "/>" is searched first even when a ">" comes sooner, so "<p 1>a<br/>"
            // ends at index 10 and is empty.
            qsizetype end = text.indexOf(QLatin1String("/>"), p);
            if (end < 0)
                end = text.indexOf(u'>', p);
            if (end < 0)
                return 0;
            p = end;
        }
        if (text.at(p) == u'/') {
            isEmpty = true;
            p = SkipSpace(text, p + 1);
        }
        if (!IsAt(text, p, u'>'))
            return 0;
    }

    m_strTagName = std::move(name);
    m_attributes = std::move(attributes);
    m_nBegin = begin;
    m_nEnd = p + 1;
    m_bIsEmpty = isEmpty;
    opening = !isClosing;
    // An empty element counts as both opening and closing, so its start and end are reported
    // together.
    closing = isClosing || isEmpty;
    // The count runs from pos, so white space skipped before "<" is included.
    return m_nEnd - pos;
}
