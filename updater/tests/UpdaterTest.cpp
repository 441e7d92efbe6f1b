#include "FileModes.h"
#include "InstallationLock.h"
#include "ProcessHelpers.h"
#include "Processes.h"
#include "TempFolder.h"
#include "Updater.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <thread>
#include <utility>

using namespace testhelp;
using updater::RunUpdater;
using updater::StartOutcome;

namespace {

const std::string kConfirmText = "软件需要升级，升级的作用是让软件更好用！";
const std::string kConfirmCaption = "软件更新确认";
const std::string kNotAProgram = "update文件夹中的新主程序不完整或不能在本机运行，没有升级，原主程序照常使用。";
const std::string kAnotherUpdater = "另一个升级程序正在升级本目录的主程序，本次没有升级。";
const std::string kRestored = "。已恢复并启动原主程序。";
// A note of the main program: a version and the digest of the file handed over.
const std::string kNote = "3.7.7.2\n" + std::string(64, 'a');

// The copy failure with its error number, and its cause after it.
std::string CopyFailed(int error, const std::string& cause)
{
    return "升级出错: " + std::to_string(error) + " \n可以尝试手动复制update文件夹主程序覆盖根目录主程序。\n原因：" + cause;
}

// Answers the question as told and notes what the updater asks, shows and starts.
class RecordingSeams : public updater::UpdaterSeams
{
public:
    explicit RecordingSeams(bool answer) : m_answer(answer) {}

    bool Confirm(const std::string& text, const std::string& caption) override
    {
        questions.emplace_back(text, caption);
        return m_answer;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    bool StartProgram(const std::string& path) override
    {
        started.push_back(path);
        return true;
    }
    updater::StartOutcome StartAndAwaitReady(const std::string& path, std::string& failure) override
    {
        awaited.push_back(path);
        if (outcomes.empty())
            return updater::StartOutcome::Started;
        const auto [outcome, reason] = outcomes.front();
        outcomes.pop_front();
        failure = reason;
        return outcome;
    }

    std::vector<std::pair<std::string, std::string>> questions;
    std::vector<std::string> messages;
    std::vector<std::string> started; // without waiting
    std::vector<std::string> awaited; // waiting for the program's word
    // How the awaited starts go in turn, with the reason; a start beyond
    // them succeeds.
    std::deque<std::pair<updater::StartOutcome, std::string>> outcomes;

private:
    bool m_answer;
};

// A program folder with a running main program and a downloaded new one.
class UpdaterRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = CanonicalFolder(temp);
        target = folder + "tembra";
        source = folder + "update/tembra";
        InstallFakeProgram(target, "old");
        InstallFakeProgram(source, "new");
        oldBytes = ReadFile(target);
        newBytes = ReadFile(source);
        running.emplace(target);
    }

    void ExpectUntouched()
    {
        EXPECT_TRUE(running->IsRunning());
        EXPECT_EQ(ReadFile(target), oldBytes);
    }

    TempFolder temp;
    std::string folder, target, source, oldBytes, newBytes;
    std::optional<ChildProcess> running;
};

TEST_F(UpdaterRun, YesEndsTheProgramReplacesItAndStartsTheNewOne)
{
    InstallFakeProgram(folder + "other/tembra");
    ChildProcess other(folder + "other/tembra");
    RecordingSeams seams(true);

    EXPECT_EQ(RunUpdater(1, folder, seams), 0);

    EXPECT_EQ(seams.questions, (decltype(seams.questions){{kConfirmText, kConfirmCaption}}));
    EXPECT_TRUE(running->WaitForExit());
    EXPECT_EQ(ReadFile(target), newBytes);
    EXPECT_EQ(seams.awaited, std::vector<std::string>{target});
    EXPECT_TRUE(seams.started.empty());
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_TRUE(FileExists(source)); // the main program removes the update folder
    EXPECT_TRUE(other.IsRunning());
}

TEST_F(UpdaterRun, NoTouchesNothing)
{
    RecordingSeams seams(false);

    EXPECT_EQ(RunUpdater(1, folder, seams), 0);

    EXPECT_EQ(seams.questions.size(), 1u);
    ExpectUntouched();
    EXPECT_EQ(ReadFile(source), newBytes);
    EXPECT_TRUE(seams.started.empty());
    EXPECT_TRUE(seams.awaited.empty());
    EXPECT_TRUE(seams.messages.empty());
}

TEST_F(UpdaterRun, WithoutArgumentsOnlyStartsTheProgram)
{
    RecordingSeams seams(true);

    EXPECT_EQ(RunUpdater(0, folder, seams), -1);

    EXPECT_TRUE(seams.questions.empty());
    EXPECT_EQ(seams.started, std::vector<std::string>{target});
    EXPECT_TRUE(seams.awaited.empty());
    ExpectUntouched();
}

