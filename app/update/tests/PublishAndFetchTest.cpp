/*
 * Tests the update path from end to end against a test database. One ProgramFolder publishes its
 * program and updater into the c_app table, and a second installation fetches them back. SetUp
 * opens the database kind chosen by the parameter, builds the schema, seeds c_app and points both
 * folders at it with different running versions. Publish and Fetch build a new publisher or
 * updater on each call, so the only state carried between calls is in the database, the folders'
 * files and the RecordingSeams. The checks read the questions, messages and program starts that
 * the seams recorded.
 */
#include "DatabaseUpdate.h"
#include "db/tests/DbTestDatabase.h"
#include "UpdateTestSupport.h"
#include "UpdateTexts.h"
#include "UpdateRecord.h"
#include "VersionPublisher.h"
#include "db/DbConnection.h"
#include "db/DbSchema.h"
#include "state/AppState.h"
#include "FailingDisk.h"
#include "text/TextScramble.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Publishing from one program folder and fetching into another through a
// database of each kind.
class PublishAndFetch : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // GetParam is 2 or 3, the two kinds named at the bottom of the file. An empty ConnectText
        // means no database of that kind could be provided, and Problem gives the reason.
        database = std::make_unique<DbTestDatabase>(GetParam());
        ASSERT_FALSE(database->ConnectText().isEmpty()) << database->Problem().toStdString();
        db.SetConnectString(database->ConnectText());
        ASSERT_TRUE(db.Connect()) << db.m_strErrorInfo.toStdString();
        ASSERT_TRUE(db.ExecuteScript(DbSchemaScript(GetParam())));
        ASSERT_TRUE(db.Execute("INSERT INTO c_app(uid_0,ver_0) VALUES(1,'3.7.7.1')"));
        ASSERT_TRUE(db.Execute("INSERT INTO c_app(uid_0) VALUES(2)"));
        publisherFolder.installation.runningVersion = "3.7.7.10";
        for (ProgramFolder* folder : {&publisherFolder, &fetcherFolder})
            folder->installation.connectText = database->ConnectText();
        fetcherFolder.installation.runningVersion = "3.7.7.2";
    }
    void TearDown() override { db.Close(); }

    bool Publish()
    {
        const UpdateInstallation& from = publisherFolder.installation;
        // The date text is passed as given, and the first test expects it back unchanged in
        // date_exe_0.
        return CVersionPublisher(from.programFolder, from.programPath, from.runningVersion, "2026-12-10 9:5",
                                 from.connectText, publisherSeams)
            .PublishNewVersion();
    }
    bool Fetch() { return CDatabaseUpdate(fetcherFolder.installation, fetcherSeams).UpdateFromDatabase(); }

    QString Value(const QString& sql)
    {
        QString value = "<none>";
        db.QueryValue(sql, value);
        return value;
    }
    // Paths here are joined by plain concatenation, so temp.path() has to end with a separator.
    QString Fetched() const { return fetcherFolder.temp.path() + "update/tembra"; }

    std::unique_ptr<DbTestDatabase> database;
    CDbConnection db;
    ProgramFolder publisherFolder, fetcherFolder;
    RecordingSeams publisherSeams, fetcherSeams;
};

TEST_P(PublishAndFetch, PublishedProgramAndUpdaterReachAnotherInstallation)
{
    ASSERT_TRUE(Publish());
    EXPECT_EQ(publisherSeams.questions, QStringList({UpdateTexts::MsgPublishCaption + "|" + UpdateTexts::MsgPublishQuestion}));
    EXPECT_EQ(publisherSeams.messages, QStringList({UpdateTexts::MsgPublished}));
    EXPECT_EQ(Value("SELECT ver_0 FROM c_app WHERE uid_0=1"), "3.7.7.10");
    EXPECT_EQ(Value("SELECT date_exe_0 FROM c_app WHERE uid_0=1"), "2026-12-10 9:5");
    // The upload time is not known in advance, so the test only checks that it was set.
    EXPECT_NE(Value("SELECT date_up_0 FROM c_app WHERE uid_0=1"), "");

    EXPECT_TRUE(Fetch());
    // The fetched program must match the publisher's running program byte for byte, and the
    // updater must land as up in the fetcher's folder.
    EXPECT_EQ(ReadBytes(Fetched()), publisherFolder.runningBytes);
    EXPECT_TRUE(QFileInfo(Fetched()).isExecutable());
    EXPECT_EQ(ReadBytes(fetcherFolder.temp.path() + "up"), publisherFolder.updaterBytes);
    ASSERT_EQ(fetcherSeams.started.size(), 1);
    // One start is recorded, carrying the fetcher's folder and the text d.
    EXPECT_EQ(fetcherSeams.started[0], qMakePair(fetcherFolder.temp.path(), QString("d")));

    // Once it runs the published version, nothing is fetched again.
    fetcherFolder.installation.runningVersion = "3.7.7.10";
    // Removing the update folder means any file found there afterwards could only come from a
    // second fetch.
    QDir(fetcherFolder.temp.path() + "update").removeRecursively();
    EXPECT_FALSE(Fetch());
    EXPECT_FALSE(QFileInfo::exists(Fetched()));
    EXPECT_EQ(fetcherSeams.started.size(), 1);
}

