// Other programs started in the same program folder while this one writes:
// the first thing each start does is to remove what cut-off writes left
// there (RemoveCutOffWrites), and one that finds no new menu data removes
// the update folder. Started again and again while a write waits
// beside its target (a group of the menu merge's downloads, a cfg.ini write,
// an export's workbook, the program download), they take nothing of it,
// and the write goes in place whole.
#include "MenuDataFiles.h"
#include "MenuDataMerge.h"
#include "ShellFixture.h"
#include "UpdateCheck.h"
#include "UpdateServiceServer.h"
#include "UpdateTestSupport.h"
#include "UpdateTexts.h"
#include "FailingDisk.h"
#include "TestProcess.h"
#include "WorkerDatabase.h"
#include "files/IniFile.h"
#include "files/ModuleFolder.h"
#include "text/Cp936.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Starts of another program each time a write waits.
constexpr int kStarts = 12;

// Names of the files writers leave beside their targets while they work.
QStringList WaitingFiles(const QString& folder)
{
    return QDir(folder).entryList({"*.new-*"}, QDir::Files | QDir::Hidden);
}

class SecondProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_shell.Problem().isEmpty()) << m_shell.Problem().toStdString();
        for (const char* sub : {"temp", "xltx", "update"})
            QDir().mkpath(m_shell.m_folder.file(sub));
    }

    // Starts the other program kStarts times, one after the other, in the
    // program folder; each removes what it takes for leftovers of cut-off
    // writes, and the update folder. The files waiting while they ran are
    // noted.
    void StartOtherPrograms(const QString& programFolder)
    {
        for (int start = 0; start < kStarts; ++start) {
            TestProcess other({SWEEP_PROGRAM_PATH, QFile::encodeName(programFolder).toStdString()});
            EXPECT_EQ(other.Wait(), 0);
        }
        for (const char* sub : {"", "temp", "xltx", "update"})
            m_waited += WaitingFiles(programFolder + sub).size();
    }

    // Every rename of the disk first waits for the other programs' starts:
    // the working files wait beside their targets meanwhile.
    void RenameAfterOtherStarts(FailingDisk& disk, const QString& programFolder)
    {
        disk.BeforeFailing([this, programFolder] { StartOtherPrograms(programFolder); });
    }

    ShellFixture m_shell{2};
    qsizetype m_waited = 0;
};

// The menu merge's downloads wait in their groups, closed, for the others to
// come; the merge then puts them in place and stores the new menu.
TEST_F(SecondProgram, StartsDuringAMergeTakeNothingOfIt)
{
    const QString folder = m_shell.m_folder.path();
    UpdateInstallation installation;
    installation.programFolder = folder;
    installation.connectText = m_shell.ConnectText();
    installation.dbType = "2";
    installation.appId = m_shell.Value("SELECT app_0 FROM c_app WHERE uid_0=1");
    installation.menuVersion = m_shell.Value("SELECT ver_1 FROM c_app WHERE uid_0=1");

    // The installed menu as the service gives it, with three entries renamed:
    // their forms are downloaded.
    CDbConnection db;
    ASSERT_TRUE(ConnectGivenText(db, m_shell.ConnectText()));
    QStringList values;
    ASSERT_TRUE(db.QueryToList(UpdateTexts::SelectMenuDump,
                               {"uid_0", "level_0", "leaf_0", "order_0", "pUid_0", "name_0", "update_user_uid_0",
                                "update_time_0"},
                               values));
    db.Close();
    QStringList lines = MenuDataFiles::Dump(values).split("\r\n");
    ASSERT_GE(lines.size(), 3);
    QStringList renamed;
    for (int i = 0; i < 3; ++i) {
        QStringList fields = lines[i].split(u',');
        fields[5] += "（新）";
        lines[i] = fields.join(u',');
        renamed << fields[0];
    }
    UpdateServiceServer service;
    const auto serve = [&](const QString& name, const QByteArray& body) {
        service.Serve("/service/dl.aspx?type=2&app_id=" + installation.appId + "&id=" + name, body);
    };
    serve("dh_menu.txt", ToCp936(lines.join(u'\n') + u'\n'));
    serve("menu_button.txt", "");
    serve("up_sql.txt", "");
    serve("clear_sql.txt", "");
    for (const QString& uid : renamed)
        serve(uid + "_form.dll", "form " + uid.toUtf8());

    RecordingSeams seams(folder);
    FailingDisk disk(FailingDisk::Step::Rename, 0, 1000);
    RenameAfterOtherStarts(disk, folder);
    seams.files = &disk;
    EXPECT_EQ(CMenuDataMerge(installation, service.Host(), seams).Run("2.0.0.0"), CMenuDataMerge::Outcome::Merged)
        << ReadBytes(folder + "log_tembra.log").toStdString();
    EXPECT_EQ(m_shell.Value("SELECT ver_1 FROM c_app WHERE uid_0=1"), "2.0.0.0");
    EXPECT_EQ(m_shell.Value("SELECT name_0 FROM c_menu_dh WHERE uid_0=" + renamed.first()),
              lines.first().split(u',')[5]);
    // The four texts, the dump and the three forms each waited.
    EXPECT_EQ(disk.Failures(), 8);
    EXPECT_GT(m_waited, 0);
}

