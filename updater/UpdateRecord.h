#pragma once

#include <optional>
#include <string>

// The record of the program last handed to `up`, in the program folder: the
// main program writes the version on the first line and the digest of the
// program file it handed over on the second before it starts `up`; `up`
// adds a third line, the mark, when that program did not start and the old
// one was put back. The main program then does not hand the same version
// and file over again, which would replace and restart the program at every
// start.
//
// A trial says a program is broken when it could not be run, ended (for any
// reason, a missing library included) before it said it started, or ended
// by a signal or with an error soon after: it is marked failed at once. A
// trial gives no verdict when the program stayed silent for the whole time
// it was given (a slow database or lookup service at its start) or when the
// trial was cut off (the updater ended, the session closed): it is marked
// unproven, handed over once more (the main program's note then carries the
// mark retry), and only a second trial without a verdict marks it failed.
//
// A record that is not two or three such lines, written as this file does,
// is damaged: it counts as no failure recorded, `up` does not add to it, and
// the main program writes its next note anew over it. Plain C++, shared by
// both programs.
namespace updater {

inline constexpr const char* kUpdateRecordName = "update.ver";
inline constexpr const char* kFailedStartLine = "failed";
inline constexpr const char* kUnprovenLine = "unproven";
inline constexpr const char* kRetryLine = "retry";

enum class StartMark
{
    None,
    Failed,
    Unproven,
    Retry,
};

struct UpdateRecord
{
    std::string version;
    std::string digest; // SHA-256 of the program file, 64 lower-case hex digits
    StartMark mark = StartMark::None;
};

// The record in these bytes, or nothing when they are damaged.
std::optional<UpdateRecord> ParseUpdateRecord(const std::string& bytes);
std::string FormatUpdateRecord(const UpdateRecord& record);

// The mark of the main program's note when it hands `version` with the
// program of `digest` over: retry when the record holds that very program
// as unproven (or already as retry, the user having declined), else none.
StartMark MarkForHandOver(const std::optional<UpdateRecord>& record, const std::string& version,
                          const std::string& digest);

// What a trial showed of the program handed over.
enum class TrialVerdict
{
    Broken,
    NoVerdict,
};

// The mark after a trial, given the mark the record had.
StartMark MarkAfterTrial(StartMark before, TrialVerdict verdict);

// What became of the verdict in the record of a program folder.
struct RecordNote
{
    enum Result
    {
        Noted,
        NoRecord,   // no main program noted a hand-over: nothing to mark
        Damaged,    // the record is not the main program's note
        NotWritten, // error holds the system error number
    };
    Result result = NoRecord;
    StartMark mark = StartMark::None; // the mark noted
    int error = 0;
};

// Notes the verdict in the record of `folder` (which ends in "/"), writing it
// whole in place of the old one (durable/File.h).
RecordNote NoteTrialVerdict(const std::string& folder, TrialVerdict verdict);

} // namespace updater
