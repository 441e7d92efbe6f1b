#include "Processes.h"
#include "UpProgramFixture.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace testhelp;

namespace {

namespace fs = std::filesystem;

// A note of the main program: a version and the digest of the file handed over.
const std::string kNote = "3.7.7.2\n" + std::string(64, 'a');
const std::string kTriedAgain = "\n下次启动时将再试一次此版本。";
constexpr unsigned kNobody = 65534;
const std::vector<std::string> kAsNobody = {"--reuid=65534", "--regid=65534", "--clear-groups"};

// Whether the file holds these bytes; programs are not printed when not.
bool Holds(const std::string& path, const std::string& bytes)
{
    return ReadFile(path) == bytes;
}

void Chown(const std::string& path, unsigned owner)
{
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
}

// The trial of a new program with the real `up`: what becomes of the
// program file, the update record and the user's program however the trial
// ends, `up` included.
class UpTrial : public UpProgram
{
protected:
    std::string Said() const
    {
        std::string said = ReadFile(errors);
        if (!said.empty() && said.back() == '\n')
            said.pop_back();
        return said;
    }
    std::string Log() const { return ReadFile(folder + "log_up.log"); }

    // Answers Yes on a terminal; as the user nobody when asked.
    std::unique_ptr<ChildProcess> StartUpdate(const std::vector<std::string>& environment, bool asNobody = false)
    {
        terminal = std::make_unique<Terminal>("y\n");
        EXPECT_FALSE(terminal->Path().empty());
        if (!asNobody)
            return StartUp({"-d"}, environment, terminal->Path(), errors);
        EXPECT_EQ(::chmod(terminal->Path().c_str(), 0666), 0);
        std::vector<std::string> arguments = kAsNobody;
        arguments.insert(arguments.end(), {folder + "up", "-d"});
        return std::make_unique<ChildProcess>("setpriv", arguments, environment, terminal->Path(), errors);
    }

    // Starts an update to a new program (by default one that never says it
    // started) over the main program's note, and sends `signal` to `up` once
    // that program runs and has had a moment to say it. Its process id.
    pid_t SignalDuringTrial(int signal, const std::string& marker = "hang")
    {
        InstallFakeProgram(source, marker);
        WriteFile(folder + "update.ver", kNote);
        up = StartUpdate(WithoutDisplay());
        const auto tried = WaitForStartedPids(folder, 1);
        EXPECT_EQ(tried.size(), 1u);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(::kill(up->Pid(), signal), 0);
        return tried.empty() ? 0 : tried[0];
    }

    // The old program is in place again, the one kept beside it gone.
    void ExpectOldProgramBack()
    {
        EXPECT_TRUE(Holds(target, oldBytes));
        EXPECT_FALSE(fs::exists(target + ".old"));
    }

