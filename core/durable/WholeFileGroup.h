#pragma once

#include "durable/FileFamily.h"

#include <QString>

#include <memory>
#include <vector>

class CDurableFile;

// Working files that go in place together, each whole: the downloads of one
// menu merge, read back in the same run and removed after it. Each is
// written beside its target as CDurableFile writes and renamed over it at
// Commit, so that no target ever holds part of a file; until then no target
// is touched, and a group given up (a failed download, a failed write, the
// program ended) leaves every target as it was and, unless the program was
// killed, no new file behind. They are not synced: what has to outlast a
// cut power is what the run stores from them, under the database's own
// commit, and bytes forced onto the disk would only be freed again when the
// files are removed (on a file system mounted with discard, each removal
// then waits for the disk). Each is closed once written, so that hundreds of
// them do not hold as many descriptors; they are one family
// (durable/FileFamily.h), whose lock keeps another program's removal of
// leftovers off them until they are in place or removed.
class CWholeFileGroup
{
public:
    explicit CWholeFileGroup(durable::FileSystem& files = durable::SystemFileSystem());
    ~CWholeFileGroup();
    CWholeFileGroup(const CWholeFileGroup&) = delete;
    CWholeFileGroup& operator=(const CWholeFileGroup&) = delete;

    // A file of the group for the target, opened for writing (its
    // ErrorText says why when that failed); it lives as long as the group.
    CDurableFile& Add(const QString& path);
    // Puts every file in place; false, and nothing in place, when any of
    // them failed or could not be closed. Renames that fail after others
    // were done leave those whole new files in place.
    bool Commit();
    // The first failure's text; empty while nothing failed.
    QString ErrorText() const;

private:
    durable::FileSystem& m_fileSystem;
    // Before the files: it goes after them, once they are in place or removed.
    durable::FileFamily m_family;
    std::vector<std::unique_ptr<CDurableFile>> m_files;
    QString m_strError;
};
