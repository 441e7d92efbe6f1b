#include "durable/DurableFile.h"
#include "durable/WholeFileGroup.h"
#include "FailingDisk.h"
#include "FileModes.h"
#include "SmallDisk.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <thread>

namespace {

const QString kNoRoom = QStringLiteral("磁盘空间不足（错误号 28）");

// The names in a folder, leftovers of a write included.
QStringList Names(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// Runs work as a user whom file modes bind (tests run as root), on a thread
// of its own.
void RunBoundByFileModes(const std::function<void()>& work)
{
    std::thread([&] {
        const BoundByFileModes bound;
        work();
    }).join();
}

// A disk of 256 kB holding one file, full once the test starts.
class FullDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!disk.Problem().isEmpty())
            GTEST_SKIP() << disk.Problem().toStdString();
        WriteFileDurably(target, old);
        ASSERT_TRUE(disk.Fill());
    }

    // The disk holds what it held before the test, and nothing more.
    void ExpectUntouched(const char* what)
    {
        EXPECT_EQ(Read(target), old) << what;
        EXPECT_EQ(Names(disk.path()), (QStringList{".fill", "kept.txt"})) << what;
    }

    SmallDisk disk{256 * 1024};
    const QString target = disk.file("kept.txt");
    const QByteArray old = "the settings as they were\n";
    const QByteArray larger = QByteArray(64 * 1024, 'n');
};

} // namespace

TEST(DurableFile, ReplacesWholeKeepingModesAndLinks)
{
    TempFolder folder;
    // A new file, an existing one of its own mode, and a link to one: the
    // link stays a link and the file it names gets the bytes.
    WriteFileDurably(folder.file("private"), "old");
    ::chmod(QFile::encodeName(folder.file("private")).constData(), 0600);
    folder.writeBytes("named", "old");
    QFile::link(folder.file("named"), folder.file("link"));
    for (const char* name : {"new", "private", "link"}) {
        QString error;
        EXPECT_TRUE(WriteFileDurably(folder.file(name), "新的内容", &error)) << name;
        EXPECT_TRUE(error.isEmpty()) << name;
        EXPECT_EQ(Read(folder.file(name)), QByteArray("新的内容")) << name;
    }
    EXPECT_EQ(ModeOf(folder.file("private")), mode_t(0600));
    EXPECT_TRUE(QFileInfo(folder.file("link")).isSymLink());
    EXPECT_EQ(Read(folder.file("named")), QByteArray("新的内容"));
    EXPECT_EQ(Names(folder.path()), (QStringList{"link", "named", "new", "private"}));

    // Written piece by piece, the target keeps its old bytes until the commit.
    CDurableFile file(folder.file("new"));
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(file.Write("one ") && file.Write("two"));
    EXPECT_EQ(Read(folder.file("new")), QByteArray("新的内容"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(folder.file("new")), QByteArray("one two"));
    EXPECT_EQ(Names(folder.path()), (QStringList{"link", "named", "new", "private"}));
}

TEST_F(FullDisk, LeavesTheOldFileAndSaysWhatWhereAndWhy)
{
    QString error;
    EXPECT_FALSE(WriteFileDurably(target, larger, &error));
    EXPECT_EQ(error, "无法写入文件(" + target + ")：" + kNoRoom);
    ExpectUntouched("whole bytes");

    // Streamed: the failing piece and every later step fail.
    CDurableFile file(target);
    ASSERT_TRUE(file.Open());
    EXPECT_FALSE(file.Write(larger));
    EXPECT_FALSE(file.Write("more"));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.ErrorNumber(), ENOSPC);
    ExpectUntouched("streamed");

    // A new file does not appear.
    EXPECT_FALSE(WriteFileDurably(disk.file("new.txt"), larger, &error));
    EXPECT_TRUE(error.contains(disk.file("new.txt"))) << error.toStdString();
    ExpectUntouched("a new file");
}

TEST_F(FullDisk, AnAppendThatDoesNotFitIsCutBack)
{
    QString error;
    EXPECT_FALSE(AppendFileDurably(target, larger, &error));
    EXPECT_TRUE(error.endsWith(kNoRoom)) << error.toStdString();
    EXPECT_FALSE(AppendFileDurably(disk.file("new.log"), larger));
    ExpectUntouched("append");

    // With room again the same append is whole.
    disk.Free();
    EXPECT_TRUE(AppendFileDurably(target, "added\n"));
    EXPECT_EQ(Read(target), old + "added\n");
}

