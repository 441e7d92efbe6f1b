#include "PlainHtmlReader.h"

#include <QHash>

namespace {

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'.' || c == u':' || c == u'_';
}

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
        char16_t code = 0xA0;
        for (const QString& name : latin1)
            table.insert(name, QChar(code++));
        return table;
    }();
    return references;
}

} // namespace

void CPlainHtmlReader::Read(QStringView page)
{
    m_page = page;
    m_pos = 0;
    m_inScript = false;
    m_elements.clear();
    m_open.clear();
    m_texts.clear();
    qsizetype text = 0; // where the text since the last markup begins
    for (qsizetype markup = m_page.indexOf(u'<'); markup >= 0; markup = m_page.indexOf(u'<', m_pos)) {
        m_pos = markup;
        if (Comment() || Tag()) {
            Text(text, markup);
            text = m_pos;
        } else {
            m_pos = markup + 1;
        }
    }
    Text(text, m_page.size());
}

qsizetype CPlainHtmlReader::Passing(const QString& name, const QString& attribute, const QString& value) const
{
    qsizetype passing = 0;
    for (const Element& element : m_elements) {
        passing += element.name.compare(name, Qt::CaseInsensitive) == 0 && !element.attributes.isEmpty()
            && element.attributes.first().first.compare(attribute, Qt::CaseInsensitive) == 0
            && element.attributes.first().second.compare(value, Qt::CaseInsensitive) == 0;
    }
    return passing;
}

bool CPlainHtmlReader::Comment()
{
    if (m_inScript || !m_page.sliced(m_pos).startsWith(u"<!--"))
        return false;
    const qsizetype close = m_page.indexOf(u"-->", m_pos + 4);
    m_texts.append(m_page.sliced(m_pos + 4, (close < 0 ? m_page.size() : close) - m_pos - 4).toString());
    m_pos = close < 0 ? m_page.size() : close + 3;
    return true;
}

bool CPlainHtmlReader::Tag()
{
    qsizetype p = m_pos + 1;
    const bool closing = p < m_page.size() && m_page[p] == u'/';
    p += closing ? 1 : 0;
    if (p >= m_page.size() || !m_page[p].isLetter())
        return false;
    const qsizetype nameBegin = p;
    while (p < m_page.size() && IsNameChar(m_page[p]))
        ++p;
    const QStringView name = m_page.sliced(nameBegin, p - nameBegin);
    const bool script = name.compare(u"script", Qt::CaseInsensitive) == 0;
    if (m_inScript && !(closing && script))
        return false;
    const qsizetype tagBegin = m_pos;
    if (closing) {
        while (p < m_page.size() && m_page[p].isSpace())
            ++p;
        if (p >= m_page.size() || m_page[p] != u'>')
            return false;
        m_pos = p + 1;
        m_inScript = m_inScript && !script;
        for (auto open = m_open.rbegin(); open != m_open.rend(); ++open) {
            Element& element = m_elements[*open];
            if (element.name.compare(name, Qt::CaseInsensitive) == 0) {
                element.endBegin = tagBegin;
                element.endEnd = m_pos;
                m_open.erase(std::next(open).base(), m_open.end());
                break;
            }
        }
        return true;
    }
    Element element;
    element.name = name.toString();
    element.startBegin = tagBegin;
    m_pos = p;
    Attributes(element);
    const bool empty = m_pos < m_page.size() && m_page[m_pos] == u'/';
    m_pos += empty ? 1 : 0;
    if (m_pos >= m_page.size() || m_page[m_pos] != u'>') {
        m_pos = tagBegin;
        return false;
    }
    element.startEnd = ++m_pos;
    m_inScript = script && !empty;
    if (!empty)
        m_open.push_back(m_elements.size());
    m_elements.push_back(std::move(element));
    return true;
}

void CPlainHtmlReader::Attributes(Element& element)
{
    for (;;) {
        while (m_pos < m_page.size() && m_page[m_pos].isSpace())
            ++m_pos;
        if (m_pos >= m_page.size() || !m_page[m_pos].isLetter())
            return;
        const qsizetype nameBegin = m_pos;
        while (m_pos < m_page.size() && IsNameChar(m_page[m_pos]))
            ++m_pos;
        const QString name = m_page.sliced(nameBegin, m_pos - nameBegin).toString();
        QStringView value;
        if (m_pos < m_page.size() && m_page[m_pos] == u'=') {
            ++m_pos;
            const QChar quote = m_pos < m_page.size() ? m_page[m_pos] : QChar();
            if (quote == u'"' || quote == u'\'') {
                qsizetype close = m_page.indexOf(quote, m_pos + 1);
                if (close < 0)
                    close = m_page.size();
                value = m_page.sliced(m_pos + 1, close - m_pos - 1);
                m_pos = std::min(close + 1, m_page.size());
            } else {
                const qsizetype valueBegin = m_pos;
                while (m_pos < m_page.size() && !m_page[m_pos].isSpace() && m_page[m_pos] != u'>'
                       && m_page[m_pos] != u'/')
                    ++m_pos;
                value = m_page.sliced(valueBegin, m_pos - valueBegin);
            }
        }
        QString resolved = Resolved(value.trimmed());
        resolved.remove(u'\n');
        resolved.replace(u'\r', u' ');
        resolved.replace(u'\t', u' ');
        element.attributes.append({name, resolved});
    }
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
    for (qsizetype amp = text.indexOf(u'&'); amp >= 0; amp = text.indexOf(u'&', amp + 1)) {
        const qsizetype semicolon = text.indexOf(u';', amp + 1);
        if (semicolon < 0 || semicolon - amp > 32)
            continue;
        const QStringView name = text.sliced(amp + 1, semicolon - amp - 1);
        QChar c;
        bool ok = !name.isEmpty();
        if (ok && name[0] == u'#') {
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            c = QChar(char16_t(name.sliced(hex ? 2 : 1).toUShort(&ok, hex ? 16 : 10)));
        } else if (ok) {
            c = References().value(name.toString());
            ok = !c.isNull();
        }
        if (!ok)
            continue;
        resolved += text.sliced(plain, amp - plain);
        resolved += c;
        plain = semicolon + 1;
        amp = semicolon;
    }
    resolved += text.sliced(plain);
    return resolved;
}
