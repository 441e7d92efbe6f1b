// The program folder on a disk that is full: logging in, 导出Excel, 文档附件's
// 打开附件 and, on SQLite, a save in 客户资料; and on a disk that is read-only.
// These sessions run a program of their own, in a folder that is a small file
// system of its own.
#include "E2eRun.h"
#include "E2eTexts.h"
#include "db/DbTexts.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace {

const QString kNoRoom = QStringLiteral("磁盘空间不足（错误号 28）");

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class FullDiskSessions : public OwnProgramSession
{
protected:
    void Step(const QString& entry, const QString& step) { E2eRun::Get().SetStep(entry, step); }

    // The files a write may have left beside the ones it meant, anywhere in
    // the program folder.
    QStringList Leftovers() const
    {
        QStringList found;
        QDirIterator files(m_program->Folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.contains(QStringLiteral(".new-")))
                found << path;
        }
        return found;
    }
};

// Nothing is lost and nothing is claimed saved: cfg.ini keeps every setting
// and the user is told it could not be written; the export and the
// attachment say why they were not written and leave the files there were as
// they were; a save says the database's reason, and the program's log holds
// no rollback that found nothing to roll back. With room again the program
// starts and logs in as before.
TEST_F(FullDiskSessions, NothingIsLostOrClaimedSaved)
{
    const int kind = E2eRun::Get().Kind();
    const qint64 program = QFileInfo(QStringLiteral(TEMBRA_E2E_PROGRAM)).size();
    m_program = std::make_unique<ProgramSession>(E2eRun::Get().Desktop(), kind, PgServer::FromEnvironment(),
                                                 program + 16 * 1024 * 1024);
    if (SmallDisk* disk = m_program->Disk(); disk && !disk->Problem().isEmpty())
        GTEST_SKIP() << qPrintable(disk->Problem());
    Step(QStringLiteral("登录"), QStringLiteral("start the program"));
    ASSERT_TRUE(m_program->Start()) << qPrintable(m_program->Problem());
    const QString folder = m_program->Folder();
    const QString cfg = folder + QStringLiteral("cfg.ini");
    const QString attachment = folder + QStringLiteral("temp/操作说明.txt");
    const QString exportTemplate = folder + QStringLiteral("xltx/销售报表.xltx");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("temp")) && QDir().mkpath(folder + QStringLiteral("xltx")));
    ASSERT_TRUE(WriteBytes(attachment, "an older copy") && WriteBytes(exportTemplate, "an older template"));
    const QByteArray settings = Bytes(cfg);
    ASSERT_TRUE(m_program->Disk()->Fill());

    Step(QStringLiteral("登录"), QStringLiteral("log in: the last login id cannot be written"));
    EXPECT_FALSE(m_program->LogIn(E2eText::Administrator, E2eText::DemoPassword));
    std::optional<QString> text = m_program->TakeMessageText();
    ASSERT_TRUE(text) << "no message came";
    EXPECT_TRUE(text->startsWith(QStringLiteral("设置未能保存，文件中原有的设置未改变。\n无法写入文件(") + cfg + u')'))
        << qPrintable(*text);
    EXPECT_TRUE(text->endsWith(kNoRoom)) << qPrintable(*text);
    ASSERT_TRUE(m_program->WaitForMainWindow());
    EXPECT_EQ(Bytes(cfg), settings);

    Step(QStringLiteral("导出Excel"), QStringLiteral("导出到Excel: the template cannot be written"));
    std::optional<FormWindow> form = m_program->OpenEntry(QStringLiteral("导出Excel"));
    ASSERT_TRUE(form) << qPrintable(m_program->Problem());
    form->Click(9);
    text = m_program->TakeMessageText();
    ASSERT_TRUE(text) << "the export was taken for done";
    EXPECT_EQ(*text, QStringLiteral("导出模板未能写入，未导出任何内容：\n无法写入文件(") + exportTemplate + u')'
                         + u'：' + kNoRoom);
    EXPECT_EQ(Bytes(exportTemplate), QByteArray("an older template"));
    EXPECT_EQ(QDir(folder + QStringLiteral("temp")).entryList(QDir::Files), QStringList{QStringLiteral("操作说明.txt")});

    Step(QStringLiteral("文档附件"), QStringLiteral("打开附件: the attachment cannot be written"));
    form = m_program->OpenEntry(QStringLiteral("文档附件"));
    ASSERT_TRUE(form) << qPrintable(m_program->Problem());
    form->ClickCell(7, 0, 0);
    form->Click(21);
    text = m_program->TakeMessageText();
    ASSERT_TRUE(text) << "the attachment was taken for saved";
    EXPECT_EQ(*text, QStringLiteral("附件未能保存：\n无法写入文件(") + attachment + u')' + u'：' + kNoRoom);
    EXPECT_EQ(Bytes(attachment), QByteArray("an older copy"));

    if (kind == 2) {
        Step(QStringLiteral("客户资料"), QStringLiteral("保 存 into the database on the full disk"));
        form = m_program->OpenEntry(QStringLiteral("客户资料"));
        ASSERT_TRUE(form) << qPrintable(m_program->Problem());
        const QString name = QStringLiteral("满盘客户");
        form->Fill(2, name);
        form->Fill(4, QStringLiteral("0571-1234567"));
        form->Click(7);
        text = m_program->TakeMessageText();
        ASSERT_TRUE(text) << "the save was taken for done";
        EXPECT_TRUE(text->startsWith(DbText::kStatement + u'\n')) << qPrintable(*text);
        EXPECT_TRUE(text->contains(QStringLiteral("database or disk is full"))) << qPrintable(*text);
        EXPECT_EQ(m_program->Database().RowsHolding(name), 0);
        // The log file cannot be written either: the entry went to the
        // program's standard error.
        EXPECT_TRUE(m_program->Log().contains(QStringLiteral("database or disk is full"))) << qPrintable(m_program->Log());
        EXPECT_FALSE(m_program->Log().contains(QStringLiteral("rollback"), Qt::CaseInsensitive))
            << qPrintable(m_program->Log());
    }
    EXPECT_TRUE(Leftovers().isEmpty()) << qPrintable(Leftovers().join(u' '));

    Step(QStringLiteral("登录"), QStringLiteral("with room again the program starts and logs in"));
    m_program->DismissMessages();
    m_program->Disk()->Free();
    ASSERT_TRUE(m_program->Restart()) << qPrintable(m_program->Problem());
    EXPECT_TRUE(m_program->LogIn(E2eText::Administrator, E2eText::DemoPassword)) << qPrintable(m_program->Problem());
    EXPECT_TRUE(Leftovers().isEmpty()) << qPrintable(Leftovers().join(u' '));
}

