#include "files/IniFile.h"
#include "files/ModuleFolder.h"
#include "state/MessageSink.h"
#include "TempFolder.h"
#include "TestProcess.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWrites = 200;

QByteArray Utf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// Every line of the file is one the programs wrote, whole.
void ExpectWhole(const QByteArray& bytes, const char* mode)
{
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << mode;
    ASSERT_EQ(bytes.size() % 2, 0) << mode;
    const QString text(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_FALSE(text.contains(QChar(u'\0'))) << mode;
    QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString()) << mode;
    QStringList expected{QStringLiteral("[SERVER]"), QStringLiteral("NAME=库"), QStringLiteral("[TABLECOLS]")};
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < kWrites; ++i)
            expected << QString::fromLatin1(prefix) + QString::number(i) + u'=' + QString::number(i);
    lines.sort();
    expected.sort();
    EXPECT_EQ(lines, expected) << mode;
}

} // namespace

// Two programs, of two users where the tests run as root, write their keys
// into one cfg.ini at once, both where the folder takes their new files and
// where it takes none and cfg.ini is written in place: neither loses a key,
// and the file holds whole lines only.
TEST(IniFileTwoPrograms, NeitherLosesAKeyNorTearsTheFile)
{
    const bool root = ::geteuid() == 0;
    for (const bool inPlace : {false, true}) {
        const char* mode = inPlace ? "in place" : "beside";
        TempFolder folder;
        folder.writeBytes("cfg.ini", Utf16File(QStringLiteral("[SERVER]\r\nNAME=库\r\n")));
        const std::string path = QFile::encodeName(folder.path()).toStdString();
        ::chmod((path + "cfg.ini").c_str(), 0666);
        ::chmod(path.c_str(), inPlace ? 0555 : 0777);
        std::vector<std::string> a{INI_TEST_WRITER_PATH, "write", path, "A", std::to_string(kWrites)};
        std::vector<std::string> b{INI_TEST_WRITER_PATH, "write", path, "B", std::to_string(kWrites)};
        if (root) {
            a.push_back("4101");
            b.push_back("4102");
        }
        TestProcess first(a);
        TestProcess second(b);
        EXPECT_EQ(first.Wait(), 0) << mode;
        EXPECT_EQ(second.Wait(), 0) << mode;
        ::chmod(path.c_str(), 0755);
        ExpectWhole(folder.readBytes("cfg.ini"), mode);
        EXPECT_EQ(ReadIniValue(folder.readBytes("cfg.ini"), "tablecols", "b199"), QString("199")) << mode;
    }
}

// Another program holds cfg.ini: one of the same user stopped while it
// writes (SIGSTOP, a debugger), or one of another user who took every lock
// it could. A holder that may write cfg.ini delays a write and a read only a
// short while: the write fails, saying which file is busy, and the file
// stays as it was; the read gives what the file holds and the user is told
// which file is busy. A holder who may only read cfg.ini holds up nobody: the
// writers' lock is on a file it cannot open.
TEST(IniFileTwoPrograms, AHolderDelaysOnlyAWhileAndIsNamed)
{
    const bool root = ::geteuid() == 0;
    const struct
    {
        const char* name;
        bool otherUser;
        mode_t cfgMode;
        bool holds;
    } cases[] = {
        {"a stopped program of the same user", false, 0644, true},
        {"another user who may write cfg.ini", true, 0666, true},
        {"another user who may only read cfg.ini", true, 0644, false},
    };
    QStringList told;
    const MessageSink previous = SetMessageSink([&told](const QString& text) { told.append(text); });
    for (const auto& c : cases) {
        if (c.otherUser && !root) {
            std::cout << "[  SKIPPED ] " << c.name << ": only root can run a program as another user\n";
            continue;
        }
        told.clear();
        TempFolder folder;
        SetModuleFolderOverride(folder.path());
        const std::string path = QFile::encodeName(folder.path()).toStdString();
        ASSERT_TRUE(WriteIniString("cfg.ini", "SERVER", "USER", "admin")) << c.name;
        ::chmod((path + "cfg.ini").c_str(), c.cfgMode);
        ASSERT_TRUE(WriteIniString("cfg.ini", "SERVER", "DTYPE", "2")) << c.name;
        ::chmod(path.c_str(), 0755);
        const QByteArray before = folder.readBytes("cfg.ini");

        std::vector<std::string> holding{INI_TEST_WRITER_PATH, "hold", path};
        if (c.otherUser)
            holding.push_back(std::to_string(65534));
        TestProcess holder(holding);
        ASSERT_TRUE(holder.WaitForLine(c.holds ? "holding writers file" : "holding - file")) << c.name;
        if (!c.otherUser)
            holder.Kill(SIGSTOP);

        QString failure;
        const bool written = WriteIniString("cfg.ini", "SERVER", "USER", "zhang", &failure);
        const QString user = ReadIniString("cfg.ini", "SERVER", "USER");
        EXPECT_EQ(written, !c.holds) << c.name;
        if (c.holds) {
            EXPECT_EQ(failure, "无法写入文件(" + folder.file("cfg.ini") + ")：文件正被另一个程序占用，等待后仍未释放（错误号 110）")
                << c.name;
            EXPECT_EQ(folder.readBytes("cfg.ini"), before) << c.name;
            EXPECT_EQ(user, QString("admin")) << c.name;
            EXPECT_EQ(told, QStringList{"配置文件(" + folder.file("cfg.ini")
                                        + ")正被另一个程序占用，等待后仍未释放；本次按文件中现有的设置继续。"})
                << c.name;
        } else {
            EXPECT_EQ(user, QString("zhang")) << c.name;
            EXPECT_TRUE(told.isEmpty()) << c.name;
        }

        // Once the holder lets go, writing and reading are as before.
        holder.Kill(SIGCONT);
        holder.SendLine("go on");
        EXPECT_EQ(holder.Wait(), 0) << c.name;
        EXPECT_TRUE(WriteIniString("cfg.ini", "SERVER", "USER", "li", &failure)) << c.name << failure.toStdString();
        EXPECT_EQ(ReadIniString("cfg.ini", "SERVER", "USER"), QString("li")) << c.name;
        EXPECT_EQ(ReadIniString("cfg.ini", "SERVER", "DTYPE"), QString("2")) << c.name;
    }
    SetModuleFolderOverride(QString());
    SetMessageSink(previous);
}
