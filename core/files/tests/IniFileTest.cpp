/*
 * Tests reading and writing cfg.ini through the program folder, pointed at a temporary folder. A
 * new file is UTF-16 with a byte order mark, a file without one stays code page 936, and lines
 * other than the written one keep their bytes. Names match without regard to case, the first of
 * duplicate entries wins, and broken files read as far as they make sense. Failures from a
 * read-only folder, a full disk or a refused folder sync leave the file as it was and are told
 * once through the message sink.
 */
#include "text/Cp936.h"
#include "files/IniFile.h"
#include "files/IniIndex.h"
#include "state/MessageSink.h"
#include "files/ModuleFolder.h"
#include "FailingDisk.h"
#include "FileModes.h"
#include "SmallDisk.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace {

// The program folder points at a temporary folder while a test runs; the
// messages that would be shown are kept.
class IniFile : public ::testing::Test
{
protected:
    // ReadIniString and WriteIniString find cfg.ini in the program folder, so the override aims
    // them at m_folder; the sink in place before is kept so TearDown can restore it.
    void SetUp() override
    {
        SetModuleFolderOverride(m_folder.path());
        m_previousSink = SetMessageSink([this](const QString& text) { m_messages.append(text); });
    }
    void TearDown() override
    {
        // Undoes both settings, so tests after this one see neither the temporary folder nor this
        // sink.
        SetModuleFolderOverride(QString());
        SetMessageSink(m_previousSink);
    }

    TempFolder m_folder;
    // Every text given to the message sink during the test, in order.
    QStringList m_messages;
    MessageSink m_previousSink;
};

// Builds a file's bytes: the mark FF FE, then each UTF-16 unit low byte first, whatever the byte
// order of the machine.
QByteArray Utf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Runs work as a user whom file modes bind, on a thread of its own, so a test
// run as root sees a read-only folder as a user does.
void RunBoundByFileModes(const std::function<void()>& work)
{
    // work is captured by reference, which holds because join waits for it; BoundByFileModes lasts
    // only for this thread's run.
    std::thread([&] {
        const BoundByFileModes bound;
        work();
    }).join();
}

} // namespace

// A folder of mode 0555 takes no new file beside cfg.ini, so the write can only go into the file
// itself: it succeeds when the file is writable, and otherwise leaves the file, or its absence, as
// it was.
TEST_F(IniFile, ReadOnlyFolderWritesAWritableFileInPlace)
{
    const struct
    {
        const char* name;
        bool fileExists;
        mode_t fileMode;
        bool written;
    } cases[] = {
        {"file open to all", true, 0666, true},
        {"read-only file", true, 0444, false},
        {"no file", false, 0, false},
    };
    const QByteArray before = Utf16File("[SERVER]\r\nUSER=admin\r\n");
    const QByteArray folder = QFile::encodeName(m_folder.path());
    const QByteArray path = QFile::encodeName(m_folder.file("cfg.ini"));
    for (const auto& c : cases) {
        ::unlink(path.constData());
        if (c.fileExists) {
            m_folder.writeBytes("cfg.ini", before);
            ASSERT_EQ(0, ::chmod(path.constData(), c.fileMode));
        }
        ASSERT_EQ(0, ::chmod(folder.constData(), 0555));
        // Starts opposite to the expected result, so a lambda that never ran fails the check.
        bool written = !c.written;
        RunBoundByFileModes([&] { written = WriteIniString("cfg.ini", "SERVER", "NAME", QStringLiteral("库")); });
        ASSERT_EQ(0, ::chmod(folder.constData(), 0755));
        EXPECT_EQ(c.written, written) << c.name;
        if (c.written) {
            EXPECT_EQ(QStringLiteral("库"), ReadIniString("cfg.ini", "SERVER", "NAME")) << c.name;
            EXPECT_EQ(QString("admin"), ReadIniString("cfg.ini", "SERVER", "USER")) << c.name;
        } else if (c.fileExists) {
            EXPECT_EQ(before, m_folder.readBytes("cfg.ini")) << c.name;
        } else {
            EXPECT_FALSE(QFile::exists(m_folder.file("cfg.ini"))) << c.name;
        }
    }
    // Both refusals have the same cause; it is said once.
    QCoreApplication::processEvents();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].endsWith(QStringLiteral("没有写入权限（错误号 13）"))) << m_messages[0].toStdString();
}