TEST_F(UpdaterRun, AnUnusableDownloadIsRefusedAndEndsAndStartsNothing)
{
    std::string otherMachine = newBytes;
    otherMachine[18] = static_cast<char>(otherMachine[18] ^ 0x40); // e_machine
    const struct
    {
        const char* kind;
        std::optional<std::string> bytes; // none: missing
        std::string message;
    } cases[] = {
        {"missing", std::nullopt, CopyFailed(2, "找不到文件")},
        {"empty", "", kNotAProgram},
        {"cut at half", newBytes.substr(0, newBytes.size() / 2), kNotAProgram},
        {"cut short at its end", newBytes.substr(0, newBytes.size() - 3 - 8), kNotAProgram}, // 8 bytes before the mark
        {"an error page", "<html><body>502 Bad Gateway</body></html>", kNotAProgram},
        {"a shell script", "#!/bin/sh\nrm -rf \"$HOME\"\n", kNotAProgram},
        {"a program for another machine", otherMachine, kNotAProgram},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::remove(source.c_str());
        if (c.bytes) {
            WriteFile(source, *c.bytes);
            std::filesystem::permissions(source, std::filesystem::perms::owner_all);
        }
        RecordingSeams seams(true);

        EXPECT_EQ(RunUpdater(1, folder, seams), 0);

        EXPECT_EQ(seams.messages, std::vector<std::string>{c.message});
        EXPECT_TRUE(seams.started.empty());
        EXPECT_TRUE(seams.awaited.empty());
        ExpectUntouched();
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
    }
}

TEST_F(UpdaterRun, EveryRunningInstanceIsEnded)
{
    std::vector<std::unique_ptr<ChildProcess>> more;
    for (int i = 0; i < 2; ++i)
        more.push_back(std::make_unique<ChildProcess>(target));
    WaitForStartedPids(folder, 3);
    RecordingSeams seams(true);

    EXPECT_EQ(RunUpdater(1, folder, seams), 0);

    EXPECT_TRUE(running->WaitForExit());
    for (const auto& instance : more)
        EXPECT_TRUE(instance->WaitForExit());
    EXPECT_EQ(ReadFile(target), newBytes);
    EXPECT_EQ(seams.awaited, std::vector<std::string>{target});
    EXPECT_TRUE(seams.messages.empty());
}

// An installation whose program is named "Tembra" (start-up accepts it) is
// updated in place: no second program beside it, the old one not left running.
TEST_F(UpdaterRun, AProgramNamedTembraIsUpdatedInPlace)
{
    running.reset();
    std::remove(target.c_str());
    const std::string capital = folder + "Tembra";
    InstallFakeProgram(capital, "old");
    ChildProcess instance(capital);
    RecordingSeams seams(true);

    EXPECT_EQ(RunUpdater(1, folder, seams), 0);

    EXPECT_TRUE(instance.WaitForExit());
    EXPECT_EQ(ReadFile(capital), newBytes);
    EXPECT_FALSE(FileExists(target));
    EXPECT_EQ(seams.awaited, std::vector<std::string>{capital});

    RecordingSeams plain(true);
    EXPECT_EQ(RunUpdater(0, folder, plain), -1);
    EXPECT_EQ(plain.started, std::vector<std::string>{capital});
}

// The old program is kept beside the new one until the new one has said
// that it started; then it is put back, started and the reason said.
TEST_F(UpdaterRun, ANewProgramThatDoesNotStartIsReplacedByTheOldOne)
{
    RecordingSeams seams(true);
    seams.outcomes = {{StartOutcome::Failed, "原因"}};

    EXPECT_EQ(RunUpdater(1, folder, seams), 0);

    EXPECT_TRUE(running->WaitForExit());
    EXPECT_EQ(ReadFile(target), oldBytes);
    EXPECT_EQ(seams.awaited, std::vector<std::string>{target});
    EXPECT_EQ(seams.started, std::vector<std::string>{target});
    EXPECT_EQ(seams.messages, std::vector<std::string>{"新主程序无法启动：原因" + kRestored});
    EXPECT_FALSE(FileExists(target + ".old"));

    // Once the new one starts, the old one is not kept.
    InstallFakeProgram(source, "newer");
    RecordingSeams again(true);
    EXPECT_EQ(RunUpdater(1, folder, again), 0);
    EXPECT_EQ(ReadFile(target), ReadFile(source));
    EXPECT_FALSE(FileExists(target + ".old"));
}

