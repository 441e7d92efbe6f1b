#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <type_traits>

// The text and lines of a private-profile file as the reader and the writer
// of cfg.ini (IniFile.h) both take them.

// A file's text. A file that starts with FF FE is UTF-16LE: its text views
// the file's bytes where this machine keeps UTF-16 so (the bytes must then
// outlive it), else it is decoded. Any other file is code page 936, decoded.
// An empty file becomes a UTF-16LE one when written.
struct IniText
{
    explicit IniText(QByteArrayView bytes);

    bool unicode = true;
    QStringView text;
    QString decoded; // what text views when the bytes were decoded
};

// A line of a text: lines end at LF, a CR before it is dropped; the last
// line needs no LF.
template<typename View>
struct IniLine
{
    View text;
    qsizetype number;
    qsizetype begin; // where the line starts in the text
    qsizetype end;   // after its LF, or the end of the text
};

// Where the line that starts at begin ends: its LF, or the end of the text.
// Lines are mostly short, and a plain search finds their ends sooner than a
// call made for long texts; a long one (a memo) is searched by the library's
// vectorised search from where the plain one stopped.
template<typename View>
qsizetype IniLineEnd(View text, qsizetype begin)
{
    constexpr qsizetype kShortLine = 64;
    const qsizetype shortEnd = std::min(text.size(), begin + kShortLine);
    const auto first = text.begin();
    const qsizetype end = std::find(first + begin, first + shortEnd, '\n') - first;
    if (end < shortEnd || shortEnd == text.size())
        return end;
    qsizetype found;
    if constexpr (std::is_same_v<View, QStringView>)
        found = text.indexOf(QChar(u'\n'), shortEnd);
    else
        found = text.indexOf('\n', shortEnd);
    return found < 0 ? text.size() : found;
}

// Gives each line of the text to visit, in order, until visit answers false.
template<typename View, typename Visit>
void ForEachIniLine(View text, Visit visit)
{
    qsizetype number = 0;
    for (qsizetype begin = 0; begin < text.size(); ++number) {
        const qsizetype end = IniLineEnd(text, begin);
        View line = text.sliced(begin, end - begin);
        if (line.endsWith('\r'))
            line.chop(1);
        if (!visit(IniLine<View>{line, number, begin, end < text.size() ? end + 1 : end}))
            return;
        begin = end + 1;
    }
}

// What a line holds: a section's "[name]", an entry's "key=value" (not
// after ";"), nothing but blanks, or anything else (a comment, noise).
struct IniParts
{
    enum Kind
    {
        Other,
        Blank,
        Section,
        Entry,
    };
    Kind kind = Other;
    QStringView name;  // the section's or the key's, without the blanks around it
    QStringView value; // the entry's, with the blanks after it (TrimmedIniName)
};
IniParts ParseIniLine(QStringView line);

// A name without the blanks around it.
QStringView TrimmedIniName(QStringView name);
// Section and key names (each without the blanks around it) match without
// regard to case.
bool SameIniName(QStringView a, QStringView b);
// A hash of a name (without the blanks around it) that is the same for names
// that match: of each character folded as the comparison above folds it.
size_t IniNameHash(QStringView name);

// A value as a read gives it back: read as a C string into a buffer of
// IniValueMaxLength characters (IniFile.h).
QString IniValueAsRead(QStringView value);