// A full disk: every key stays as it was, and the user is told what could not
// be written, where and why, once until a write succeeds again.
TEST_F(IniFile, AFullDiskKeepsEverySettingAndIsSaidOnce)
{
    // A 64 KiB disk; the test is skipped where one cannot be made.
    SmallDisk disk(64 * 1024);
    if (!disk.Problem().isEmpty())
        GTEST_SKIP() << disk.Problem().toStdString();
    SetModuleFolderOverride(disk.path());
    ASSERT_TRUE(WriteIniString("cfg.ini", "SERVER", "NAME", QStringLiteral("加扰的连接串")));
    ASSERT_TRUE(WriteIniString("cfg.ini", "SERVER", "DTYPE", "2"));
    ASSERT_TRUE(WriteIniString("cfg.ini", "TABLECOLS", "T7_1_1_1", "80"));
    QFile file(disk.file("cfg.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray settings = file.readAll();
    file.close();
    ASSERT_TRUE(disk.Fill());

    // The first line says the settings were not saved and the file's old settings are unchanged;
    // the second names the path and the disk's reason.
    const QString said = QStringLiteral("设置未能保存，文件中原有的设置未改变。\n无法写入文件(") + disk.file("cfg.ini")
        + QStringLiteral(")：磁盘空间不足（错误号 28）");
    // 3000 characters are 6000 bytes in UTF-16, more than the full disk can take.
    const QString longValue(3000, u'长');
    EXPECT_FALSE(WriteIniString("cfg.ini", "SERVER", "USER", longValue));
    EXPECT_FALSE(WriteIniString("cfg.ini", "TABLECOLS", "T7_1_2_1", longValue));
    QString failure;
    // failure gets only the part after the first line; the sink gets the whole text, once for all
    // three failed writes.
    EXPECT_FALSE(WriteIniString("cfg.ini", "SERVER", "APPNAME", longValue, &failure));
    EXPECT_EQ(QStringLiteral("设置未能保存，文件中原有的设置未改变。\n") + failure, said);
    EXPECT_EQ(m_messages, QStringList{said});
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), settings);
    file.close();
    EXPECT_EQ(ReadIniString("cfg.ini", "SERVER", "NAME"), QStringLiteral("加扰的连接串"));

    // A write that succeeds ends the failure; the next one is said again.
    disk.Free();
    // Free gives back the space Fill took, so this write succeeds and ends the failure.
    EXPECT_TRUE(WriteIniString("cfg.ini", "SERVER", "USER", "admin"));
    ASSERT_TRUE(disk.Fill());
    EXPECT_FALSE(WriteIniString("cfg.ini", "SERVER", "USER", longValue));
    EXPECT_EQ(m_messages, (QStringList{said, said}));
    EXPECT_EQ(ReadIniString("cfg.ini", "SERVER", "USER"), QString("admin"));
}

// A folder whose sync the disk refuses once cfg.ini is renamed into it: the
// setting is in place, but the user is told it may not outlast a cut power.
TEST_F(IniFile, AFolderSyncTheDiskRefusesIsTold)
{
    // Only the folder sync fails, with EIO; the rename before it goes through, which is why the
    // read below finds admin.
    FailingDisk failing(FailingDisk::Step::SyncFolder, EIO);
    EXPECT_FALSE(WriteIniString("cfg.ini", "SERVER", "USER", "admin", nullptr, failing));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_messages, QStringList{"文件(" + m_folder.file("cfg.ini")
                                      + ")已写入，但所在文件夹未能同步到磁盘：磁盘读写错误（错误号 5）。断电后可能仍是原来的文件。"});
    EXPECT_EQ(ReadIniString("cfg.ini", "SERVER", "USER"), QString("admin"));
}

TEST_F(IniFile, ReadingAMissingFileGivesEmptyAndCreatesNothing)
{
    EXPECT_TRUE(ReadIniString("cfg.ini", "SERVER", "NAME").isEmpty());
    EXPECT_FALSE(QFile::exists(m_folder.file("cfg.ini")));
}

TEST_F(IniFile, FirstWriteCreatesAUtf16FileAndChineseReadsBack)
{
    // The value holds a blank, = and ;, and reads back whole, so only the first = on a line splits
    // key from value.
    const QString value = QStringLiteral("服务器 名称=甲;乙");
    EXPECT_TRUE(WriteIniString("cfg.ini", "SERVER", "NAME", value));
    EXPECT_EQ(Utf16File(QStringLiteral("[SERVER]\r\nNAME=") + value + "\r\n"),
              m_folder.readBytes("cfg.ini"));
    EXPECT_EQ(value, ReadIniString("cfg.ini", "server", "name"));
    EXPECT_TRUE(ReadIniString("cfg.ini", "SERVER", "USER").isEmpty());
    EXPECT_TRUE(ReadIniString("cfg.ini", "OTHER", "NAME").isEmpty());
}

