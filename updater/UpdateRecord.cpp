#include "UpdateRecord.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace updater {

void NoteFailedStart(const std::string& folder)
{
    const std::string path = folder + kUpdateRecordName;
    std::string record;
    {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return;
        record.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The version and the digest, each on a line of its own; the digest's
    // line ends with the file.
    if (std::count(record.begin(), record.end(), '\n') != 1 || record.back() == '\n')
        return;
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << '\n' << kFailedStartLine;
}

} // namespace updater
