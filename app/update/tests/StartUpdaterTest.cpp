#include "ProcessHelpers.h"
#include "Processes.h"
#include "TempFolder.h"
#include "UpdateSeams.h"
#include "UpdateTestSupport.h"
#include "VirtualDisplay.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>

namespace {

// A stand-in for `up` that notes its argument, its folder and its standard input.
const QByteArray kNotingUpdater = "#!/bin/sh\n"
                                  "echo \"$1 $(pwd)/ $(readlink /proc/self/fd/0)\" > noted.tmp\n"
                                  "mv noted.tmp noted.txt\n";

TEST(StartUpdater, StartsUpDetachedInItsFolderWithTheSwitch)
{
    TempFolder folder;
    WriteBytes(folder.path() + "up", kNotingUpdater);
    QFile::setPermissions(folder.path() + "up", QFileDevice::ReadOwner | QFileDevice::ExeOwner);

    EXPECT_EQ(StartUpdater(folder.path(), "d"), 1);

    const QString noted = folder.path() + "noted.txt";
    for (int i = 0; i < 500 && !QFileInfo::exists(noted); ++i)
        QThread::msleep(10);
    const QString canonical = QFileInfo(folder.path()).canonicalFilePath() + "/";
    EXPECT_EQ(QString::fromUtf8(ReadBytes(noted)).trimmed(), "-d " + canonical + " /dev/null");
}

TEST(StartUpdater, MissingOrUnusableUpIsReported)
{
    TempFolder folder;
    EXPECT_EQ(StartUpdater(folder.path(), "d"), -1);
    WriteBytes(folder.path() + "up", kNotingUpdater); // not executable
    EXPECT_EQ(StartUpdater(folder.path(), "d"), -1);
}

// The nice value of a process; 100 when it cannot be read.
int NiceOf(pid_t pid)
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
    return errno == 0 ? nice : 100;
}

// The environment variable set for the test's span, as it was afterwards.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvironmentVariable()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The real `up`, started as the program starts it and answered on a display:
// neither it nor the program it starts (the new one, or the old one put back)
// runs at a lower priority than the user who started the update.
TEST(StartUpdater, UpAndTheProgramsItStartsRunAtTheUsersPriority)
{
    using namespace testhelp;
    const std::string missing = VirtualDisplay::MissingTools();
    if (!missing.empty())
        GTEST_SKIP() << "not installed: " << missing;
    BecomeSubreaper();
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "the X server did not start";
    const EnvironmentVariable onDisplay("DISPLAY", display.Name());
    const EnvironmentVariable onX("QT_QPA_PLATFORM", "xcb");
    const int userNice = NiceOf(::getpid());

    const struct
    {
        const char* name;
        std::string download; // the fake program's marker
        const char* message;  // the window up shows afterwards, if any
    } cases[] = {
        {"the new program", "new", nullptr},
        {"the old program put back", "crash", "错误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::string folder = CanonicalFolder(temp);
        InstallFakeProgram(folder + "tembra", "old");
        InstallFakeProgram(folder + "update/tembra", c.download);
        WriteFile(folder + "up", ReadFile(UP_PROGRAM_PATH));
        std::filesystem::permissions(folder + "up", std::filesystem::perms::owner_all);

        ASSERT_EQ(StartUpdater(QString::fromStdString(folder), "d"), 1);

        const std::string question = display.FindWindow("软件更新确认");
        ASSERT_FALSE(question.empty());
        const std::vector<pid_t> updaters = updater::InstancesOf(folder + "up");
        ASSERT_EQ(updaters.size(), 1u);
        EXPECT_EQ(NiceOf(updaters[0]), userNice);
        EXPECT_TRUE(display.SendKeys(question, "alt+y"));
        if (c.message) {
            const std::string message = display.FindWindow(c.message);
            ASSERT_FALSE(message.empty());
            EXPECT_TRUE(display.SendKeys(message, "Return"));
        }
        EXPECT_TRUE(ReapEnded(updaters[0]));

        const std::vector<pid_t> started = WaitForStartedPids(folder, 1);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(NiceOf(started[0]), userNice);
        EXPECT_EQ(updater::ExecutablePathOf(started[0]), folder + "tembra");
        EXPECT_TRUE(updater::EndInstances(folder + "tembra"));
        EXPECT_TRUE(ReapEnded(started[0]));
    }
}

} // namespace