TEST_F(IniFile, LongValuesReadBackAsTheirFirst511Characters)
{
    // 600 characters; a read gives the first 511, the file holds all 600.
    const QString value = QString(600, QChar(u'字'));
    WriteIniString("cfg.ini", "TABLECOLS", "T1_2_3_4", value);
    EXPECT_EQ(value.left(511), ReadIniString("cfg.ini", "TABLECOLS", "T1_2_3_4"));
    // The file keeps the whole value.
    EXPECT_EQ(Utf16File("[TABLECOLS]\r\nT1_2_3_4=" + value + "\r\n"), m_folder.readBytes("cfg.ini"));
}

TEST_F(IniFile, FileWithoutByteOrderMarkStaysCodePage936)
{
    // A GB18030 four-byte character (U+20000) lies outside code page 936; its
    // line is not written, so its bytes stay as they were.
    const QByteArray untouched = QByteArray("; ") + QByteArray("\x95\x32\x82\x36", 4);
    // Without FF FE the file is code page 936, and the new key is written in code page 936 after
    // USER at the end of [SERVER].
    m_folder.writeBytes("cfg.ini", untouched + "\r\n[SERVER]\r\nUSER=" + ToCp936(QStringLiteral("张三")) +
                                       "\r\n");
    EXPECT_EQ(QStringLiteral("张三"), ReadIniString("cfg.ini", "SERVER", "USER"));
    WriteIniString("cfg.ini", "SERVER", "NAME", QStringLiteral("数据库"));
    const QByteArray bytes = m_folder.readBytes("cfg.ini");
    EXPECT_EQ(untouched + "\r\n[SERVER]\r\nUSER=" + ToCp936(QStringLiteral("张三")) + "\r\nNAME=" +
                  ToCp936(QStringLiteral("数据库")) + "\r\n",
              bytes);
    EXPECT_EQ(QStringLiteral("数据库"), ReadIniString("cfg.ini", "SERVER", "NAME"));
}

TEST_F(IniFile, WritingKeepsOtherLinesAndPlacesNewEntries)
{
    // Mixed-case names, blanks around key and value, and a blank line before the next section.
    m_folder.writeBytes("cfg.ini", Utf16File("; settings\r\n"
                                             "[Server]\r\n"
                                             "Name = old \r\n"
                                             "DType=1\r\n"
                                             "\r\n"
                                             "[TABLECOLS]\r\n"
                                             "T1=80\r\n"));
    WriteIniString("cfg.ini", "SERVER", "NAME", "new");    // in place, key spelling kept
    WriteIniString("cfg.ini", "server", "USER", "admin");  // end of its section
    WriteIniString("cfg.ini", "B7_3", "PNAME", "打印机");   // new section at the end
    // The replaced line keeps its key and the blanks before =, but the old value's blanks go; USER
    // goes after the section's last key, ahead of the blank line.
    EXPECT_EQ(Utf16File(QStringLiteral("; settings\r\n"
                                       "[Server]\r\n"
                                       "Name =new\r\n"
                                       "DType=1\r\n"
                                       "USER=admin\r\n"
                                       "\r\n"
                                       "[TABLECOLS]\r\n"
                                       "T1=80\r\n"
                                       "[B7_3]\r\n"
                                       "PNAME=打印机\r\n")),
              m_folder.readBytes("cfg.ini"));
    EXPECT_EQ(QString("new"), ReadIniString("cfg.ini", "Server", "Name"));
    EXPECT_EQ(QString("1"), ReadIniString("cfg.ini", "SERVER", "DTYPE"));
    EXPECT_EQ(QString("80"), ReadIniString("cfg.ini", "tablecols", "t1"));
}

