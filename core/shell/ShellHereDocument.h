#pragma once

#include <QString>
#include <QStringView>

// How dash reads the lines of a here-document's text, as far as where the
// text ends: at each line's start it compares what follows with the closing
// word (which may hold line breaks, <<'E⏎F'); the closing word followed by
// a line break (or the end) ends the text; under <<- the tabs at a line's
// start are dropped first. When the comparison fails, what was compared is
// read again as text from its first character, and a character beyond ASCII
// that follows the start of the closing word is cut. The reader follows a
// here-document's text with it, and the filling asks it whether a value
// would end or change the text it stands in: one model of both.
class CShellHereDocumentLines
{
public:
    CShellHereDocumentLines(QString closing, bool dropTabs);

    enum class Step {
        Text,     // the character is text
        Dropped,  // a tab at a line's start under <<-
        Compared, // it goes on matching the closing word
        Closes,   // the line break (or end) after the closing word: the text ends
        ReadAgain // the comparison failed: go back `back` characters and read them as text
    };
    // The next character of the text; at the end of the text, a null
    // character.
    Step Next(QChar c, qsizetype& back, bool& cut);
    // At a line's start, or comparing the closing word.
    bool Comparing() const { return m_lineStart; }

    enum class Fit {
        Fits,
        Closes,  // a line it makes (with the text after it) ends the here-document
        Altered, // dash drops or cuts one of its characters
    };
    // Whether a value put in here, followed by the text after it, keeps the
    // here-document's reading as it is.
    Fit Takes(QStringView value, QStringView after) const;
    const QString& Closing() const { return m_closing; }

private:
    QString m_closing;
    bool m_dropTabs = false;
    bool m_lineStart = true;
    qsizetype m_matched = 0;
};
