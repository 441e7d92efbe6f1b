#pragma once

#include <string>

namespace updater {

// Appends an entry to the updater's log in `folder` (which ends in "/";
// UpdaterTexts.h names the file): the local time and the text, on lines of
// their own, appended in one write and synced, so that entries of programs
// writing at once do not mix. A log that cannot be written is passed over:
// what goes there is also shown to the user, or is a note only.
void WriteUpdateLog(const std::string& folder, const std::string& text);

} // namespace updater
