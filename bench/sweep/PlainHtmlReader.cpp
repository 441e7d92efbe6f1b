/*
 * Reads an HTML page in one forward pass as a plain reference reader. Read looks for each '<' and
 * tries Comment, then Tag. When either takes the markup, the text since the previous markup goes
 * to Text, which resolves character references through Resolved; a '<' that neither takes stays in
 * the text. Tag records each start tag as an Element whose parent is the top of the m_open stack,
 * reads its attributes and tests them with Passes. An end tag closes the nearest open element of
 * its name, case aside. Inside a script only the script's end tag is read as a tag.
 */
#include "PlainHtmlReader.h"

#include <QHash>

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'.' || c == u':' || c == u'_';
}

bool SameText(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Lookups are case-sensitive, so names go through TableCase first.
const QHash<QString, QChar>& References()
{
    static const QHash<QString, QChar> references = [] {
        QHash<QString, QChar> table = {{QStringLiteral("quot"), u'"'}, {QStringLiteral("amp"), u'&'},
                                       {QStringLiteral("apos"), u'\''}, {QStringLiteral("lt"), u'<'},
                                       {QStringLiteral("gt"), u'>'}};
        // The Latin-1 names from U+00A0 on.
        const QStringList latin1 = QStringLiteral(
            "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg plusmn sup2 sup3 "
            "acute micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 iquest Agrave Aacute Acirc Atilde "
            "Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc "
            "Otilde Ouml times Oslash Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc atilde auml "
            "aring aelig ccedil egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve oacute ocirc "
            "otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml")
                                        .split(u' ');
        // The first Latin-1 name gets U+00A0 and each later one the next code point, so a name's
        // place in the list decides its character: adding or dropping one shifts all that follow.
        char16_t code = 0xA0;
        for (const QString& name : latin1)
            table.insert(name, QChar(code++));
        return table;
    }();
    return references;
}

// A reference name as the table writes it: in small letters, but a letter
// before an accent's name as written, eth and thorn in capitals after a
// capital, oslash and aelig always by their capitals' names.
QString TableCase(QStringView name)
{
    // Lowercases the name, then puts back the table's capitals. "EACUTE" becomes "eacute", whose
    // tail after the first letter is "acute", so the first letter is restored to give "Eacute";
    // "Eth" becomes "ETH"; "oslash" and "OSLASH" both become "Oslash".
    QString key = name.toString().toLower();
    if (key == u"eth" || key == u"thorn")
        return name[0].isUpper() ? key.toUpper() : key;
    if (key == u"oslash")
        return QStringLiteral("Oslash");
    if (key == u"aelig")
        return QStringLiteral("AElig");
    for (const char16_t* accent : {u"grave", u"acute", u"circ", u"uml", u"tilde", u"cedil", u"ring"}) {
        if (name[0].isLetter() && QStringView(key).sliced(1) == QStringView(accent))
            key[0] = name[0];
    }
    return key;
}

// The low 16 bits of the number whose digits begin the text.
QChar Number(QStringView digits, int base)
{
    // Stops at the first character that is no digit of the base and masks to 16 bits at each step,
    // which equals masking once at the end: "65601" in base 10 gives 65601 - 65536 = 65. No digits
    // give 0.
    uint value = 0;
    for (QChar c : digits) {
        int digit = base;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit >= base)
            break;
        value = (value * base + digit) & 0xFFFF;
    }
    return QChar(char16_t(value));
}

qsizetype SkipSpace(QStringView text, qsizetype pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    return pos;
}

} // namespace

CPlainHtmlReader::CPlainHtmlReader(const QString& tag, const QString& attribute, const QString& value)
    : m_tag(tag)
    , m_attribute(attribute)
    , m_value(value)
{
}

void CPlainHtmlReader::Read(QStringView page)
{
    m_page = page;
    m_pos = 0;
    m_inScript = false;
    m_elements.clear();
    m_open.clear();
    m_passing.clear();
    m_texts.clear();
    qsizetype text = SkipSpace(m_page, 0); // where the text since the last markup begins
    for (qsizetype markup = m_page.indexOf(u'<', text); markup >= 0; markup = m_page.indexOf(u'<', m_pos)) {
        m_pos = markup;
        if (Comment() || Tag()) {
            Text(text, markup);
            text = m_pos;
        } else {
            // Not markup: only the '<' is stepped over and stays in the pending text; any m_pos
            // that a failed Comment or Tag left behind is overwritten.
            m_pos = markup + 1;
        }
    }
    Text(text, m_page.size());
}

