#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

// The lines of a private-profile file as the reader and the writer of
// cfg.ini (IniFile.h) both take them.

// A file as text cut into lines, and whether it is UTF-16LE (with its
// byte-order mark). The lines view the text, so reading copies no line.
struct IniText
{
    QString text;
    std::vector<QStringView> lines;
    bool unicode = true;
};

// A file that starts with FF FE is UTF-16LE, any other code page 936; an
// empty file becomes a UTF-16LE one when written. Lines end at LF, a CR
// before it is dropped; the last line needs no LF.
void DecodeIniText(QByteArrayView bytes, IniText& ini);

// Lines cut as above from any text or bytes.
template<typename View>
std::vector<View> SplitIniLines(View text)
{
    std::vector<View> lines;
    lines.reserve(static_cast<size_t>(text.count('\n')) + 1);
    qsizetype begin = 0;
    while (begin < text.size()) {
        qsizetype end = text.indexOf('\n', begin);
        if (end < 0)
            end = text.size();
        View line = text.sliced(begin, end - begin);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.push_back(line);
        begin = end + 1;
    }
    return lines;
}

// Section and key names match without regard to case or the blanks around them.
bool SameIniName(QStringView a, QStringView b);
// A name as it is looked up: without the blanks around it, each character
// folded as the comparison above folds it.
QString FoldedIniName(QStringView name);

// The name of a "[name]" line; false for any other line.
bool IniSectionOf(QStringView line, QStringView* name);
// The key and value of a "key=value" line; false for comments and lines
// without "=".
bool IniEntryOf(QStringView line, QStringView* key, QStringView* value);

// A value as a read gives it back: read as a C string into a buffer of
// IniValueMaxLength characters (IniFile.h).
QString IniValueAsRead(QStringView value);
