#pragma once

#include "ProcessHelpers.h"
#include "TempFolder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Running the real `up` program in a program folder of its own.
namespace testhelp {

inline const std::string kConfirmCaption = "软件更新确认";
inline const std::string kCannotEnd =
    "有正在运行的主程序无法结束（可能是其他用户打开的），没有升级。请关闭所有正在运行的主程序后再试。";
inline const std::string kRestored = "。已恢复并启动原主程序。";

// The environment of a session without any display.
std::vector<std::string> WithoutDisplay(const std::vector<std::string>& added = {});

// A terminal whose typed input is given beforehand.
class Terminal
{
public:
    explicit Terminal(const std::string& typed);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    const std::string& Path() const { return m_path; }
    // Types more once the program reads.
    bool Type(const std::string& typed);

private:
    int m_controller = -1;
    int m_device = -1;
    std::string m_path;
};

// The real `up` program, copied into a program folder beside a fake main
// program "old" and its download "new". The programs it starts outlive it;
// as a subreaper this test becomes their parent and reaps them after ending
// them.
class UpProgram : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    // Sets the program folder up in `programFolder` (which ends in "/").
    void UseFolder(const std::string& programFolder);

    std::unique_ptr<ChildProcess> StartUp(const std::vector<std::string>& arguments,
                                          const std::vector<std::string>& environment,
                                          const std::string& input = "/dev/null", const std::string& errors = {});
    // The exit code of `up` once it has ended.
    static int ExitCode(ChildProcess& up, std::chrono::seconds limit = std::chrono::seconds(10));

    void StartRunningProgram();
    // Checks that `pid` runs the target detached from this test's standard
    // streams, then ends and reaps it.
    void ExpectRunsTargetThenEnd(pid_t pid);
    void ExpectReplacedAndRestarted();
    void ExpectUntouched();

    TempFolder temp;
    std::string folder, target, source, oldBytes, newBytes;
    std::unique_ptr<ChildProcess> running;
};

} // namespace testhelp
