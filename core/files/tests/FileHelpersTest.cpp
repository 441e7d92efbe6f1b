/*
 * Tests the whole-file helpers: binary writes that replace the whole file, failures thrown as
 * FileException carrying path and reason, code page 936 text files, CR LF writing and appending, a
 * full disk that leaves a log as it was, and folder creation of a single level.
 */
#include "text/Cp936.h"
#include "files/FileHelpers.h"
#include "SmallDisk.h"
#include "TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(FileHelpersTest, BinaryRoundTrip)
{
    TempFolder folder;
    // Six bytes given by count, since the NUL would otherwise end the literal; the CR LF must come
    // back unchanged from a binary write.
    const QByteArray bytes("a\0b\r\n\xff", 6);
    WriteWholeFile(folder.file("bin"), bytes);
    EXPECT_EQ(ReadWholeFile(folder.file("bin")), bytes);
    WriteWholeFile(folder.file("bin"), "x");
    EXPECT_EQ(ReadWholeFile(folder.file("bin")), "x"); // truncated, not overwritten in place
    WriteWholeFile(folder.file("empty"), QByteArray());
    EXPECT_TRUE(ReadWholeFile(folder.file("empty")).isEmpty());
}

TEST(FileHelpersTest, FailuresRaiseFileException)
{
    TempFolder folder;
    EXPECT_THROW(ReadWholeFile(folder.file("missing")), FileException);
    EXPECT_THROW(WriteWholeFile(folder.file("no/such/folder/f"), "x"), FileException);
    QString text = "kept";
    EXPECT_THROW(ReadGb2312File(folder.file("missing"), text), FileException);
    EXPECT_EQ(text, "kept");
    try {
        ReadWholeFile(folder.file("missing"));
    } catch (const FileException& e) {
        EXPECT_EQ(e.Path(), folder.file("missing"));
        EXPECT_FALSE(e.Reason().isEmpty());
    }
}

TEST(FileHelpersTest, CodePage936Files)
{
    TempFolder folder;
    WriteGb2312File(folder.file("gb"), QStringLiteral("中文ab"));
    // No byte order mark is written: just the code page 936 bytes of the two characters, then ab.
    EXPECT_EQ(folder.readBytes("gb"), QByteArray("\xd6\xd0\xce\xc4" "ab"));
    QString text;
    ASSERT_TRUE(ReadGb2312File(folder.file("gb"), text));
    EXPECT_EQ(text, QStringLiteral("中文ab"));

    folder.writeBytes("short", "x");
    text = "kept";
    // A one-byte file is refused, and the caller's text keeps the value it had.
    EXPECT_FALSE(ReadGb2312File(folder.file("short"), text));
    EXPECT_EQ(text, "kept");
}

TEST(FileHelpersTest, CrlfTurnsOnlyLoneLineFeeds)
{
    TempFolder folder;
    // Only a LF without a CR before it becomes CR LF: the CR LF after b stays, and c's CR CR LF
    // gains nothing; Chinese goes out in code page 936.
    WriteTextFileCrlf(folder.file("log"), QStringLiteral("\n失败\nb\r\nc\r\r\n\n"));
    EXPECT_EQ(folder.readBytes("log"), QByteArray("\r\n\xca\xa7\xb0\xdc\r\nb\r\nc\r\r\n\r\n"));
    // Appending keeps what is there and writes the same way.
    AppendTextFileCrlf(folder.file("log"), QStringLiteral("d\n失败"));
    AppendTextFileCrlf(folder.file("new log"), QStringLiteral("e\n"));
    EXPECT_EQ(folder.readBytes("log"), QByteArray("\r\n\xca\xa7\xb0\xdc\r\nb\r\nc\r\r\n\r\nd\r\n\xca\xa7\xb0\xdc"));
    EXPECT_EQ(folder.readBytes("new log"), QByteArray("e\r\n"));
}

// The log on a full disk: an entry that cannot be written whole leaves the
// last one as it was, and the reason is the disk's.
TEST(FileHelpersTest, AFullDiskKeepsTheLogAsItWas)
{
    SmallDisk disk(64 * 1024);
    if (!disk.Problem().isEmpty())
        GTEST_SKIP() << disk.Problem().toStdString();
    const QString log = disk.file("log_tembra.log");
    WriteTextFileCrlf(log, QStringLiteral("上次的失败\n\n详情"));
    const QByteArray before = ReadWholeFile(log);
    ASSERT_TRUE(disk.Fill());
    // Each line is 10 bytes in code page 936 with CR LF, so about 40000 bytes, on a disk with no
    // space left.
    const QString entry = QStringLiteral("保存失败\n").repeated(4000);
    // A rewrite and an append must each throw and leave the earlier bytes of the log untouched.
    for (const auto& write : {WriteTextFileCrlf, AppendTextFileCrlf}) {
        try {
            write(log, entry);
            ADD_FAILURE() << "a log entry was taken for written";
        } catch (const FileException& e) {
            EXPECT_EQ(e.Path(), log);
            EXPECT_EQ(e.Reason(), QStringLiteral("磁盘空间不足（错误号 28）"));
        }
        EXPECT_EQ(ReadWholeFile(log), before);
    }
}

TEST(FileHelpersTest, CreateFolderMakesOneLevel)
{
    TempFolder folder;
    CreateFolder(folder.file("sub"));
    EXPECT_TRUE(QDir(folder.file("sub")).exists());
    // a/b needs a, which does not exist, so nothing is made, yet the call throws nothing or the
    // test would stop.
    CreateFolder(folder.file("a/b"));
    EXPECT_FALSE(QDir(folder.file("a")).exists());
}

} // namespace