// The main program notes what it handed over; `up` marks it with what the
// trial showed: broken at once, a trial without a verdict (silent, or cut
// off) only the second time. A record that is not the main program's note
// is left as it is, and the message says the verdict could not be noted.
TEST_F(UpdaterRun, TheTrialsVerdictIsNotedInTheRecord)
{
    const std::string record = folder + "update.ver";
    const std::string damaged = "\n未能记下此版本无法启动：" + record + " 已损坏。以后启动时可能还会提示升级到此版本。";
    const std::string triedAgain = "\n下次启动时将再试一次此版本。";
    const struct
    {
        const char* name;
        std::optional<std::string> before; // nothing: there is none
        StartOutcome outcome;
        std::optional<std::string> after;
        std::string said; // after the message about the trial; none when interrupted
    } cases[] = {
        {"broken", kNote, StartOutcome::Failed, kNote + "\nfailed", ""},
        {"started", kNote, StartOutcome::Started, kNote, ""},
        {"broken, marked already", kNote + "\nfailed", StartOutcome::Failed, kNote + "\nfailed", ""},
        {"broken on its second hand-over", kNote + "\nretry", StartOutcome::Failed, kNote + "\nfailed", ""},
        {"silent", kNote, StartOutcome::Silent, kNote + "\nunproven", triedAgain},
        {"silent on its second hand-over", kNote + "\nretry", StartOutcome::Silent, kNote + "\nfailed", ""},
        {"silent again, not handed over anew", kNote + "\nunproven", StartOutcome::Silent, kNote + "\nfailed", ""},
        {"interrupted", kNote, StartOutcome::Interrupted, kNote + "\nunproven", triedAgain},
        {"interrupted on its second hand-over", kNote + "\nretry", StartOutcome::Interrupted, kNote + "\nfailed",
         ""},
        {"no record", std::nullopt, StartOutcome::Failed, std::nullopt, ""},
        {"a record without its digest", "3.7.7.2\n", StartOutcome::Failed, "3.7.7.2\n", damaged},
        {"an empty record", "", StartOutcome::Silent, "", damaged},
        {"a digest cut short", "3.7.7.2\n0123abcd", StartOutcome::Failed, "3.7.7.2\n0123abcd", damaged},
        {"an unknown mark", kNote + "\nbroken", StartOutcome::Failed, kNote + "\nbroken", damaged},
        {"a line too many", kNote + "\nfailed\n", StartOutcome::Failed, kNote + "\nfailed\n", damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(record);
        std::filesystem::remove(folder + "log_up.log");
        if (c.before)
            WriteFile(record, *c.before);
        InstallFakeProgram(target, "old");
        RecordingSeams seams(true);
        seams.outcomes = {{c.outcome, "原因"}};

        EXPECT_EQ(RunUpdater(1, folder, seams), 0);

        EXPECT_EQ(FileExists(record), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(ReadFile(record), *c.after);
        }
        const bool interrupted = c.outcome == StartOutcome::Interrupted;
        std::vector<std::string> said;
        if (c.outcome != StartOutcome::Started && !interrupted)
            said.push_back("新主程序无法启动：原因" + kRestored + c.said);
        EXPECT_EQ(seams.messages, said);
        // The old program is back; it is started for the user unless the
        // updater was asked to end.
        EXPECT_EQ(ReadFile(target), c.outcome == StartOutcome::Started ? newBytes : oldBytes);
        EXPECT_EQ(seams.started.size(), c.outcome == StartOutcome::Failed || c.outcome == StartOutcome::Silent ? 1u : 0u);
        EXPECT_FALSE(FileExists(target + ".old"));
        // The log holds what was said, and the interruption that was not.
        const std::string log = ReadFile(folder + "log_up.log");
        if (!said.empty()) {
            EXPECT_NE(log.find(said[0] + "\n\n"), std::string::npos) << log;
        }
        if (interrupted) {
            EXPECT_NE(log.find("试用新主程序时原因，已恢复原主程序。" + c.said + "\n\n"), std::string::npos) << log;
        }
        EXPECT_EQ(log.empty(), said.empty() && !interrupted) << log;
    }
}

// When the program file cannot be replaced once the user's program has been
// ended, the user's program is started again.
TEST_F(UpdaterRun, AnUpdateRefusedAfterTheProgramWasEndedStartsItAgain)
{
    // Where the old program would be kept stands a folder of the user's.
    std::filesystem::create_directories(target + ".old/kept");
    RecordingSeams seams(true);

    EXPECT_EQ(RunUpdater(1, folder, seams), 0);

    EXPECT_TRUE(running->WaitForExit());
    EXPECT_EQ(seams.started, std::vector<std::string>{target});
    EXPECT_EQ(seams.messages, std::vector<std::string>{CopyFailed(EEXIST, "已有同名的文件或文件夹")});
    EXPECT_TRUE(seams.awaited.empty());
    EXPECT_EQ(ReadFile(target), oldBytes);
    EXPECT_TRUE(FileExists(target + ".old/kept"));
}

// A trial cut off by a kill (the new program in place, the old one beside
// it) is finished before the updater does anything else: the old program is
// back, and the version is tried once more.
TEST_F(UpdaterRun, ATrialCutOffEarlierIsFinishedFirst)
{
    for (const int arguments : {0, 1}) {
        SCOPED_TRACE(arguments);
        ASSERT_TRUE(updater::EndInstances(target));
        InstallFakeProgram(target, "old");
        ASSERT_EQ(std::rename(target.c_str(), (target + ".old").c_str()), 0);
        InstallFakeProgram(target, "broken");
        WriteFile(folder + "update.ver", kNote);
        RecordingSeams seams(true);

        EXPECT_EQ(RunUpdater(arguments, folder, seams), arguments == 0 ? -1 : 0);

        EXPECT_FALSE(FileExists(target + ".old"));
        EXPECT_EQ(ReadFile(folder + "update.ver"), kNote + "\nunproven");
        if (arguments == 0) {
            EXPECT_EQ(seams.started, std::vector<std::string>{target});
            EXPECT_EQ(ReadFile(target), oldBytes);
        } else {
            // Then the update of this start goes on as usual.
            EXPECT_EQ(seams.questions.size(), 1u);
            EXPECT_EQ(seams.awaited, std::vector<std::string>{target});
            EXPECT_EQ(ReadFile(target), newBytes);
        }
        EXPECT_TRUE(seams.messages.empty());
        EXPECT_NE(ReadFile(folder + "log_up.log").find("上次升级在试用新主程序时中断，已恢复原主程序。\n下次启动时将再试一次此版本。"),
                  std::string::npos);
    }
}

// While another updater works in the folder, a second one asks nothing and
// touches nothing; once the first has ended, an update goes ahead.
TEST_F(UpdaterRun, OneUpdaterAtATimePerFolder)
{
    WaitForStartedPids(folder, 1);
    {
        const updater::InstallationLock first(folder);
        ASSERT_TRUE(first.Held());
        RecordingSeams second(true);

        EXPECT_EQ(RunUpdater(1, folder, second), 0);

        EXPECT_TRUE(second.questions.empty());
        EXPECT_EQ(second.messages, std::vector<std::string>{kAnotherUpdater});
        EXPECT_TRUE(second.awaited.empty());
        ExpectUntouched();
        EXPECT_EQ(ReadFile(source), newBytes);
        // Another folder is another installation.
        const updater::InstallationLock elsewhere(folder + "update/");
        EXPECT_TRUE(elsewhere.Held());
    }
    RecordingSeams later(true);
    EXPECT_EQ(RunUpdater(1, folder, later), 0);
    EXPECT_TRUE(later.messages.empty());
    EXPECT_EQ(ReadFile(target), newBytes);
}

// A folder that cannot be written is said with its cause and number; the
// running program and its file stay as they were, nothing is left behind.
TEST_F(UpdaterRun, AFolderThatCannotBeWrittenIsSaidWithItsCause)
{
    RecordingSeams seams(true);
    {
        // As a user whom the folder's modes bind (the tests run as root).
        ReadOnlyFolder readOnly(QString::fromStdString(folder));
        std::thread([&] {
            const BoundByFileModes bound;
            EXPECT_EQ(RunUpdater(1, folder, seams), 0);
        }).join();
    }
    EXPECT_EQ(seams.messages, std::vector<std::string>{CopyFailed(13, "没有读写权限，程序文件夹可能是只读的")});
    EXPECT_TRUE(seams.awaited.empty());
    ExpectUntouched();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
}

// A program folder on a full disk: a small file system of its own.
class UpdaterOnAFullDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = CanonicalFolder(temp) + "disk/";
        std::filesystem::create_directory(folder);
        const auto programSize = FakeProgramSize();
        // Room for the program, its download and the log, not for a third copy.
        const std::string options = "size=" + std::to_string((programSize * 5 / 2 / 4096 + 1) * 4096);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
        mounted = true;
        target = folder + "tembra";
        InstallFakeProgram(target, "old");
        InstallFakeProgram(folder + "update/tembra", "new");
        oldBytes = ReadFile(target);
        running.emplace(target);
        WaitForStartedPids(folder, 1);
    }
    void TearDown() override
    {
        running.reset();
        if (mounted)
            ::umount2(folder.c_str(), MNT_DETACH);
    }

    TempFolder temp;
    std::string folder, target, oldBytes;
    bool mounted = false;
    std::optional<ChildProcess> running;
};

TEST_F(UpdaterOnAFullDisk, IsSaidWithItsCause)
{
    RecordingSeams seams(true);

    EXPECT_EQ(RunUpdater(1, folder, seams), 0);

    EXPECT_EQ(seams.messages, std::vector<std::string>{CopyFailed(28, "磁盘空间不足")});
    EXPECT_TRUE(seams.awaited.empty());
    EXPECT_TRUE(running->IsRunning());
    EXPECT_EQ(ReadFile(target), oldBytes);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
}

} // namespace
