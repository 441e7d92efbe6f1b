#include "durable/File.h"
#include "durable/FileWrites.h"
#include "durable/FolderUse.h"
#include "durable/Leftovers.h"
#include "FailingDisk.h"
#include "FileModes.h"
#include "SmallDisk.h"
#include "TempFolder.h"
#include "TestProcess.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

std::string Path(const TempFolder& folder, const char* name = "")
{
    return QFile::encodeName(folder.file(QString::fromUtf8(name))).toStdString();
}

std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string Read(const std::string& path)
{
    std::string bytes;
    return durable::ReadFile(path, bytes) == 0 ? bytes : "<missing>";
}

// The name of a writer's new file in the folder; empty when there is none.
std::string NewFileIn(const std::string& folder)
{
    for (const std::string& name : Names(folder))
        if (durable::IsNewFileName(name) && std::filesystem::is_regular_file(std::filesystem::symlink_status(folder + name)))
            return name;
    return {};
}

} // namespace

TEST(DurableFile, KeepsTheOwnersAndModeOfTheFileItReplaces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    TempFolder folder;
    const std::string target = Path(folder, "cfg.ini");
    ASSERT_EQ(durable::WriteFile(target, "old"), 0);
    ASSERT_EQ(::chown(target.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(durable::WriteFile(target, "new"), 0);
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Read(target), "new");
}

TEST(Leftovers, OnlyTheWritersOwnNamesThatNoWriterHolds)
{
    const struct
    {
        const char* name;
        bool writers;
    } names[] = {
        {"cfg.ini.new-abcdef", true},     {"a.txt.new-qwerty", true},   {".new-abcdef", false},
        {"cfg.ini.new-abcde", false},     {"cfg.ini.new-abcdefg", false}, {"cfg.ini.new-ABCDEF", false},
        {"cfg.ini.new-abc1ef", false},    {"cfg.ini.old-abcdef", false}, {"cfg.ini", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(durable::IsNewFileName(n.name), n.writers) << n.name;

    TempFolder temp;
    const std::string folder = Path(temp);
    for (const char* name : {"cfg.ini", "cfg.ini.new-abcdef", "notes.new-abc", "a.txt.new-qwerty"})
        ASSERT_EQ(durable::WriteFile(folder + name, "bytes"), 0);
    // Of a writer's names, but no file it writes.
    std::filesystem::create_directory(folder + "dir.new-abcdef");
    std::filesystem::create_symlink(folder + "cfg.ini", folder + "link.new-abcdef");

    // Two writers at work: one is killed, the other goes on.
    TestProcess killed({TestWriterPath(), "hold", folder + "killed.txt", "100000"});
    ASSERT_TRUE(killed.WaitForLine("ready"));
    const std::string killedFile = NewFileIn(folder);
    TestProcess working({TestWriterPath(), "hold", folder + "working.txt", "100"});
    ASSERT_TRUE(working.WaitForLine("ready"));
    killed.Kill(SIGKILL);
    EXPECT_EQ(killed.Wait(), 128 + SIGKILL);
    ASSERT_TRUE(Names(folder).count(killedFile)) << killedFile;

    EXPECT_EQ(durable::RemoveLeftovers(folder), 3);
    std::set<std::string> left = Names(folder);
    EXPECT_FALSE(left.count(killedFile));
    for (const char* kept : {"cfg.ini", "notes.new-abc", "dir.new-abcdef", "link.new-abcdef"})
        EXPECT_TRUE(left.count(kept)) << kept;
    const std::string workingFile = NewFileIn(folder);
    EXPECT_FALSE(workingFile.empty()) << "the file of the writer at work stays";

    working.SendLine("go on");
    EXPECT_EQ(working.Wait(), 0);
    EXPECT_EQ(Read(folder + "working.txt"), std::string(100, 'n'));
    EXPECT_FALSE(Names(folder).count(workingFile));
}

// The working files of a family wait closed, holding no lock of their own:
// the family's mark keeps them while its writer is at work, through any
// number of sweeps; a family whose writer was killed is removed whole, its
// mark included.
TEST(Leftovers, AFamilyAtWorkKeepsItsClosedFiles)
{
    TempFolder temp;
    const std::string working = Path(temp, "working");
    const std::string killed = Path(temp, "killed");
    std::filesystem::create_directory(working);
    std::filesystem::create_directory(killed);
    TestProcess family({TestWriterPath(), "family", working, "5"});
    ASSERT_TRUE(family.WaitForLine("ready"));
    TestProcess cutOff({TestWriterPath(), "family", killed, "5"});
    ASSERT_TRUE(cutOff.WaitForLine("ready"));
    cutOff.Kill(SIGKILL);
    EXPECT_EQ(cutOff.Wait(), 128 + SIGKILL);
    EXPECT_EQ(Names(killed).size(), 6u);

    for (int sweep = 0; sweep < 3; ++sweep)
        EXPECT_EQ(durable::RemoveLeftovers(working), 0);
    EXPECT_EQ(Names(working).size(), 6u);
    EXPECT_EQ(durable::RemoveLeftovers(killed), 6);
    EXPECT_TRUE(Names(killed).empty());

    family.SendLine("go on");
    EXPECT_EQ(family.Wait(), 0);
    EXPECT_EQ(Names(working), (std::set<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(Read(working + "/4"), std::string(4096, 'e'));
}

// Writers of single files and of families at work while another program
// sweeps their folder again and again: no write loses its file, whatever
// moment the sweeps fall on (a sweep between a file's creation and its lock,
// or on a family's closed files, made the write fail).
TEST(Leftovers, SweepsAtAnyMomentTakeNoWritersFile)
{
    TempFolder temp;
    const std::string folder = Path(temp);
    TestProcess sweeper({TestWriterPath(), "sweep", folder, "100000000"});
    TestProcess single({TestWriterPath(), "loop", folder + "cfg.ini", "16384", "400"});
    TestProcess families({TestWriterPath(), "families", folder, "60"});
    ASSERT_TRUE(single.WaitForLine("ready"));
    ASSERT_TRUE(families.WaitForLine("ready"));
    EXPECT_EQ(single.Wait(), 0) << "a write of a single file failed";
    EXPECT_EQ(families.Wait(), 0) << "a family's file was taken";
    sweeper.Kill(SIGKILL);
    sweeper.Wait();
    EXPECT_EQ(Read(folder + "cfg.ini"), std::string(16384, char('a' + 399 % 26)));
    EXPECT_EQ(NewFileIn(folder), "");
}

// A writer killed at any moment leaves the old file or the new one, each
// whole, and a removal of leftovers then leaves nothing else.
TEST(Leftovers, WritersKilledAtAnyMomentLeaveOnlyWholeFiles)
{
    TempFolder temp;
    const std::string folder = Path(temp);
    const std::string target = folder + "export.xlsx";
    constexpr size_t kBytes = 512 * 1024;
    std::mt19937 random(std::random_device{}());
    int leftBehind = 0;
    for (int round = 0; round < 12; ++round) {
        TestProcess writer({TestWriterPath(), "loop", target, std::to_string(kBytes)});
        ASSERT_TRUE(writer.WaitForLine("ready"));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(1, 40)(random)));
        writer.Kill(SIGKILL);
        EXPECT_EQ(writer.Wait(), 128 + SIGKILL);
        leftBehind += !NewFileIn(folder).empty();
        durable::RemoveLeftovers(folder);
        const std::set<std::string> names = Names(folder);
        EXPECT_TRUE(names.empty() || names == std::set<std::string>{"export.xlsx"}) << round;
        if (names.empty())
            continue;
        const std::string bytes = Read(target);
        ASSERT_EQ(bytes.size(), kBytes) << round;
        EXPECT_EQ(bytes.find_first_not_of(bytes[0]), std::string::npos) << round;
    }
    // Most kills fall into a write: what they leave was there to remove.
    EXPECT_GT(leftBehind, 0);
}

// A failed append cuts off what it wrote, and only that: another program's
// append waits for it and stays; one that did not wait (a program without the
// lock) has put its bytes after those, which then stay too.
TEST(Append, AFailedAppendRemovesOnlyItsOwnBytes)
{
    TempFolder temp;
    const std::string log = Path(temp, "log_tembra.log");
    {
        ASSERT_EQ(durable::WriteFile(log, "old\n"), 0);
        FailingDisk full(FailingDisk::Step::Write, ENOSPC);
        full.TakeBeforeFailing(4);
        std::unique_ptr<TestProcess> other;
        bool otherWaited = false;
        full.BeforeFailing([&] {
            other = std::make_unique<TestProcess>(
                std::vector<std::string>{TestWriterPath(), "append", log, "other program\n"});
            otherWaited = !other->EndsWithin(300ms);
        });
        EXPECT_EQ(durable::AppendFile(log, "this program's entry\n", full), ENOSPC);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->Wait(), 0);
        EXPECT_TRUE(otherWaited);
        EXPECT_EQ(Read(log), "old\nother program\n");
    }
    {
        ASSERT_EQ(durable::WriteFile(log, "old\n"), 0);
        FailingDisk full(FailingDisk::Step::Write, ENOSPC);
        full.TakeBeforeFailing(4);
        full.BeforeFailing([&] {
            const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
            ASSERT_EQ(::write(fd, "unlocked\n", 9), 9);
            ::close(fd);
        });
        EXPECT_EQ(durable::AppendFile(log, "this program's entry\n", full), ENOSPC);
        EXPECT_EQ(Read(log), "old\nthisunlocked\n");
    }
    {
        // A file made for the append goes again.
        const std::string made = Path(temp, "new.log");
        FailingDisk full(FailingDisk::Step::Sync, EIO);
        EXPECT_EQ(durable::AppendFile(made, "entry\n", full), EIO);
        EXPECT_FALSE(std::filesystem::exists(made));
    }
}

TEST(MakeFolders, SaysWhyAFolderCannotBeMade)
{
    TempFolder temp;
    const std::string folder = Path(temp);
    ASSERT_EQ(durable::WriteFile(folder + "file", "x"), 0);
    std::filesystem::create_directory(folder + "closed");
    ::chmod((folder + "closed").c_str(), 0555);
    const struct
    {
        const char* path;
        int error;
    } cases[] = {
        {"a/b/c", 0},
        {"a/b/c/", 0},
        {"file/temp", ENOTDIR},
        {"file", ENOTDIR},
        {"closed/temp", EACCES},
        {"closed/temp/deeper", EACCES},
    };
    std::thread([&] {
        const BoundByFileModes bound;
        for (const auto& c : cases)
            EXPECT_EQ(durable::MakeFolders(folder + c.path), c.error) << c.path;
    }).join();
    ::chmod((folder + "closed").c_str(), 0755);
    EXPECT_TRUE(std::filesystem::is_directory(folder + "a/b/c"));

    SmallDisk disk(64 * 1024);
    if (!disk.Problem().isEmpty())
        GTEST_SKIP() << disk.Problem().toStdString();
    ASSERT_TRUE(disk.MakeReadOnly());
    EXPECT_EQ(durable::MakeFolders(QFile::encodeName(disk.file("temp")).toStdString()), EROFS);
}

// A folder held by a program at work in it is left whole; once let go, the
// next removal empties and removes it, leaving folders below alone.
TEST(FolderUse, AFolderAtWorkIsNotEmptied)
{
    TempFolder temp;
    const std::string folder = Path(temp, "update/");
    {
        const durable::FolderUse use(folder);
        ASSERT_EQ(use.Error(), 0);
        ASSERT_EQ(durable::WriteFile(folder + "dh_menu.txt", "menu"), 0);
        std::filesystem::create_directory(folder + "sub");
        ASSERT_EQ(durable::WriteFile(folder + "sub/kept", "x"), 0);
        EXPECT_FALSE(durable::RemoveFolderUnlessInUse(folder));
        EXPECT_EQ(Read(folder + "dh_menu.txt"), "menu");
    }
    EXPECT_TRUE(durable::RemoveFolderUnlessInUse(folder));
    EXPECT_EQ(Names(folder), std::set<std::string>{"sub"});
    std::filesystem::remove_all(folder + "sub");
    EXPECT_TRUE(durable::RemoveFolderUnlessInUse(folder));
    EXPECT_FALSE(std::filesystem::exists(folder));
    // A missing folder counts as emptied; a new use makes it anew.
    EXPECT_TRUE(durable::RemoveFolderUnlessInUse(folder));
    const durable::FolderUse again(folder);
    EXPECT_EQ(again.Error(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}