// The program folder there but read-only (its disk mounted so while the
// program runs): 导出Excel and 打开附件 say that the disk is read-only, not
// that a folder is missing, and open nothing. On PostgreSQL only: the SQLite
// database lies in the program folder, and the forms write it as they open.
TEST_F(FullDiskSessions, AReadOnlyDiskIsToldAsSuch)
{
    if (E2eRun::Get().Kind() != 3)
        GTEST_SKIP() << "the SQLite database lies in the program folder";
    const qint64 program = QFileInfo(QStringLiteral(TEMBRA_E2E_PROGRAM)).size();
    m_program = std::make_unique<ProgramSession>(E2eRun::Get().Desktop(), 3, PgServer::FromEnvironment(),
                                                 program + 16 * 1024 * 1024);
    if (SmallDisk* disk = m_program->Disk(); disk && !disk->Problem().isEmpty())
        GTEST_SKIP() << qPrintable(disk->Problem());
    Step(QStringLiteral("登录"), QStringLiteral("start the program and log in"));
    ASSERT_TRUE(m_program->Start()) << qPrintable(m_program->Problem());
    ASSERT_TRUE(m_program->LogIn(E2eText::Administrator, E2eText::DemoPassword)) << qPrintable(m_program->Problem());
    const QString folder = m_program->Folder();
    QDir(folder + QStringLiteral("temp")).removeRecursively();
    QDir(folder + QStringLiteral("xltx")).removeRecursively();
    ASSERT_TRUE(m_program->Disk()->MakeReadOnly());
    const QString readOnly = QStringLiteral("磁盘是只读的（错误号 30）");

    Step(QStringLiteral("导出Excel"), QStringLiteral("导出到Excel: the template's folder cannot be made"));
    std::optional<FormWindow> form = m_program->OpenEntry(QStringLiteral("导出Excel"));
    ASSERT_TRUE(form) << qPrintable(m_program->Problem());
    form->Click(9);
    std::optional<QString> text = m_program->TakeMessageText();
    ASSERT_TRUE(text) << "the export was taken for done";
    EXPECT_EQ(*text, QStringLiteral("导出模板未能写入，未导出任何内容：\n无法写入文件(") + folder
                         + QStringLiteral("xltx/销售报表.xltx)：") + readOnly);

    Step(QStringLiteral("文档附件"), QStringLiteral("打开附件: the attachment's folder cannot be made"));
    form = m_program->OpenEntry(QStringLiteral("文档附件"));
    ASSERT_TRUE(form) << qPrintable(m_program->Problem());
    form->ClickCell(7, 0, 0);
    form->Click(21);
    text = m_program->TakeMessageText();
    ASSERT_TRUE(text) << "the attachment was taken for saved";
    EXPECT_EQ(*text, QStringLiteral("附件未能保存：\n无法写入文件(") + folder + QStringLiteral("temp/操作说明.txt)：") + readOnly);
    EXPECT_FALSE(QDir(folder + QStringLiteral("temp")).exists());
    m_program->DismissMessages();
}

} // namespace
