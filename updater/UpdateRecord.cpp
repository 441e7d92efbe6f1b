/*
 * Reads, writes and advances the update record: a version line, a digest line and an optional mark
 * line. ParseUpdateRecord accepts only that shape, and FormatUpdateRecord writes it back through
 * the same mark table. NoteTrialVerdict reads the record file, parses it, moves its mark with
 * MarkAfterTrial and writes the whole record again.
 */
#include "UpdateRecord.h"

#include "durable/FileWrites.h"

#include <cerrno>
#include <vector>

namespace updater {

namespace {

// The length of a SHA-256 digest written in hex.
constexpr size_t kDigestLength = 64;

struct MarkLine
{
    StartMark mark;
    const char* line;
};
// Parsing and formatting share this table, so every mark written is one parsing takes back. None
// has no line, so such a record is written as two lines.
constexpr MarkLine kMarkLines[] = {
    {StartMark::Failed, kFailedStartLine},
    {StartMark::Unproven, kUnprovenLine},
    {StartMark::Retry, kRetryLine},
};

bool IsDigest(const std::string& text)
{
    if (text.size() != kDigestLength)
        return false;
    for (const char c : text) {
        // Only lower-case digits count: an upper-case digest makes the record damaged.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::vector<std::string> SplitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = bytes.find('\n', start);
        // A trailing newline yields a final empty line: "v\nd\n" splits into three lines, and the
        // empty third matches no mark, so the record is damaged.
        lines.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

} // namespace

std::optional<UpdateRecord> ParseUpdateRecord(const std::string& bytes)
{
    const std::vector<std::string> lines = SplitLines(bytes);
    if (lines.size() < 2 || lines.size() > 3 || lines[0].empty() || !IsDigest(lines[1]))
        return std::nullopt;
    UpdateRecord record{lines[0], lines[1], StartMark::None};
    if (lines.size() == 3) {
        const MarkLine* found = nullptr;
        for (const MarkLine& mark : kMarkLines) {
            if (lines[2] == mark.line)
                found = &mark;
        }
        if (!found)
            return std::nullopt;
        record.mark = found->mark;
    }
    return record;
}

std::string FormatUpdateRecord(const UpdateRecord& record)
{
    std::string bytes = record.version + '\n' + record.digest;
    for (const MarkLine& mark : kMarkLines) {
        if (record.mark == mark.mark)
            bytes += std::string("\n") + mark.line;
    }
    return bytes;
}

StartMark MarkForHandOver(const std::optional<UpdateRecord>& record, const std::string& version,
                          const std::string& digest)
{
    const bool same = record && record->version == version && record->digest == digest;
    // Only the very same version and digest carry on: unproven or retry becomes retry. Failed,
    // none, or any other program starts again at none.
    return same && (record->mark == StartMark::Unproven || record->mark == StartMark::Retry) ? StartMark::Retry
                                                                                             : StartMark::None;
}

StartMark MarkAfterTrial(StartMark before, TrialVerdict verdict)
{
    // None with no verdict becomes unproven. Unproven, retry or failed with no verdict, and every
    // mark with broken, become failed.
    if (verdict == TrialVerdict::NoVerdict && before == StartMark::None)
        return StartMark::Unproven;
    return StartMark::Failed;
}

RecordNote NoteTrialVerdict(const std::string& folder, TrialVerdict verdict)
{
    const std::string path = folder + kUpdateRecordName;
    RecordNote note;
    std::string bytes;
    // A missing file leaves the default result NoRecord with error 0.
    if (const int error = durable::ReadFile(path, bytes); error != 0) {
        // Missing: no hand-over was noted, so there is nothing to mark.
        if (error != ENOENT) {
            note.result = RecordNote::NotWritten;
            note.error = error;
        }
        return note;
    }
    std::optional<UpdateRecord> record = ParseUpdateRecord(bytes);
    if (!record) {
        note.result = RecordNote::Damaged;
        return note;
    }
    record->mark = MarkAfterTrial(record->mark, verdict);
    // The mark is reported even when the write below fails.
    note.mark = record->mark;
    note.error = durable::WriteFile(path, FormatUpdateRecord(*record));
    note.result = note.error == 0 ? RecordNote::Noted : RecordNote::NotWritten;
    return note;
}

} // namespace updater
