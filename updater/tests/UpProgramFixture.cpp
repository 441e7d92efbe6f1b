/*
 * Helpers for tests that run the real `up` program: a pseudo-terminal that holds typed answers
 * ready, and the UpProgram fixture, which copies `up`, a fake main program and its download into a
 * fresh folder. The test process becomes a subreaper once per suite, so programs that `up` starts
 * and leaves behind can still be reaped here. The Expect checks read the started.log in which fake
 * programs note their pids.
 */
#include "UpProgramFixture.h"

#include "Processes.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace testhelp {

std::vector<std::string> WithoutDisplay(const std::vector<std::string>& added)
{
    // These three variables are how a Qt program finds its display or platform, so they are the
    // ones left out.
    return EnvironmentWith({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, added);
}

Terminal::Terminal(const std::string& typed)
{
    // If opening, granting or unlocking fails, m_path stays empty, and tests check for that before
    // using the terminal.
    m_controller = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_controller < 0 || ::grantpt(m_controller) != 0 || ::unlockpt(m_controller) != 0)
        return;
    m_path = ::ptsname(m_controller);
    // Held open so that what is typed waits for the reader.
    m_device = ::open(m_path.c_str(), O_RDWR | O_NOCTTY);
    // The answer is queued in the terminal at once, before `up` starts. A short write empties
    // m_path so that the terminal reads as unusable.
    if (::write(m_controller, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
        m_path.clear();
}

Terminal::~Terminal()
{
    if (m_device >= 0)
        ::close(m_device);
    if (m_controller >= 0)
        ::close(m_controller);
}

bool Terminal::Type(const std::string& typed)
{
    // Bytes written to the controller reach whichever process reads the device, as if a user typed
    // them later.
    return ::write(m_controller, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
}

void UpProgram::SetUpTestSuite()
{
    // As subreaper, this process inherits the programs that `up` starts, so ReapEnded can wait for
    // them once they are ended.
    BecomeSubreaper();
}

void UpProgram::SetUp()
{
    UseFolder(CanonicalFolder(temp));
}

void UpProgram::UseFolder(const std::string& programFolder)
{
    folder = programFolder;
    target = folder + "tembra";
    source = folder + "update/tembra";
    InstallFakeProgram(target, "old");
    InstallFakeProgram(source, "new");
    oldBytes = ReadFile(target);
    newBytes = ReadFile(source);
    // Only the bytes are copied, so execute permission is set on the next line.
    WriteFile(folder + "up", ReadFile(UP_PROGRAM_PATH));
    std::filesystem::permissions(folder + "up", std::filesystem::perms::owner_all);
}

std::unique_ptr<ChildProcess> UpProgram::StartUp(const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>& environment,
                                                 const std::string& input, const std::string& errors)
{
    return std::make_unique<ChildProcess>(folder + "up", arguments, environment, input, errors);
}

int UpProgram::ExitCode(ChildProcess& up, std::chrono::seconds limit)
{
    const auto status = up.WaitForExit(limit);
    // Exit codes range from 0 to 255, so -1000 stands for a timeout or an end by signal and never
    // matches an expected code.
    if (!status || !WIFEXITED(*status))
        return -1000;
    return WEXITSTATUS(*status);
}

void UpProgram::StartRunningProgram()
{
    running = std::make_unique<ChildProcess>(target);
    // Returns once the fake program has noted its pid, so later checks see it already running.
    WaitForStartedPids(folder, 1);
}

void UpProgram::ExpectRunsTargetThenEnd(pid_t pid)
{
    EXPECT_EQ(updater::ExecutablePathOf(pid), target);
    // Streams 0 to 2 must point to /dev/null, which shows the started program is cut off from this
    // test's terminal and pipes.
    for (int stream = 0; stream < 3; ++stream)
        EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(stream)),
                  "/dev/null")
            << "stream " << stream;
    EXPECT_TRUE(updater::EndInstances(target));
    EXPECT_TRUE(ReapEnded(pid));
}

void UpProgram::ExpectReplacedAndRestarted()
{
    EXPECT_TRUE(running->WaitForExit());
    EXPECT_EQ(ReadFile(target), newBytes);
    const auto pids = WaitForStartedPids(folder, 2);
    ASSERT_EQ(pids.size(), 2u);
    // The log lists pids in start order: the old program's pid first, the restarted program's pid
    // second.
    EXPECT_EQ(pids[0], running->Pid());
    ExpectRunsTargetThenEnd(pids[1]);
}

void UpProgram::ExpectUntouched()
{
    EXPECT_TRUE(running->IsRunning());
    EXPECT_EQ(ReadFile(target), oldBytes);
    // Exactly one line shows that no other instance started beside the running program.
    EXPECT_EQ(ReadFile(folder + "started.log"), std::to_string(running->Pid()) + "\n");
}

} // namespace testhelp