// A self-closed "<br/>" at 0 has startEnd 5 and endBegin 0, so the length max(-5, 0) is 0. The
// index must be valid, and the page given to Read must still be alive.
QString CPlainHtmlReader::Inner(qsizetype element) const
{
    const Element& e = m_elements[size_t(element)];
    if (e.endBegin < 0)
        return m_page.sliced(e.startBegin, e.startEnd - e.startBegin).toString();
    return m_page.sliced(e.startEnd, std::max<qsizetype>(e.endBegin - e.startEnd, 0)).toString();
}

// Only the first "--" after "<!--" is tried. If optional space and '>' follow it, the comment ends
// there; without any later "--" the rest of the page is the comment. In "<!-- a -- b -->" the
// first "--" is followed by " b", so false is returned and the '<' stays text.
bool CPlainHtmlReader::Comment()
{
    if (!m_page.sliced(m_pos).startsWith(u"<!--"))
        return false;
    const qsizetype dashes = m_page.indexOf(u"--", m_pos + 4);
    if (dashes < 0) {
        m_texts.append(m_page.sliced(m_pos + 4).toString());
        m_pos = m_page.size();
        return true;
    }
    const qsizetype close = SkipSpace(m_page, dashes + 2);
    if (close >= m_page.size() || m_page[close] != u'>')
        return false;
    m_texts.append(m_page.sliced(m_pos + 4, dashes - m_pos - 4).toString());
    m_pos = close + 1;
    return true;
}

bool CPlainHtmlReader::Tag()
{
    qsizetype p = m_pos + 1;
    const bool closing = p < m_page.size() && m_page[p] == u'/';
    p += closing ? 1 : 0;
    // A start tag needs a letter right after '<'. An end tag may have an empty name, as in "</>",
    // which is read but closes nothing.
    if (!closing && (p >= m_page.size() || !m_page[p].isLetter()))
        return false;
    const qsizetype nameBegin = p;
    while (p < m_page.size() && IsNameChar(m_page[p]))
        ++p;
    if (p < m_page.size() && !m_page[p].isSpace() && m_page[p] != u'>' && (closing || m_page[p] != u'/'))
        return false;
    const QStringView name = m_page.sliced(nameBegin, p - nameBegin);
    const bool script = SameText(name, u"script");
    // Inside a script every tag but a script end tag is refused, so "<b>" there stays text;
    // Comment is tried first and has no such check.
    if (m_inScript && !(closing && script))
        return false;
    const qsizetype tagBegin = m_pos;
    p = SkipSpace(m_page, p);
    if (closing) {
        if (p >= m_page.size() || m_page[p] != u'>')
            return false;
        m_pos = p + 1;
        m_inScript = false; // in script only the script's end tag is read
        // The match and every element opened after it leave the stack. Only the match gets end
        // positions, and the others keep endBegin -1. An end tag with no match is still consumed.
        for (auto open = m_open.rbegin(); open != m_open.rend(); ++open) {
            Element& element = m_elements[size_t(*open)];
            if (SameText(element.name, name)) {
                element.endBegin = tagBegin;
                element.endEnd = m_pos;
                m_open.erase(std::next(open).base(), m_open.end());
                break;
            }
        }
        return true;
    }
    m_pos = p;
    Attributes attributes = ReadAttributes();
    // When the tag holds text that no attribute takes, as in "<a !x>", the tag runs to the next
    // "/>" after it, even past a '>'. Only when there is no "/>" does it run to the next '>'.
    if (attributes.isEmpty() && m_pos < m_page.size() && m_page[m_pos] != u'>') {
        // Nothing read as an attribute: the tag runs to the next "/>", else to the next ">".
        m_pos = m_page.indexOf(u"/>", m_pos);
        if (m_pos < 0)
            m_pos = m_page.indexOf(u'>', p);
    } else {
        m_pos = SkipSpace(m_page, m_pos);
    }
    const bool empty = m_pos >= 0 && m_pos < m_page.size() && m_page[m_pos] == u'/';
    if (empty)
        m_pos = SkipSpace(m_page, m_pos + 1);
    if (m_pos < 0 || m_pos >= m_page.size() || m_page[m_pos] != u'>') {
        m_pos = tagBegin;
        return false;
    }
    ++m_pos;
    Element element;
    element.name = name.trimmed().toString();
    element.parent = m_open.empty() ? -1 : m_open.back();
    element.startBegin = tagBegin;
    element.startEnd = m_pos;
    element.passes = Passes(element.name, attributes);
    // An empty element's end positions are its start tag's, so Inner returns nothing for it, and
    // it never goes on the open stack.
    if (empty) {
        element.endBegin = tagBegin;
        element.endEnd = m_pos;
    } else {
        m_open.push_back(qsizetype(m_elements.size()));
    }
    m_inScript = script && !empty;
    if (element.passes)
        m_passing.push_back(qsizetype(m_elements.size()));
    m_elements.push_back(std::move(element));
    return true;
}

