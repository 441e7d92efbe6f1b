#pragma once

#include "files/IniLines.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The values of a private-profile file as reads find them, looked up at once:
// for each section name and key, the first entry in the file (in any section
// of that name), names matched without regard to case. The entries view the
// file's text, which views the file's bytes where it can: making the index
// copies no name.
class IniIndex
{
public:
    explicit IniIndex(std::string fileBytes);
    // Its text views its own bytes.
    IniIndex(const IniIndex&) = delete;
    IniIndex& operator=(const IniIndex&) = delete;

    // As ReadIniValue gives it (IniFile.h) from the same bytes.
    QString Value(QStringView section, QStringView key) const;

private:
    struct Entry
    {
        uint32_t hash;
        int section; // in m_sections
        int keyBegin, keyLength;
        int valueBegin, valueLength;
    };

    QStringView Text(int begin, int length) const { return m_text.text.sliced(begin, length); }
    // The slot of the entry of these names, or the free slot where it goes.
    size_t Slot(uint32_t hash, QStringView section, QStringView key) const;
    // Twice the slots, when half of them are taken.
    void Grow();

    std::string m_bytes;
    IniText m_text;
    std::vector<QStringView> m_sections;
    std::vector<Entry> m_entries;
    // Open addressing over m_entries: an entry's number, or -1 for a free slot.
    std::vector<int> m_slots;
};

// The index of the file at path as it is now, read once for as long as the
// file stays the same file of the same size and times, so that a grid's
// forty column widths read the file once; null when there is no file. An
// index of a file changed within two seconds before it was read serves only
// for a tenth of a second: a further change in the same tick of the file
// system's clock would not show in the file's times, and is read then.
std::shared_ptr<const IniIndex> CurrentIniIndex(const QString& path);

// Drops what is kept of the file at path: it was just written.
void ForgetIniIndex(const QString& path);

// While it lives, the reads of the calling thread (ReadIniString) look at
// each file once: the first read takes the file's index, the others use it
// without asking the file system again. For many keys read at once, as a
// grid's column widths; a write of this thread is read back all the same.
class IniReadBatch
{
public:
    IniReadBatch();
    ~IniReadBatch();
    IniReadBatch(const IniReadBatch&) = delete;
    IniReadBatch& operator=(const IniReadBatch&) = delete;

private:
    bool m_outermost;
};