// A cfg.ini write of another program waits beside cfg.ini.
TEST_F(SecondProgram, StartsDuringACfgIniWriteTakeNothingOfIt)
{
    const QString folder = m_shell.m_folder.path();
    TestProcess writer({INI_TEST_WRITER_PATH, "pause", QFile::encodeName(folder).toStdString(), "USER", "zhang"});
    ASSERT_TRUE(writer.WaitForLine("ready"));
    StartOtherPrograms(folder);
    writer.SendLine("go on");
    EXPECT_EQ(writer.Wait(), 0);
    SetModuleFolderOverride(folder);
    EXPECT_EQ(ReadIniString("cfg.ini", "SERVER", "USER"), "zhang");
    EXPECT_FALSE(ReadIniString("cfg.ini", "SERVER", "NAME").isEmpty());
    EXPECT_EQ(m_waited, 1);
}

// An export's workbook and template wait beside their names in another
// program that writes them.
TEST_F(SecondProgram, StartsDuringAnExportTakeNothingOfIt)
{
    const QString folder = m_shell.m_folder.path();
    std::vector<std::unique_ptr<TestProcess>> writers;
    for (const char* target : {"xltx/报表模板.xltx", "temp/报表模板_1.xlsx"}) {
        writers.push_back(std::make_unique<TestProcess>(std::vector<std::string>{
            TestWriterPath(), "hold", QFile::encodeName(folder + target).toStdString(), "65536"}));
        ASSERT_TRUE(writers.back()->WaitForLine("ready")) << target;
    }
    StartOtherPrograms(folder);
    for (const auto& writer : writers) {
        writer->SendLine("go on");
        EXPECT_EQ(writer->Wait(), 0);
    }
    EXPECT_EQ(QFileInfo(folder + "xltx/报表模板.xltx").size(), 65536);
    EXPECT_EQ(QFileInfo(folder + "temp/报表模板_1.xlsx").size(), 65536);
    EXPECT_EQ(m_waited, 2);
}

// The program download: the new `up` and the new program wait beside their
// names; `up` is started with both in place.
TEST_F(SecondProgram, StartsDuringTheProgramDownloadTakeNothingOfIt)
{
    ProgramFolder program;
    RecordingSeams seams(program.installation.programFolder);
    UpdateServiceServer service;
    const QByteArray newProgram = ProgramBytes("new program");
    const QByteArray newUpdater = ProgramBytes("new up");
    CUpdateCheck check(program.installation, seams);
    const QString url = check.VersionRequestUrl(service.Host());
    service.Serve(url.mid(url.indexOf("/service/v.aspx")), "3.7.7.2");
    service.Serve("/service/dl.aspx?id=up.exe", newUpdater);
    service.Serve("/service/dl.aspx?id=tembra.exe", newProgram);

    FailingDisk disk(FailingDisk::Step::Rename, 0, 1000);
    RenameAfterOtherStarts(disk, program.installation.programFolder);
    seams.files = &disk;
    EXPECT_TRUE(check.Run(service.Host()).updaterStarted);
    EXPECT_EQ(disk.Failures(), 2);
    EXPECT_EQ(ReadBytes(program.installation.programFolder + "up"), newUpdater);
    EXPECT_EQ(ReadBytes(program.installation.UpdateFolder() + "tembra"), newProgram);
    EXPECT_EQ(seams.started.size(), 1);
    EXPECT_EQ(m_waited, 2);
}

} // namespace