// Reads attributes until a character that cannot begin or follow one, leaving m_pos after the last
// one read, where Tag looks for '/' or '>'. A quoted value runs to the same quote or to the page's
// end. A bare value stops at space, '>' or '/': in <img src=x/> it is "x" and the '/' makes the
// element empty. A name without '=' gets an empty value.
CPlainHtmlReader::Attributes CPlainHtmlReader::ReadAttributes()
{
    Attributes attributes;
    for (;;) {
        const qsizetype nameBegin = SkipSpace(m_page, m_pos);
        if (nameBegin >= m_page.size() || !m_page[nameBegin].isLetter())
            return attributes;
        qsizetype p = nameBegin;
        while (p < m_page.size() && IsNameChar(m_page[p]))
            ++p;
        if (p < m_page.size() && !m_page[p].isSpace() && m_page[p] != u'/' && m_page[p] != u'='
            && m_page[p] != u'>')
            return attributes;
        const QString name = m_page.sliced(nameBegin, p - nameBegin).toString();
        QStringView value;
        if (p < m_page.size() && m_page[p] == u'=') {
            p = SkipSpace(m_page, p + 1);
            const QChar quote = p < m_page.size() ? m_page[p] : QChar();
            if (quote == u'"' || quote == u'\'') {
                qsizetype close = m_page.indexOf(quote, p + 1);
                if (close < 0)
                    close = m_page.size();
                value = m_page.sliced(p + 1, close - p - 1);
                p = std::min(close + 1, m_page.size());
            } else if (p < m_page.size()) {
                const qsizetype valueBegin = p++;
                while (p < m_page.size() && !m_page[p].isSpace() && m_page[p] != u'>' && m_page[p] != u'/')
                    ++p;
                value = m_page.sliced(valueBegin, p - valueBegin);
            }
        }
        QString plain = value.trimmed().toString();
        plain.remove(u'\n');
        plain.replace(u'\r', u' ');
        plain.replace(u'\t', u' ');
        attributes.append({name, Resolved(plain)});
        m_pos = p;
    }
}

// Only the first attribute is tested: the filter ("div", "class", "x") passes <div class="X"
// id="a"> but not <div id="a" class="x">.
bool CPlainHtmlReader::Passes(const QString& name, const Attributes& attributes) const
{
    if (m_tag.isEmpty())
        return true;
    if (!SameText(name, m_tag))
        return false;
    if (m_attribute.isEmpty())
        return true;
    if (attributes.isEmpty() || !SameText(attributes.first().first, m_attribute))
        return false;
    return m_value.isEmpty() || SameText(attributes.first().second, m_value);
}

void CPlainHtmlReader::Text(qsizetype begin, qsizetype end)
{
    if (end > begin)
        m_texts.append(Resolved(m_page.sliced(begin, end - begin)));
}

// The text with its character references put in, in one pass.
QString CPlainHtmlReader::Resolved(QStringView text) const
{
    QString resolved;
    resolved.reserve(text.size());
    qsizetype plain = 0;
    // Each '&' is paired with the nearest ';' after it, and only a name of 2 to 31 characters
    // between them is tried, so "&a;" stays as written. Scanning resumes past the ';', so output
    // is never read again: "&amp;lt;" gives "&lt;".
    for (qsizetype amp = text.indexOf(u'&'); amp >= 0; amp = text.indexOf(u'&', amp + 1)) {
        const qsizetype semicolon = text.indexOf(u';', amp + 1);
        if (semicolon < 0 || semicolon - amp < 3 || semicolon - amp > 32)
            continue;
        const QStringView name = text.sliced(amp + 1, semicolon - amp - 1);
        QChar c;
        if (name[0] == u'#') {
            const bool hex = name[1] == u'x' || name[1] == u'X';
            // A decimal reference must start with an ASCII digit. Later characters end the number
            // at the first non-digit, so "&#1z;" gives code 1.
            if (!hex && !(name[1].isDigit() && name[1].unicode() < 128))
                continue;
            c = Number(name.sliced(hex ? 2 : 1), hex ? 16 : 10);
        } else {
            const auto found = References().constFind(TableCase(name));
            if (found == References().constEnd())
                continue;
            c = *found;
        }
        resolved += text.sliced(plain, amp - plain);
        resolved += c;
        plain = semicolon + 1;
        amp = semicolon;
    }
    resolved += text.sliced(plain);
    return resolved;
}