TEST_F(IniFile, DuplicateKeysAndSectionsUseTheFirstEntry)
{
    // [a] is the same section as [A]: its K=3 is never reached, but L=4, found only there, is.
    const QByteArray bytes = Utf16File("[A]\r\nK=1\r\nK=2\r\n[B]\r\n[a]\r\nK=3\r\nL=4\r\n");
    EXPECT_EQ(QString("1"), ReadIniValue(bytes, "A", "K"));
    EXPECT_EQ(QString("4"), ReadIniValue(bytes, "A", "L"));
    const IniIndex index(bytes.toStdString());
    EXPECT_EQ(QString("1"), index.Value(u"a", u"k"));
    EXPECT_EQ(QString("4"), index.Value(u"A", u"L"));
    const QByteArray written = WriteIniValue(bytes, "A", "K", "9");
    EXPECT_EQ(Utf16File("[A]\r\nK=9\r\nK=2\r\n[B]\r\n[a]\r\nK=3\r\nL=4\r\n"), written);
    // A new key goes at the end of the first [A], not of [a].
    EXPECT_EQ(Utf16File("[A]\r\nK=1\r\nK=2\r\nM=5\r\n[B]\r\n[a]\r\nK=3\r\nL=4\r\n"),
              WriteIniValue(bytes, "A", "M", "5"));
}

// An unclosed [ starts no section, so the keys under it are lost; a key before any section belongs
// to none; a NUL ends the value on its line; a line without = or with bad code page bytes is
// passed over.
TEST(IniFileBroken, BrokenFilesReadAsFarAsTheyMakeSense)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        QString section;
        QString key;
        QString value;
    } cases[] = {
        {"empty file", QByteArray(), "S", "K", ""},
        {"mark only", QByteArray("\xFF\xFE", 2), "S", "K", ""},
        {"odd byte count", Utf16File("[S]\r\nK=v") + 'x', "S", "K", "v"},
        {"line without =", Utf16File("[S]\r\nnoise\r\nK=v\r\n"), "S", "K", "v"},
        {"key without value", Utf16File("[S]\r\nK\r\n"), "S", "K", ""},
        {"missing ]", Utf16File("[S\r\nK=v\r\n[T]\r\nK=w\r\n"), "T", "K", "w"},
        {"missing ] is no section", Utf16File("[S\r\nK=v\r\n"), "S", "K", ""},
        {"key before any section", Utf16File("K=v\r\n[S]\r\n"), "S", "K", ""},
        {"NUL ends the value", Utf16File(QString("[S]\r\nK=ab") + QChar(u'\0') + "cd\r\n"), "S", "K", "ab"},
        {"NUL in another line", Utf16File(QString("[S]\r\nX") + QChar(u'\0') + "=1\r\nK=v\r\n"), "S", "K", "v"},
        {"LF line breaks", Utf16File("[S]\nK=v\n"), "S", "K", "v"},
        {"comment is no key", Utf16File("[S]\r\n;K=x\r\nK=v\r\n"), "S", "K", "v"},
        {"blanks around names", Utf16File("  [ S ]  \r\n  K  =  v w  \r\n"), "S", "K", "v w"},
        {"code page 936 bytes", QByteArray("[S]\r\nK=\xD6\xD0\xCE\xC4\r\n"), "S", "K", QStringLiteral("中文")},
        {"bad code page bytes", QByteArray("[S]\r\nJ=\xFF\xFF\x80\r\nK=v\r\n"), "S", "K", "v"},
    };
    // A single read and the index a file's reads share find the same.
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, ReadIniValue(c.bytes, c.section, c.key)) << c.name;
        EXPECT_EQ(c.value, IniIndex(c.bytes.toStdString()).Value(c.section, c.key)) << c.name;
    }
}

TEST(IniFileBroken, WritingABrokenFileKeepsItsKeys)
{
    // A [S without ], a line without =, a NUL in B's value and an odd trailing byte.
    const QByteArray broken =
        Utf16File(QString("[S\r\nA=1\r\nnoise\r\n[T]\r\nB=") + QChar(u'\0') + "2\r\n") + 'x';
    // Only C=3 is added after B's line; the odd byte at the end is dropped, and every other byte
    // is written back as it was.
    const QByteArray written = WriteIniValue(broken, "T", "C", "3");
    EXPECT_EQ(Utf16File(QString("[S\r\nA=1\r\nnoise\r\n[T]\r\nB=") + QChar(u'\0') + "2\r\nC=3\r\n"),
              written);
    EXPECT_EQ(QString("3"), ReadIniValue(written, "T", "C"));
}