    TempFolder errorsFolder;
    const std::string errors = CanonicalFolder(errorsFolder) + "up.txt";
    std::unique_ptr<Terminal> terminal;
    std::unique_ptr<ChildProcess> up;
};

// How the trial ended is noted, said and logged: a program that crashes
// soon after its login shows, or cannot even be loaded, is broken; one that
// stays silent may only be slow and is tried once more. A record that is
// damaged, or that `up` may not replace, is said as not noted.
TEST_F(UpTrial, TheVerdictIsNotedSaidAndLogged)
{
    const std::string broken = "新主程序无法启动：打开登录窗口之前异常终止（信号 6）" + kRestored;
    const struct
    {
        const char* name;
        std::string download; // a marker of the fake program, or "library" for one whose library is missing
        std::string record;
        bool recordOfAnotherUser; // root's, in a folder open to all, and `up` run by nobody
        std::string after;
        std::string message;
    } cases[] = {
        {"a crash soon after it said it started", "shaky", kNote, false, kNote + "\nfailed",
         "新主程序无法启动：打开登录窗口后随即异常终止（信号 6）" + kRestored},
        {"a library missing here", "library", kNote, false, kNote + "\nfailed",
         "新主程序无法启动：打开登录窗口之前就退出了（退出码 127）" + kRestored},
        {"silent for the whole wait", "hang", kNote, false, kNote + "\nunproven",
         "新主程序无法启动：30秒内没有打开登录窗口" + kRestored + kTriedAgain},
        {"a damaged record", "crash", "<html>", false, "<html>",
         broken + "\n未能记下此版本无法启动：FOLDER/update.ver 已损坏。以后启动时可能还会提示升级到此版本。"},
        {"a record up may not replace", "crash", kNote, true, kNote,
         broken + "\n未能记下此版本无法启动，无法写入文件(FOLDER/update.ver)："
                  "没有读写权限，程序文件夹可能是只读的（错误号 13）。以后启动时可能还会提示升级到此版本。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder caseFolder;
        UseFolder(CanonicalFolder(caseFolder));
        if (c.download == "library") {
            WriteFile(source, ReadFile(NEEDS_LIBRARY_PATH));
            fs::permissions(source, fs::perms::owner_all);
        } else {
            InstallFakeProgram(source, c.download);
        }
        const std::string downloaded = ReadFile(source);
        WriteFile(folder + "update.ver", c.record);
        if (c.recordOfAnotherUser) {
            ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
            for (const std::string& path : {folder + "update/", folder + "up", target, source})
                Chown(path, kNobody);
        }
        std::string message = c.message;
        if (const auto at = message.find("FOLDER/"); at != std::string::npos)
            message.replace(at, std::string("FOLDER/").size(), folder);

        up = StartUpdate(WithoutDisplay(), c.recordOfAnotherUser);
        EXPECT_EQ(ExitCode(*up, std::chrono::seconds(90)), 0);

        EXPECT_EQ(Said(), message);
        EXPECT_NE(Log().find(message + "\n\n"), std::string::npos) << Log();
        EXPECT_EQ(ReadFile(folder + "update.ver"), c.after);
        ExpectOldProgramBack();
        EXPECT_TRUE(Holds(source, downloaded));
        // The old program is started again, the last one to note itself.
        const auto pids = WaitForStartedPids(folder, c.download == "shaky" || c.download == "hang" ? 2 : 1);
        ASSERT_FALSE(pids.empty());
        ExpectRunsTargetThenEnd(pids.back());
    }
}

// Asked to end while it tries the new program (a kill, a closing session),
// `up` puts the old program back before it ends and notes that the trial
// gave no verdict; it says so in its log only, and starts nothing, as the
// session is going. The new program is ended while it shows nothing yet,
// and left running once it has shown its login, where the user may work.
TEST_F(UpTrial, AnUpdaterAskedToEndPutsTheOldProgramBackFirst)
{
    const struct
    {
        int signal;
        std::string marker;
        bool shownItsLogin;
    } cases[] = {
        {SIGTERM, "hang", false},
        {SIGHUP, "hang", false},
        {SIGINT, "hang", false},
        {SIGQUIT, "hang", false},
        {SIGTERM, "new", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        SCOPED_TRACE(c.marker);
        TempFolder caseFolder;
        UseFolder(CanonicalFolder(caseFolder));

        const pid_t tried = SignalDuringTrial(c.signal, c.marker);

        EXPECT_EQ(ExitCode(*up), 0);
        ExpectOldProgramBack();
        EXPECT_EQ(ReadFile(folder + "update.ver"), kNote + "\nunproven");
        EXPECT_EQ(Said(), "");
        EXPECT_NE(Log().find("试用新主程序时升级程序被结束（信号 " + std::to_string(c.signal) + "），已恢复原主程序。"
                             + kTriedAgain + "\n\n"),
                  std::string::npos)
            << Log();
        EXPECT_EQ(updater::InstancesOf(target), c.shownItsLogin ? std::vector<pid_t>{tried} : std::vector<pid_t>{});
        EXPECT_EQ(WaitForStartedPids(folder, 1), std::vector<pid_t>{tried});
        if (c.shownItsLogin) {
            EXPECT_TRUE(updater::EndInstances(target));
            EXPECT_TRUE(ReapEnded(tried));
        }
    }
}

// A KILL cannot be caught: the new program stays in place with the old one
// beside it. The next `up`, however started, finishes that trial first.
TEST_F(UpTrial, ATrialCutOffByAKillIsFinishedByTheNextUpdater)
{
    const pid_t tried = SignalDuringTrial(SIGKILL);
    ASSERT_TRUE(up->WaitForExit());
    EXPECT_TRUE(Holds(target, ReadFile(source)));
    EXPECT_TRUE(Holds(target + ".old", oldBytes));

    EXPECT_EQ(ExitCode(*StartUp({}, WithoutDisplay())), 255); // -1: it only starts the program

    ExpectOldProgramBack();
    EXPECT_EQ(ReadFile(folder + "update.ver"), kNote + "\nunproven");
    EXPECT_NE(Log().find("上次升级在试用新主程序时中断，已恢复原主程序。" + kTriedAgain), std::string::npos) << Log();
    const auto pids = WaitForStartedPids(folder, 2);
    ASSERT_EQ(pids.size(), 2u);
    // The program of the cut-off trial is left as it runs; the old one is started.
    EXPECT_EQ(updater::ExecutablePathOf(tried), target);
    ExpectRunsTargetThenEnd(pids[1]);
    EXPECT_TRUE(ReapEnded(tried));
}

// ... and so does the next start of the main program when the new program
// gets that far: it puts the old program back and becomes it.
TEST_F(UpTrial, ATrialCutOffByAKillIsFinishedByTheNextStartOfTheProgram)
{
    WriteFile(source, ReadFile(TEMBRA_PROGRAM_PATH));
    fs::permissions(source, fs::perms::owner_all);
    WriteFile(folder + "update.ver", kNote);
    const auto environment = WithoutDisplay({"QT_QPA_PLATFORM=offscreen"});
    up = StartUpdate(environment);
    std::vector<pid_t> tried;
    // The whole program is copied into place and synced first, which a busy
    // disk can stretch well past the usual wait.
    ASSERT_TRUE(WaitUntil([&] { return !(tried = updater::InstancesOf(target)).empty(); }, std::chrono::seconds(90)));
    ASSERT_EQ(::kill(up->Pid(), SIGKILL), 0);
    ASSERT_TRUE(up->WaitForExit());
    ASSERT_TRUE(fs::exists(target + ".old"));

    ChildProcess next(target, {}, environment);

    const auto pids = WaitForStartedPids(folder, 1);
    ASSERT_EQ(pids, std::vector<pid_t>{next.Pid()});
    ExpectOldProgramBack();
    EXPECT_EQ(updater::ExecutablePathOf(next.Pid()), target);
    EXPECT_EQ(ReadFile(folder + "update.ver"), kNote + "\nunproven");
    EXPECT_NE(Log().find("上次升级在试用新主程序时中断，已恢复原主程序。"), std::string::npos) << Log();
    EXPECT_EQ(updater::ExecutablePathOf(tried[0]), target); // left as it runs
    EXPECT_TRUE(updater::EndInstances(target));
    EXPECT_TRUE(next.WaitForExit());
    EXPECT_TRUE(ReapEnded(tried[0]));
}

// The user's own copy is ended only to be replaced: when another user's copy
// turns out to run the program too, the user's is started again.
TEST_F(UpTrial, AnotherUsersCopyLeavesTheUsersProgramRunning)
{
    for (const std::string& path : {folder, folder + "update/", folder + "up", target, source})
        Chown(path, kNobody);
    std::vector<std::string> own = kAsNobody;
    own.push_back(target);
    ChildProcess users("setpriv", own);
    ASSERT_EQ(WaitForStartedPids(folder, 1).size(), 1u);
    ChildProcess anotherUsers(target);
    ASSERT_EQ(WaitForStartedPids(folder, 2).size(), 2u);

    up = StartUpdate(WithoutDisplay(), true);

    EXPECT_EQ(ExitCode(*up), 0);
    EXPECT_EQ(Said(), kCannotEnd);
    EXPECT_TRUE(users.WaitForExit());
    EXPECT_TRUE(anotherUsers.IsRunning());
    EXPECT_TRUE(Holds(target, oldBytes));
    EXPECT_FALSE(fs::exists(target + ".old"));
    const auto pids = WaitForStartedPids(folder, 3);
    ASSERT_EQ(pids.size(), 3u);
    EXPECT_EQ(updater::ExecutablePathOf(pids[2]), target);
    struct stat process;
    ASSERT_EQ(::stat(("/proc/" + std::to_string(pids[2])).c_str(), &process), 0);
    EXPECT_EQ(process.st_uid, kNobody);
    EXPECT_TRUE(updater::EndInstances(target));
    EXPECT_TRUE(ReapEnded(pids[2]));
}

// Where the file system takes no locks, the update goes on without one and
// the log says so.
TEST_F(UpTrial, AFolderWithoutLocksIsUpdatedWithoutALock)
{
    StartRunningProgram();
    // An updater under the address sanitizer lets a library come before it.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    up = StartUpdate(WithoutDisplay(
        {std::string("LD_PRELOAD=") + NO_LOCKS_PATH,
         "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"}));

    EXPECT_EQ(ExitCode(*up), 0);
    EXPECT_EQ(Said(), "");
    ExpectReplacedAndRestarted();
    EXPECT_NE(Log().find("程序文件夹所在的文件系统不支持文件锁（错误号 37），本次升级不加锁进行。\n\n"), std::string::npos)
        << Log();
}

} // namespace
