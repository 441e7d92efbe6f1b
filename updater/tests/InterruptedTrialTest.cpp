#include "InstallationLock.h"
#include "InterruptedTrial.h"
#include "ProcessHelpers.h"
#include "TempFolder.h"

#include "FileModes.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>

using namespace testhelp;
using updater::TrialFinish;

namespace {

const std::string kNote = "3.7.7.2\n" + std::string(64, 'a');

// A program folder as a trial cut off by a kill leaves it: the new program
// in place, the old one beside it, the main program's note of the version.
class InterruptedTrial : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = CanonicalFolder(temp);
        target = folder + "tembra";
        InstallFakeProgram(target + ".old", "old");
        InstallFakeProgram(target, "new");
        oldBytes = ReadFile(target + ".old");
        newBytes = ReadFile(target);
        WriteFile(folder + "update.ver", kNote);
    }

    void ExpectLeftAsItWas()
    {
        EXPECT_EQ(ReadFile(target), newBytes);
        EXPECT_EQ(ReadFile(target + ".old"), oldBytes);
        EXPECT_EQ(ReadFile(folder + "update.ver"), kNote);
    }

    TempFolder temp;
    std::string folder, target, oldBytes, newBytes;
    std::string said;
};

TEST_F(InterruptedTrial, PutsTheOldProgramBackAndNotesNoVerdict)
{
    const struct
    {
        const char* name;
        std::string before;
        std::string after;
    } records[] = {
        {"first hand-over", kNote, kNote + "\nunproven"},
        {"second hand-over", kNote + "\nretry", kNote + "\nfailed"},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        SetUp();
        WriteFile(folder + "update.ver", r.before);

        EXPECT_EQ(updater::FinishInterruptedTrial(folder, target, said), TrialFinish::Finished);

        EXPECT_EQ(ReadFile(target), oldBytes);
        EXPECT_FALSE(FileExists(target + ".old"));
        EXPECT_EQ(ReadFile(folder + "update.ver"), r.after);
        EXPECT_NE(ReadFile(folder + "log_up.log").find("上次升级在试用新主程序时中断，已恢复原主程序。"),
                  std::string::npos);
        EXPECT_TRUE(said.empty());
        // Finished once: nothing is left to finish.
        EXPECT_EQ(updater::FinishInterruptedTrial(folder, target, said), TrialFinish::NoneFound);
        EXPECT_EQ(ReadFile(folder + "update.ver"), r.after);
    }
}

// No trial was cut off: nothing is put back or noted.
TEST_F(InterruptedTrial, FindsNoneWhereNoTrialWasCutOff)
{
    // Cut off before the new program was put in place: two names of the old one.
    std::filesystem::remove(target);
    ASSERT_EQ(::link((target + ".old").c_str(), target.c_str()), 0);
    EXPECT_EQ(updater::FinishInterruptedTrial(folder, target, said), TrialFinish::NoneFound);
    EXPECT_EQ(ReadFile(target), oldBytes);
    EXPECT_FALSE(FileExists(target + ".old"));

    // No old program beside it, or a folder of that name.
    EXPECT_EQ(updater::FinishInterruptedTrial(folder, target, said), TrialFinish::NoneFound);
    std::filesystem::create_directory(target + ".old");
    EXPECT_EQ(updater::FinishInterruptedTrial(folder, target, said), TrialFinish::NoneFound);
    EXPECT_EQ(ReadFile(target), oldBytes);
    EXPECT_EQ(ReadFile(folder + "update.ver"), kNote);
    EXPECT_FALSE(FileExists(folder + "log_up.log"));
}

TEST_F(InterruptedTrial, SaysWhatToDoWhenTheOldProgramCannotBePutBack)
{
    TrialFinish finish = TrialFinish::NoneFound;
    {
        ReadOnlyFolder readOnly(QString::fromStdString(folder));
        std::thread([&] {
            const BoundByFileModes bound;
            finish = updater::FinishInterruptedTrial(folder, target, said);
        }).join();
    }
    EXPECT_EQ(finish, TrialFinish::NotFinished);
    EXPECT_EQ(said, "上次升级在试用新主程序时中断。\n恢复原主程序出错: 没有读写权限，程序文件夹可能是只读的（错误号 13）\n"
                    "可以尝试手动把" + target + ".old改名为" + target + "。");
    ExpectLeftAsItWas();
}

// At the main program's start: not while an updater is at work in the folder,
// as the program may be the very one it tries.
TEST_F(InterruptedTrial, TheMainProgramLeavesATrialInProgressAlone)
{
    {
        const updater::InstallationLock updaterAtWork(folder);
        ASSERT_TRUE(updaterAtWork.Held());
        EXPECT_EQ(updater::FinishInterruptedTrialAtStart(target, said), TrialFinish::NoneFound);
        ExpectLeftAsItWas();
    }
    {
        // Where there are no locks: an updater running from the folder.
        InstallFakeProgram(folder + "up");
        ChildProcess updaterAtWork(folder + "up");
        WaitForStartedPids(folder, 1);
        EXPECT_EQ(updater::FinishInterruptedTrialAtStart(target, said), TrialFinish::NoneFound);
        ExpectLeftAsItWas();
    }
    EXPECT_EQ(updater::FinishInterruptedTrialAtStart(target, said), TrialFinish::Finished);
    EXPECT_EQ(ReadFile(target), oldBytes);
    EXPECT_EQ(ReadFile(folder + "update.ver"), kNote + "\nunproven");
}

// How the folder lock reads flock's answers: only a file system that takes
// no locks lets the update go on without one.
TEST(InstallationLock, GoesOnWithoutALockOnlyWhereThereAreNone)
{
    static int answer = 0;
    const auto lockAnswering = [](int, int) {
        errno = answer;
        return answer == 0 ? 0 : -1;
    };
    const struct
    {
        const char* name;
        int error;
        bool held;
        bool unsupported;
    } cases[] = {
        {"taken", 0, true, false},
        {"held by another updater", EWOULDBLOCK, false, false},
        {"NFS without its lock service", ENOLCK, false, true},
        {"a file system without flock", EOPNOTSUPP, false, true},
        {"another failure", EIO, false, false},
    };
    TempFolder temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.error;
        const updater::InstallationLock lock(CanonicalFolder(temp), lockAnswering);
        EXPECT_EQ(lock.Held(), c.held);
        EXPECT_EQ(lock.Unsupported(), c.unsupported);
        EXPECT_EQ(lock.MayGoOn(), c.held || c.unsupported);
        EXPECT_EQ(lock.Error(), c.error);
    }
}

} // namespace