TEST_F(FullDisk, InPlaceWritingGivesTheOldBytesBack)
{
    // The folder takes no new file; the file itself may be written.
    ::chmod(QFile::encodeName(disk.path()).constData(), 0555);
    bool written = true;
    QString error;
    RunBoundByFileModes([&] {
        written = WriteFileDurably(target, larger, &error, DurableWrite::InPlaceWhenFolderIsClosed);
    });
    ::chmod(QFile::encodeName(disk.path()).constData(), 0755);
    EXPECT_FALSE(written);
    EXPECT_TRUE(error.endsWith(kNoRoom)) << error.toStdString();
    ExpectUntouched("in place");
}

// Every step that can fail, failing: the target stays, nothing is left
// beside it, and the text names the file and the cause.
TEST(DurableFile, EachFailingStepLeavesTheTarget)
{
    using Step = FailingDisk::Step;
    const struct
    {
        const char* name;
        std::optional<Step> failing; // else the folder or target below is made read-only
        int error;
        const char* readOnly;
        QString cause;
    } cases[] = {
        {"a new file that cannot be made", Step::Open, EMFILE, nullptr, QStringLiteral("打开的文件太多（错误号 24）")},
        {"a write the disk refuses", Step::Write, EIO, nullptr, QStringLiteral("磁盘读写错误（错误号 5）")},
        {"a sync the disk refuses", Step::Sync, EIO, nullptr, QStringLiteral("磁盘读写错误（错误号 5）")},
        {"a rename the file system refuses", Step::Rename, EBUSY, nullptr,
         QStringLiteral("文件正在被使用（错误号 16）")},
        {"a read-only target", std::nullopt, 0, "target", QStringLiteral("没有写入权限（错误号 13）")},
        {"a read-only folder", std::nullopt, 0, "", QStringLiteral("没有写入权限（错误号 13）")},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.writeBytes("target", "old");
        std::optional<FailingDisk> disk;
        if (c.failing)
            disk.emplace(*c.failing, c.error);
        else
            ::chmod(QFile::encodeName(folder.file(c.readOnly)).constData(), *c.readOnly ? 0444 : 0555);
        bool written = true;
        QString error;
        RunBoundByFileModes([&] {
            written = WriteFileDurably(folder.file("target"), "new bytes", &error, DurableWrite::BesideOnly, nullptr,
                                       disk ? static_cast<durable::FileSystem&>(*disk) : durable::SystemFileSystem());
        });
        ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
        EXPECT_FALSE(written) << c.name;
        EXPECT_EQ(error, "无法写入文件(" + folder.file("target") + ")：" + c.cause) << c.name;
        EXPECT_EQ(Read(folder.file("target")), QByteArray("old")) << c.name;
        EXPECT_EQ(Names(folder.path()), QStringList{"target"}) << c.name;
        if (disk) {
            EXPECT_EQ(disk->Failures(), 1) << c.name;
        }
    }

    // A folder of that name is not replaced.
    TempFolder folder;
    QDir().mkdir(folder.file("folder"));
    QString error;
    EXPECT_FALSE(WriteFileDurably(folder.file("folder"), "bytes", &error));
    EXPECT_TRUE(error.endsWith(QStringLiteral("已有同名的文件夹（错误号 21）"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder.file("folder")).isDir());

    // A new file another program removed before it was put in place says so,
    // not that the folder is missing.
    folder.writeBytes("target", "old");
    CDurableFile file(folder.file("target"));
    ASSERT_TRUE(file.Open() && file.Write("new bytes"));
    ASSERT_EQ(::unlink(QFile::encodeName(file.NewFilePath()).constData()), 0);
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(file.ErrorText(),
              "无法写入文件(" + folder.file("target") + ")：写入中的文件被另一个程序删除了（错误号 43）");
    EXPECT_EQ(Read(folder.file("target")), QByteArray("old"));
}

// The steps that do not keep the bytes out: a file system without locks, an
// owner that cannot be given (the set-id bits then go, as they were given
// for that owner), a folder that cannot be synced at all. A folder whose
// sync the disk refuses after the rename is told, with the file in place.
TEST(DurableFile, StepsAroundTheWriteThatDoNotKeepItOut)
{
    using Step = FailingDisk::Step;
    const struct
    {
        const char* name;
        Step failing;
        int error;
        bool written;
        mode_t mode;
    } cases[] = {
        {"no locks", Step::Lock, ENOLCK, true, 04755},
        {"an owner not given", Step::Chown, EPERM, true, 0755},
        {"a folder that cannot be synced", Step::SyncFolder, EINVAL, true, 04755},
        {"a folder sync the disk refuses", Step::SyncFolder, EIO, false, 04755},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.writeBytes("program", "old");
        ::chmod(QFile::encodeName(folder.file("program")).constData(), 04755);
        FailingDisk disk(c.failing, c.error);
        QString error;
        EXPECT_EQ(WriteFileDurably(folder.file("program"), "new", &error, DurableWrite::BesideOnly, nullptr, disk),
                  c.written)
            << c.name;
        EXPECT_EQ(disk.Failures(), 1) << c.name;
        EXPECT_EQ(Read(folder.file("program")), QByteArray("new")) << c.name;
        EXPECT_EQ(ModeOf(folder.file("program")), c.mode) << c.name;
        EXPECT_EQ(Names(folder.path()), QStringList{"program"}) << c.name;
        EXPECT_EQ(error, c.written ? QString()
                                   : "文件(" + folder.file("program")
                        + ")已写入，但所在文件夹未能同步到磁盘：磁盘读写错误（错误号 5）。断电后可能仍是原来的文件。")
            << c.name;
    }
}

TEST(DurableFile, InPlaceOnlyWhereTheFolderTakesNoNewFile)
{
    TempFolder folder;
    folder.writeBytes("cfg.ini", "old");
    ::chmod(QFile::encodeName(folder.path()).constData(), 0555);
    bool beside = true, inPlace = false, missing = true;
    RunBoundByFileModes([&] {
        beside = WriteFileDurably(folder.file("cfg.ini"), "beside");
        inPlace = WriteFileDurably(folder.file("cfg.ini"), "in place", nullptr, DurableWrite::InPlaceWhenFolderIsClosed);
        missing = WriteFileDurably(folder.file("new.ini"), "new", nullptr, DurableWrite::InPlaceWhenFolderIsClosed);
    });
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    EXPECT_FALSE(beside);
    EXPECT_TRUE(inPlace);
    EXPECT_FALSE(missing);
    EXPECT_EQ(Read(folder.file("cfg.ini")), QByteArray("in place"));
    EXPECT_EQ(Names(folder.path()), QStringList{"cfg.ini"});

    // A shorter text leaves nothing of the longer one behind; a failing
    // write gives the old bytes back.
    ::chmod(QFile::encodeName(folder.path()).constData(), 0555);
    bool shorter = false, failed = true;
    RunBoundByFileModes([&] {
        shorter = WriteFileDurably(folder.file("cfg.ini"), "in", nullptr, DurableWrite::InPlaceWhenFolderIsClosed);
        FailingDisk failing(FailingDisk::Step::Sync, EIO);
        failed = WriteFileDurably(folder.file("cfg.ini"), "longer text", nullptr, DurableWrite::InPlaceWhenFolderIsClosed,
                                  nullptr, failing);
    });
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    EXPECT_TRUE(shorter);
    EXPECT_FALSE(failed);
    EXPECT_EQ(Read(folder.file("cfg.ini")), QByteArray("in"));
}

TEST(WholeFileGroup, NothingIsInPlaceBeforeTheCommitNorAfterAFailure)
{
    TempFolder folder;
    folder.writeBytes("1_form.dll", "installed");
    {
        // Given up: the targets stay as they were, nothing is left beside them.
        CWholeFileGroup group;
        for (const char* name : {"1_form.dll", "2_form.dll"})
            ASSERT_TRUE(group.Add(folder.file(name)).Write("new form"));
        EXPECT_EQ(Read(folder.file("1_form.dll")), QByteArray("installed"));
        EXPECT_FALSE(QFile::exists(folder.file("2_form.dll")));
    }
    EXPECT_EQ(Names(folder.path()), QStringList{"1_form.dll"});

    {
        // One file that cannot be written keeps every file of the group out.
        FailingDisk full(FailingDisk::Step::Write, ENOSPC);
        full.PassFirst(1);
        CWholeFileGroup group(full);
        ASSERT_TRUE(group.Add(folder.file("1_form.dll")).Write("new form"));
        EXPECT_FALSE(group.Add(folder.file("2_form.dll")).Write("new form"));
        EXPECT_FALSE(group.Commit());
        EXPECT_EQ(group.ErrorText(), "无法写入文件(" + folder.file("2_form.dll") + ")：" + kNoRoom);
        EXPECT_EQ(Names(folder.path()), QStringList{"1_form.dll"});
        EXPECT_EQ(Read(folder.file("1_form.dll")), QByteArray("installed"));
    }
    {
        // So does a close that reports a lost write at the commit.
        FailingDisk failing(FailingDisk::Step::Close, EDQUOT);
        CWholeFileGroup group(failing);
        ASSERT_TRUE(group.Add(folder.file("1_form.dll")).Write("new form"));
        ASSERT_TRUE(group.Add(folder.file("2_form.dll")).Write("new form"));
        EXPECT_FALSE(group.Commit());
        EXPECT_EQ(group.ErrorText(), "无法写入文件(" + folder.file("1_form.dll") + ")：磁盘配额已用完（错误号 122）");
        EXPECT_EQ(Read(folder.file("1_form.dll")), QByteArray("installed"));
        EXPECT_EQ(Names(folder.path()), QStringList{"1_form.dll"});
    }

    {
        // A working file another program removed: the commit names that
        // cause, not a missing folder, and puts nothing in place.
        CWholeFileGroup group;
        CDurableFile& taken = group.Add(folder.file("1_form.dll"));
        ASSERT_TRUE(taken.Write("new form") && taken.Close());
        ASSERT_TRUE(group.Add(folder.file("2_form.dll")).Write("new form"));
        ASSERT_EQ(::unlink(QFile::encodeName(taken.NewFilePath()).constData()), 0);
        EXPECT_FALSE(group.Commit());
        EXPECT_EQ(group.ErrorText(),
                  "无法写入文件(" + folder.file("1_form.dll") + ")：写入中的文件被另一个程序删除了（错误号 43）");
        EXPECT_EQ(Read(folder.file("1_form.dll")), QByteArray("installed"));
        EXPECT_EQ(Names(folder.path()), QStringList{"1_form.dll"});
    }

    // Working files are not synced: a disk that would refuse a sync does not
    // keep them out.
    FailingDisk failing(FailingDisk::Step::Sync, EIO);
    CWholeFileGroup group(failing);
    QDir().mkdir(folder.file("update"));
    for (const char* name : {"1_form.dll", "2_form.dll", "update/3_form.dll"}) {
        CDurableFile& file = group.Add(folder.file(name));
        ASSERT_TRUE(file.Write(QByteArray("form ") + name) && file.Close()) << name;
    }
    EXPECT_TRUE(group.Commit()) << group.ErrorText().toStdString();
    EXPECT_EQ(failing.Failures(), 0);
    EXPECT_TRUE(group.ErrorText().isEmpty());
    for (const char* name : {"1_form.dll", "2_form.dll", "update/3_form.dll"})
        EXPECT_EQ(Read(folder.file(name)), QByteArray("form ") + name);
    EXPECT_EQ(Names(folder.path()), (QStringList{"1_form.dll", "2_form.dll"}));
    EXPECT_EQ(Names(folder.file("update")), QStringList{"3_form.dll"});
}

TEST(WholeFileGroup, AFullDiskKeepsEveryFileOut)
{
    SmallDisk disk(128 * 1024);
    if (!disk.Problem().isEmpty())
        GTEST_SKIP() << disk.Problem().toStdString();
    CWholeFileGroup group;
    const QByteArray form(24 * 1024, 'f');
    bool refused = false;
    for (int uid = 1; uid <= 10 && !refused; ++uid)
        refused = !group.Add(disk.file(QString::number(uid) + "_form.dll")).Write(form);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(group.Commit());
    EXPECT_TRUE(group.ErrorText().endsWith(kNoRoom)) << group.ErrorText().toStdString();
    EXPECT_TRUE(Names(disk.path()).isEmpty()) << Names(disk.path()).join(' ').toStdString();
}
