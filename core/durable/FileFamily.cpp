#include "durable/FileFamily.h"

#include "durable/File.h"

namespace durable {

FileFamily::FileFamily(FileSystem& files) : m_files(files)
{
}

FileFamily::~FileFamily() = default;

int FileFamily::LettersIn(const std::string& folder, std::string& letters)
{
    auto found = m_marks.find(folder);
    if (found == m_marks.end()) {
        // The mark is a new file of no family that is never put in place:
        // made locked before it has a name, and removed with the family.
        auto mark = std::make_unique<File>(folder + '/' + std::string(FamilyMarkName), m_files);
        if (!mark->Open())
            return mark->Error();
        found = m_marks.emplace(folder, std::move(mark)).first;
    }
    letters = found->second->NewFilePath().substr(found->second->NewFilePath().size() - NewFileLetters);
    return 0;
}

void FileFamily::Clear()
{
    m_marks.clear();
}

} // namespace durable
