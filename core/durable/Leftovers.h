#pragma once

#include <string>
#include <string_view>

namespace durable {

// Whether a file name is one a writer gives its new file beside a target:
// the target's name, NewFileMark and six lower-case letters (File.h).
bool IsNewFileName(std::string_view name);

// Removes from the folder the new files of writes that were cut off (a
// killed program, a cut power): regular files of the writers' names only,
// and of those only the ones that no writer at work holds, neither itself
// (File.h) nor through its family's mark (FileFamily.h), so that another
// program writing there meanwhile keeps its files. Files in folders below
// are not looked at. The number of files removed.
int RemoveLeftovers(const std::string& folder);

} // namespace durable
