#pragma once

#include "UpdateRecord.h"

#include <string>

// Filling the updater's fixed texts.
namespace updater {

// The cause of a system error number as the user is told it (UpdaterTexts.h).
std::string CauseOf(int error);

// What became of a trial's verdict in the record of `folder`, as said after
// the message about the trial: empty when the record needs no word.
std::string RecordNoteText(const RecordNote& note, const std::string& folder);

// A fixed text with its printf-style fields filled in.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace updater
