#pragma once

#include <string>

namespace durable {

// Reads the whole file open at fd into bytes, from its start: 0, or the error
// number. A regular file is read to the size it has (under the readers' or
// writers' lock, the size it keeps); a file without a size, to its end.
int ReadAll(int fd, std::string& bytes);

} // namespace durable