// `up` marks a handed-over program that did not start, and put the old one
// back: the same version with the same file is not fetched again, so the
// restored program is not replaced and restarted at every start. The same
// version with another file, and a later version, are fetched as usual.
TEST_P(PublishAndFetch, AVersionThatDidNotStartIsNotFetchedAgain)
{
    // Gives the publisher a program file with its own content, and keeps those bytes so the
    // fetched file can be compared with them.
    const auto publishAs = [&](const QByteArray& mark) {
        publisherFolder.runningBytes = ProgramBytes(mark);
        WriteBytes(publisherFolder.installation.programPath, publisherFolder.runningBytes);
    };
    publishAs("broken");
    ASSERT_TRUE(Publish());
    ASSERT_TRUE(Fetch());
    // The Broken verdict is written into the fetcher's folder, the one the updater was started in.
    updater::NoteTrialVerdict(fetcherFolder.temp.path().toStdString(), updater::TrialVerdict::Broken);
    QDir(fetcherFolder.temp.path() + "update").removeRecursively();

    // Refusing the broken version counts as no update: Fetch returns false, starts nothing and
    // shows no message.
    EXPECT_FALSE(Fetch());
    EXPECT_FALSE(QFileInfo::exists(Fetched()));
    EXPECT_EQ(fetcherSeams.started.size(), 1);
    EXPECT_TRUE(fetcherSeams.messages.isEmpty());

    const struct
    {
        const char* name;
        QString version;
        QByteArray mark;
    } republished[] = {
        {"the same version with another file", "3.7.7.10", "mended"},
        {"a later version", "3.7.7.11", "later"},
    };
    for (const auto& r : republished) {
        SCOPED_TRACE(r.name);
        // The verdict is noted again before each round, so each republished file meets a fetcher
        // that has marked a version broken.
        updater::NoteTrialVerdict(fetcherFolder.temp.path().toStdString(), updater::TrialVerdict::Broken);
        publishAs(r.mark);
        ASSERT_TRUE(db.Execute("UPDATE c_app SET ver_0='3.7.7.1' WHERE uid_0=1"));
        publisherFolder.installation.runningVersion = r.version;
        ASSERT_TRUE(Publish());
        const qsizetype before = fetcherSeams.started.size();

        EXPECT_TRUE(Fetch());
        EXPECT_EQ(fetcherSeams.started.size(), before + 1);
        EXPECT_EQ(ReadBytes(Fetched()), publisherFolder.runningBytes);
    }
}

TEST_P(PublishAndFetch, NothingIsPublishedWhenItWouldNotServe)
{
    publisherSeams.answer = false;
    // When the question is declined, Publish returns false.
    EXPECT_FALSE(Publish()); // declined

    publisherSeams.answer = true;
    QFile::remove(publisherFolder.temp.path() + "up");
    // With the updater gone from the publisher's folder, nothing is published.
    EXPECT_FALSE(Publish());
    EXPECT_EQ(publisherSeams.messages, QStringList({UpdateTexts::MsgUpdaterMissing}));
    EXPECT_EQ(publisherSeams.questions.size(), 1); // asked once, before up went missing

    publisherFolder.installation.runningVersion = "3.7.7.1";
    // A running version equal to the stored one still returns true, with a message instead of an
    // upload.
    EXPECT_TRUE(Publish());
    EXPECT_EQ(publisherSeams.messages.last(), UpdateTexts::MsgNoNewVersion);

    EXPECT_EQ(Value("SELECT ver_0 FROM c_app WHERE uid_0=1"), "3.7.7.1");
    // None of the three attempts wrote a program into either row.
    EXPECT_EQ(Value("SELECT count(*) FROM c_app WHERE exe_0 IS NOT NULL"), "0");
}