TEST(IniFileLineEnds, EveryWrittenLineEndsWithCrLfAndTheRestIsKept)
{
    // A file another editor wrote: lines ended by LF alone, a last line
    // without a line break (or with a CR alone), the key or its section on
    // that last line; in both encodings.
    const struct
    {
        const char* name;
        QString before;
        QString key;
        QString after;
    } cases[] = {
        {"LF lines, key replaced", "[S]\nA=1\nK=old\nB=2\n", "K", "[S]\r\nA=1\r\nK=new\r\nB=2\r\n"},
        {"LF lines, key added", "[S]\nA=1\n\n[T]\nB=2\n", "K", "[S]\r\nA=1\r\nK=new\r\n\r\n[T]\r\nB=2\r\n"},
        {"mixed ends kept", "[S]\r\nA=1\nK=old\r\n\nB=2\r\n", "K", "[S]\r\nA=1\r\nK=new\r\n\r\nB=2\r\n"},
        {"LF before the file's first line", "\n[S]\r\nK=old\r\n", "K", "\r\n[S]\r\nK=new\r\n"},
        {"key on the last line", "[S]\r\nA=1\r\nK=old", "K", "[S]\r\nA=1\r\nK=new\r\n"},
        {"section's last line last", "[S]\r\nA=1", "K", "[S]\r\nA=1\r\nK=new\r\n"},
        {"last line ends with CR", "[S]\r\nA=1\r", "K", "[S]\r\nA=1\r\nK=new\r\n"},
        {"no section, no last break", "[T]\nB=2", "K", "[T]\r\nB=2\r\n[S]\r\nK=new\r\n"},
        {"CR CR LF stays", "[S]\r\r\nK=old\r\n", "K", "[S]\r\r\nK=new\r\n"},
        {"a line past the key", "[S]\r\nK=old\r\n[T]\nB=2", "K", "[S]\r\nK=new\r\n[T]\r\nB=2\r\n"},
    };
    // Each lone LF becomes CR LF, a last line gets CR LF, and CR CR LF stays; this must hold in
    // UTF-16 and in code page 936 alike.
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16File(c.after), WriteIniValue(Utf16File(c.before), "S", c.key, "new")) << c.name;
        EXPECT_EQ(ToCp936(c.after), WriteIniValue(ToCp936(c.before), "S", c.key, "new")) << c.name;
    }
}

TEST(IniFileNames, NamesMatchWithoutRegardToCaseAlsoBeyondAscii)
{
    // The key's line among lines of other keys that begin alike; a name with
    // a character beyond ASCII matches as Qt folds it (the Kelvin sign as k).
    const struct
    {
        const char* name;
        QString line; // in [S], between keys that begin alike
        QString key;
    } cases[] = {
        {"other case", "t1_2_3=v", "T1_2_3"},
        {"blanks around", "  T1_2_3 \t=v", "t1_2_3"},
        {"Kelvin sign in the file", u"T\u212A_3=v"_qs, "tk_3"},
        {"Kelvin sign in the key", "tk_3=v", u"T\u212A_3"_qs},
        {"Kelvin sign first", u"\u212A1=v"_qs, "k1"},
        {"Greek", u"ΣΤΗΛΗ=v"_qs, u"στηλη"_qs},
        {"Chinese", u"列宽=v"_qs, u"列宽"_qs},
        {"Chinese, then digits", u"列宽_21=v"_qs, u"列宽_21"_qs},
        {"Chinese, then the Kelvin sign", u"列宽\u212A=v"_qs, u"列宽k"_qs},
    };
    for (const auto& c : cases) {
        // T1_2 and 列宽_2 before, T1_22 and 列宽_22 after, begin like the key under test, so a match
        // on a prefix would give a or b.
        const QByteArray bytes =
            Utf16File(u"[S]\r\nT1_2=a\r\n列宽_2=a\r\n"_qs + c.line + u"\r\nT1_22=b\r\n列宽_22=b\r\n"_qs);
        EXPECT_EQ(QString("v"), ReadIniValue(bytes, "S", c.key)) << c.name;
        EXPECT_EQ(QString("v"), IniIndex(bytes.toStdString()).Value(u"S", c.key)) << c.name;
        // The write must find the same line as the read, so one value of the same length is
        // replaced and the size stays.
        const QByteArray written = WriteIniValue(bytes, "S", c.key, "w");
        EXPECT_EQ(QString("w"), ReadIniValue(written, "S", c.key)) << c.name;
        EXPECT_EQ(bytes.size(), written.size()) << c.name << ": the line replaced, none added";
    }
}
