#pragma once

#include "files/IniLines.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <memory>

// The values of a private-profile file as reads find them, looked up at once:
// for each section name and key, the first entry in the file (in any section
// of that name), names matched without regard to case.
class IniIndex
{
public:
    explicit IniIndex(QByteArrayView fileBytes);

    // As ReadIniValue gives it (IniFile.h).
    QString Value(QStringView section, QStringView key) const;

private:
    IniText m_text;
    // Folded section name -> folded key -> the entry's value in m_text.
    QHash<QString, QHash<QString, QStringView>> m_values;
};

// The index of the file at path as it is now, read once for as long as the
// file stays the same file of the same size and times, so that a grid's
// forty column widths read the file once; null when there is no file. A file
// changed within two seconds before it was read is read again at each call,
// as a change in the same tick of the file system's clock would not show in
// its times.
std::shared_ptr<const IniIndex> CurrentIniIndex(const QString& path);

// Drops what is kept of the file at path: it was just written.
void ForgetIniIndex(const QString& path);
