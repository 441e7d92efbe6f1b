#pragma once

#include <string>

// The record of the program last handed to `up`, in the program folder: the
// main program writes the version on the first line and the digest of the
// program file it handed over on the second before it starts `up`; `up` adds
// kFailedStartLine below them when that program did not start and the old one
// was put back. The main program then does not hand the same version and file
// over again, which would replace and restart the program at every start.
// Plain C++, shared by both programs.
namespace updater {

inline constexpr const char* kUpdateRecordName = "update.ver";
inline constexpr const char* kFailedStartLine = "failed";

// Adds the failure line to the record in `folder` (which ends in "/"). A
// record that is missing or not whole (not written by a main program that
// started this update) is left as it is, and so is one already marked.
void NoteFailedStart(const std::string& folder);

} // namespace updater
