#include "shell/SedScriptText.h"

#include <optional>

namespace SedScriptText {

namespace {

// What the next character of a script is part of.
enum class Part {
    Command,      // an address or a command may begin: letters are commands
    AfterAddress, // after an address: a comma, "!", the I or M of a regular expression, or a command
    Delimiter,    // the character after s or y, which delimits its parts
    Pattern,      // a regular expression, up to its delimiter
    Replacement,  // the replacement of s, up to its delimiter
    YText,        // a part of y, up to its delimiter
    Flags,        // the flags of s: letters again
    Line,         // text up to the line's end: of a, i, c, a file name, a comment
    Label,        // a label of b, t, T or ":", up to ";" or the line's end
    Ended,        // a command's end: blanks, then ";", "}" or the line's end
};

class CSedReader
{
public:
    void Read(QStringView script)
    {
        for (qsizetype i = 0; i < script.size() && m_part; ++i)
            Step(script, i);
    }

    bool Takes(const QString& value) const
    {
        if (!m_part || value.contains(u'\n'))
            return false;
        switch (*m_part) {
        case Part::Pattern:
        case Part::Replacement:
        case Part::YText:
            // A delimiter an expansion made is not known.
            return m_delimiter != QChar(0xFFFC) && !m_escaped && !value.contains(m_delimiter)
                && !(m_bracket && value.contains(u']'));
        case Part::Line:
            return !m_escaped;
        case Part::Label:
            return !value.contains(u';');
        default:
            return false;
        }
    }

private:
    void Step(QStringView script, qsizetype& i)
    {
        const QChar c = script[i];
        switch (*m_part) {
        case Part::Command:
            if (c == u' ' || c == u'\t' || c == u'\n' || c == u';' || c == u'{' || c == u'}' || c == u'!')
                return;
            if (c.isDigit() || c == u'$' || c == u',' || c == u'~' || c == u'+') {
                m_part = Part::AfterAddress;
                return;
            }
            if (c == u'/' || c == u'\\') {
                // /re/ or \cREc
                if (c == u'\\' && ++i >= script.size()) {
                    m_part.reset();
                    return;
                }
                OpenText(Part::Pattern, script[i], Part::AfterAddress, Part::AfterAddress);
                return;
            }
            CommandLetter(c);
            return;
        case Part::AfterAddress:
            if (c == u'I' || c == u'M' || c.isDigit() || c == u'$' || c == u'~' || c == u'+' || c == u' '
                || c == u'\t')
                return;
            if (c == u',') {
                m_part = Part::Command; // the second address, or the command
                return;
            }
            m_part = Part::Command;
            Step(script, i);
            return;
        case Part::Delimiter:
            if (c == u'\n' || c == u'\\') {
                m_part.reset();
                return;
            }
            if (m_y)
                OpenText(Part::YText, c, Part::YText, Part::Ended);
            else
                OpenText(Part::Pattern, c, Part::Replacement, Part::Flags);
            return;
        case Part::Pattern:
        case Part::Replacement:
        case Part::YText:
            Text(c);
            return;
        case Part::Flags:
            if (c == u'w') {
                m_part = Part::Line;
                m_escaped = false;
            } else if (c == u';' || c == u'\n' || c == u'}') {
                m_part = Part::Command;
            } else if (!(c.isLetterOrNumber() || c == u' ' || c == u'\t')) {
                m_part.reset();
            }
            return;
        case Part::Line:
            if (m_escaped)
                m_escaped = false;
            else if (c == u'\\')
                m_escaped = true;
            else if (c == u'\n')
                m_part = Part::Command;
            return;
        case Part::Label:
            if (c == u';' || c == u'\n')
                m_part = Part::Command;
            return;
        case Part::Ended:
            if (c == u';' || c == u'\n' || c == u'}')
                m_part = Part::Command;
            else if (c == u'#')
                m_part = Part::Line;
            else if (c != u' ' && c != u'\t')
                m_part.reset();
            return;
        }
    }

    void CommandLetter(QChar c)
    {
        if (c == u's' || c == u'y') {
            m_part = Part::Delimiter;
            m_y = c == u'y';
        } else if (QStringView(u"aicrRwW#").contains(c)) {
            m_part = Part::Line;
            m_escaped = false;
        } else if (QStringView(u"btT:").contains(c)) {
            m_part = Part::Label;
        } else if (QStringView(u"dDgGhHnNpPxz=F").contains(c)) {
            m_part = Part::Ended;
        } else {
            // e runs its text, q Q l L v take numbers or names: nothing a
            // value may be part of; anything else is not read further.
            m_part.reset();
        }
    }

    // A text up to a delimiter, the part after the delimiter and the one
    // after the next one (s: the pattern, the replacement, the flags).
    void OpenText(Part part, QChar delimiter, Part next, Part after)
    {
        m_part = part;
        m_delimiter = delimiter;
        m_next = next;
        m_after = after;
        m_escaped = false;
        m_bracket = false;
        m_bracketStart = false;
    }

    // A character of a regular expression, a replacement or y's text: a
    // backslash escapes the next one, and in a regular expression the
    // delimiter is itself inside a bracket expression.
    void Text(QChar c)
    {
        if (m_escaped) {
            m_escaped = false;
            return;
        }
        if (m_bracket) {
            if (c == u']' && !m_bracketStart)
                m_bracket = false;
            m_bracketStart = m_bracketStart && c == u'^';
            return;
        }
        if (c == u'\\') {
            m_escaped = true;
        } else if (c == u'[' && *m_part == Part::Pattern) {
            m_bracket = true;
            m_bracketStart = true;
        } else if (c == u'\n' && *m_part != Part::Replacement) {
            m_part.reset();
        } else if (c == m_delimiter) {
            m_part = m_next;
            m_next = m_after;
        }
    }

    std::optional<Part> m_part = Part::Command; // empty where the script is not read further
    bool m_y = false; // the command whose delimiter comes is y
    Part m_next = Part::Command;
    Part m_after = Part::Command;
    QChar m_delimiter;
    bool m_escaped = false;
    bool m_bracket = false;      // inside [...] of a regular expression
    bool m_bracketStart = false; // right after [ or [^, where ] is itself
};

} // namespace

bool Takes(QStringView before, const QString& value)
{
    CSedReader reader;
    reader.Read(before);
    return reader.Takes(value);
}

} // namespace SedScriptText
