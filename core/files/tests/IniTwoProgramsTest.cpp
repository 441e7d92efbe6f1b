#include "files/IniFile.h"
#include "TempFolder.h"
#include "TestProcess.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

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
        std::vector<std::string> a{INI_TEST_WRITER_PATH, path, "A", std::to_string(kWrites)};
        std::vector<std::string> b{INI_TEST_WRITER_PATH, path, "B", std::to_string(kWrites)};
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