TEST_P(PublishAndFetch, FetchInstallsNothingFromAnUnusablePublication)
{
    // A newer version without a program, then a program that is no program.
    ASSERT_TRUE(db.Execute("UPDATE c_app SET ver_0='3.7.7.10' WHERE uid_0=1"));
    EXPECT_FALSE(Fetch());
    // The stored blob is six bytes that do not form a usable program.
    ASSERT_TRUE(db.WriteBlobs("SELECT uid_0,exe_0 FROM c_app WHERE uid_0=1", {"exe_0"}, {QByteArray("MZ....")}, {6}));
    EXPECT_FALSE(Fetch());
    EXPECT_FALSE(QFileInfo::exists(Fetched()));
    // The fetcher's own up keeps its bytes, so a rejected publication leaves the installation as
    // it was.
    EXPECT_EQ(ReadBytes(fetcherFolder.temp.path() + "up"), fetcherFolder.updaterBytes);
    EXPECT_TRUE(fetcherSeams.started.isEmpty());
}

TEST_P(PublishAndFetch, FailedWriteStartsNoUpdater)
{
    ASSERT_TRUE(Publish());
    // A file where the update folder belongs: the program cannot be written.
    WriteBytes(fetcherFolder.temp.path() + "update", "in the way");

    EXPECT_FALSE(Fetch());
    EXPECT_EQ(ReadBytes(fetcherFolder.temp.path() + "update"), "in the way");
    EXPECT_TRUE(fetcherSeams.started.isEmpty());
    // The message names the file that could not be written and the error number.
    EXPECT_EQ(fetcherSeams.messages, QStringList{"无法写入文件(" + Fetched() + ")：找不到文件夹（错误号 20）"});

    // A disk that takes no more: the `up` there stays as it was.
    QFile::remove(fetcherFolder.temp.path() + "update");
    fetcherSeams.messages.clear();
    FailingDisk full(FailingDisk::Step::Write, ENOSPC);
    // The failing disk replaces the file operations of the fetcher's seams, so the write fails
    // with ENOSPC.
    fetcherSeams.files = &full;
    EXPECT_FALSE(Fetch());
    EXPECT_EQ(fetcherSeams.messages,
              QStringList{"无法写入文件(" + fetcherFolder.temp.path() + "up)：磁盘空间不足（错误号 28）"});
    EXPECT_EQ(ReadBytes(fetcherFolder.temp.path() + "up"), fetcherFolder.updaterBytes);
    EXPECT_FALSE(QFileInfo::exists(Fetched()));
    EXPECT_TRUE(fetcherSeams.started.isEmpty());
}

TEST_P(PublishAndFetch, DatabaseThatDoesNotOpenEndsTheRun)
{
    // The path names a database file that does not exist.
    fetcherFolder.installation.connectText = DbTestDatabase::AccessText(fetcherFolder.temp.path() + "no/such.mdb");
    // A database that cannot be opened ends the run with true, so Fetch's result does not say
    // whether anything was installed.
    EXPECT_TRUE(Fetch());
    EXPECT_TRUE(fetcherSeams.started.isEmpty());
}

// The worker's text is the one it was handed when it started: without one it
// opens nothing, and never the application's text, which the login dialog
// writes on the GUI thread meanwhile.
TEST_P(PublishAndFetch, EmptyConnectionTextOpensNothing)
{
    ASSERT_TRUE(Publish());
    // theApp() is global, so it is saved here and restored before the checks, leaving later tests
    // unaffected.
    const AppState saved = theApp();
    // The application's text points at the working database, so any fetch that used it would have
    // found the published version.
    theApp().m_strConnectText = ScrambleText(database->ConnectText(), 1);
    fetcherFolder.installation.connectText.clear();
    EXPECT_TRUE(Fetch());
    theApp() = saved;
    EXPECT_TRUE(fetcherSeams.started.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Fetched()));
}

// Runs every test once per kind, and names the instances after the kind they use.
INSTANTIATE_TEST_SUITE_P(Kinds, PublishAndFetch, ::testing::Values(2, 3),
                         [](const auto& info) { return info.param == 2 ? "Access" : "PostgreSql"; });

} // namespace
