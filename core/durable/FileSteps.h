#pragma once

#include <string>

// Steps on open files that the writers of this folder share.
namespace durable {

// Reads the whole file open at fd into bytes, from its start: 0, or the error
// number. A regular file is read to the size it has (under the readers' or
// writers' lock, the size it keeps); a file without a size, to its end.
int ReadAll(int fd, std::string& bytes);

// The descriptor is still the file at the path: no writer replaced or
// removed it while this one waited for its lock.
bool IsFileAt(int fd, const std::string& path);

// The answer of a kernel or file system that makes no unnamed new files
// (O_TMPFILE) to the request for one.
bool MakesNoUnnamedFiles(int error);

// Gives the unnamed file open at fd the name: 0, or the error number
// (EEXIST for a name taken).
int NameUnnamedFile(int fd, const std::string& name);

} // namespace durable
