/*
 * Fills the updater's fixed texts: error numbers become causes and record notes become sentences,
 * both through FormatText's printf-style filling.
 */
#include "MessageText.h"

#include "UpdaterTexts.h"

#include <cstdarg>
#include <cstdio>

namespace updater {

std::string CauseOf(int error)
{
    for (const ErrorCause& cause : kErrorCauses) {
        if (cause.error == error)
            return cause.text;
    }
    return kOtherCause;
}

std::string RecordNoteText(const RecordNote& note, const std::string& folder)
{
    const std::string path = folder + kUpdateRecordName;
    switch (note.result) {
    case RecordNote::Noted:
        // A noted verdict needs a word only when the mark was left Unproven.
        return note.mark == StartMark::Unproven ? kTriedAgainNote : std::string();
    case RecordNote::NoRecord:
        return {};
    case RecordNote::Damaged:
        return FormatText(kRecordDamagedFormat, path.c_str());
    case RecordNote::NotWritten:
        return FormatText(kRecordNotWrittenFormat, path.c_str(), CauseOf(note.error).c_str(), note.error);
    }
    return {};
}

std::string FormatText(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    // The first pass only measures, and the copy is needed because it used up the arguments.
    // "%s:%d" with "a" and 5 measures 3, and the second pass writes 4 bytes with the terminator.
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

} // namespace updater
