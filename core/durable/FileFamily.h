#pragma once

#include "durable/FileSystem.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace durable {

class File;

// The new files of a group that wait beside their targets after they are
// closed (the working files of one menu merge, of which hundreds must not
// hold as many descriptors). In each folder they share six letters and the
// family's mark: a new file named FamilyMarkName, NewFileMark and those
// letters, locked from before the first of them is made until the family
// goes. The removal of leftovers (Leftovers.h) passes over a new file whose
// family's mark is held, so no file of a family at work is ever taken,
// though none of them holds a lock of its own. A mark left by a killed
// writer is a leftover like any other.
class FileFamily
{
public:
    explicit FileFamily(FileSystem& files = SystemFileSystem());
    // Removes the marks: the family's files are in place or removed by now.
    ~FileFamily();
    FileFamily(const FileFamily&) = delete;
    FileFamily& operator=(const FileFamily&) = delete;

    // The letters of the family's new files in the folder, its mark there
    // made and locked first. 0, or the error number of the mark's creation.
    int LettersIn(const std::string& folder, std::string& letters);
    // Removes the marks once the family's files are in place or removed; a
    // later file of the family makes them anew.
    void Clear();

private:
    FileSystem& m_files;
    std::map<std::string, std::unique_ptr<File>> m_marks; // by folder
};

// The name a family's mark takes before NewFileMark and its letters.
inline constexpr std::string_view FamilyMarkName = ".working";

} // namespace durable
