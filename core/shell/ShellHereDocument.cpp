/*
 * Follows a here-document's text one character at a time to find where it ends. Next compares each
 * line's start with the closing word and tells the caller to drop a tab, rewind a failed match, or
 * stop. Takes replays the same rules on a copy, so the reader and the filling share one model.
 */
#include "shell/ShellHereDocument.h"

CShellHereDocumentLines::CShellHereDocumentLines(QString closing, bool dropTabs)
    : m_closing(std::move(closing))
    , m_dropTabs(dropTabs)
{
}

CShellHereDocumentLines::Step CShellHereDocumentLines::Next(QChar c, qsizetype& back, bool& cut)
{
    back = 0;
    cut = false;
    if (m_lineStart) {
        if (m_dropTabs && m_matched == 0 && c == u'\t')
            return Step::Dropped;
        // A null character never matches, so the end of the text can only close or fail a
        // comparison.
        if (m_matched < m_closing.size() && c == m_closing[m_matched] && !c.isNull()) {
            ++m_matched;
            return Step::Compared;
        }
        const bool ends = m_matched == m_closing.size() && (c == u'\n' || c.isNull());
        back = m_matched;
        cut = m_matched > 0 && c.unicode() >= 128;
        m_matched = 0;
        if (ends)
            return Step::Closes;
        // After a failed comparison the line start is over, so the characters read again cannot
        // match once more.
        m_lineStart = false;
        if (back > 0)
            return Step::ReadAgain;
    }
    if (c == u'\n')
        m_lineStart = true;
    return Step::Text;
}

CShellHereDocumentLines::Fit CShellHereDocumentLines::Takes(QStringView value, QStringView after) const
{
    // The characters compared so far at this line's start come again first.
    const QStringView compared = QStringView(m_closing).first(m_lineStart ? m_matched : 0);
    const qsizetype valueStart = compared.size();
    const qsizetype valueEnd = valueStart + value.size();
    const qsizetype end = valueEnd + after.size();
    const auto at = [&](qsizetype i) {
        if (i < valueStart)
            return compared[i];
        return i < valueEnd ? value[i - valueStart] : after[i - valueEnd];
    };
    CShellHereDocumentLines lines(m_closing, m_dropTabs);
    lines.m_lineStart = m_lineStart;
    qsizetype lineBegins = 0; // where the closing word began to be compared
    // With closing EOF, EO already matched, value F and after "\nx", the replay reads EOF then the
    // line break: Closes, since lineBegins 0 is at or before valueStart 2.
    for (qsizetype i = 0;;) {
        // From a line that begins after the value, the text reads as it would
        // without it.
        if (i >= valueEnd && i > valueStart && lines.m_lineStart && lines.m_matched == 0)
            return Fit::Fits;
        if (lines.m_lineStart && lines.m_matched == 0)
            lineBegins = i;
        qsizetype back = 0;
        bool cut = false;
        const bool inValue = i >= valueStart && i < valueEnd;
        switch (lines.Next(i < end ? at(i) : QChar(), back, cut)) {
        case Step::Closes:
            // A closing line the value is part of, or stands at the start of.
            return lineBegins < valueEnd || lineBegins <= valueStart ? Fit::Closes : Fit::Fits;
        case Step::Dropped:
            if (inValue)
                return Fit::Altered;
            break;
        case Step::ReadAgain:
            if (cut && inValue)
                return Fit::Altered;
            // The loop skips ++i, so the compared characters and the current one are all read
            // again as text.
            i -= back;
            continue;
        case Step::Text:
        case Step::Compared:
            break;
        }
        if (i >= end)
            return Fit::Fits;
        ++i;
    }
}
