/*
 * Prepares and clears away the fixture for the form-action tests. SetUp saves the application
 * state, points the program folder at a temporary one, and puts recorders in place of message
 * boxes and questions. It then builds the system tables on a fresh database of the parameter's
 * kind, adds a user and registers the actions. TearDown undoes each of these. Forms are built from
 * description text, and the helpers reach their controls by description id.
 */
#include "ActionFormTest.h"

#include "ActionDispatcher.h"
#include "DemoDatabase.h"
#include "FileModes.h"
#include "FormEventRunner.h"
#include "FormWindowActions.h"
#include "QvControls.h"
#include "RegisterFormActions.h"
#include "SmallDisk.h"
#include "db/DbSchema.h"
#include "files/ModuleFolder.h"
#include "text/TextScramble.h"

#include <QFile>

#include <sys/stat.h>

void ActionFormTest::SetUp()
{
    // The whole state is copied before any field changes, so TearDown can put it back at once.
    m_saved = theApp();
    // Failed events write the log file there; test programs run side by side
    // must not share one.
    SetModuleFolderOverride(m_programFolder.path());
    m_previousSink = SetMessageSink([this](const QString& text) { m_messages << text; });
    m_previousQuestions = SetQuestionSink([this](const QString& text, const QString&) {
        m_questions << text;
        return m_answer;
    });
    m_database = std::make_unique<DbTestDatabase>(GetParam());
    // An empty connect text means no database of this kind could be made, and Problem() holds why.
    ASSERT_FALSE(m_database->ConnectText().isEmpty()) << m_database->Problem().toStdString();
    m_db.SetConnectString(m_database->ConnectText());
    ASSERT_TRUE(m_db.Connect()) << m_db.m_strErrorInfo.toStdString();
    ASSERT_TRUE(m_db.ExecuteScript(DbSchemaScript(GetParam()))) << m_db.m_strErrorInfo.toStdString();
    Exec("INSERT INTO c_user(id_0,name_0,user_group_uid_0) VALUES('clerk','Clerk',5)");
    // The application gets the test's own connection, in the scrambled form it keeps.
    theApp().m_strConnectText = ScrambleText(m_database->ConnectText(), 1);
    theApp().m_strDbType = QString::number(GetParam());
    theApp().m_strUserUid = "1";
    theApp().m_strUserId = "clerk";

    // Clearing first leaves only the actions registered here.
    CActionDispatcher::Instance().Clear();
    RegisterFormWindowActions();
    RegisterFormActions();
}

void ActionFormTest::TearDown()
{
    // QPointer reads null once the form is gone, and deleting null does nothing, so a test may
    // close the form itself.
    delete m_form.data();
    CActionDispatcher::Instance().Clear();
    m_db.Close();
    SetMessageSink(m_previousSink);
    SetQuestionSink(m_previousQuestions);
    theApp() = m_saved;
    SetModuleFolderOverride(QString());
}

QString ActionFormTest::KeyColumn() const
{
    return GetParam() == 3 ? "SERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT";
}

QString ActionFormTest::BlobType() const
{
    return GetParam() == 3 ? "BYTEA" : "BLOB";
}

void ActionFormTest::Exec(const QString& sql)
{
    ASSERT_TRUE(m_db.ExecuteCommand(sql)) << sql.toStdString() << ": " << m_db.m_strErrorInfo.toStdString();
}

QString ActionFormTest::Value(const QString& sql)
{
    QString value = "<none>";
    m_db.QueryValue(sql, value);
    return value;
}

QString ActionFormTest::Rows(const QString& sql)
{
    QStringList values;
    m_db.QueryAllToList(sql, values);
    return values.join('|');
}

D_T1* ActionFormTest::Open(const QString& dialog)
{
    return OpenDescription("<html id='0'><head title='t' pos='0,0,640,480'/><body><dialog>" + dialog
                           + "</dialog></body></html>");
}

D_T1* ActionFormTest::OpenDescription(const QString& description)
{
    // The previous form is deleted first, so at most one form is alive at a time.
    delete m_form.data();
    auto* form = new D_T1;
    m_form = form;
    form->SetBuilder(std::make_unique<QvControls>());
    form->SetEvents(std::make_unique<CFormEventRunner>());
    form->m_strMenuUid = "7";
    form->m_strMenuName = "测试";
    // These are set before Create, so the form's actions use them from the start.
    form->m_actions.SetShellOpener(m_shellOpener);
    form->m_actions.SetFileChooser(m_fileChooser);
    EXPECT_TRUE(form->LoadDescription(description));
    EXPECT_TRUE(form->Create());
    return form;
}

D_T1* ActionFormTest::OpenDemoForm(const QString& fileName)
{
    QFile file(DemoSourceFolder() + QStringLiteral("/forms/") + fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return OpenDescription(QString::fromUtf8(file.readAll()));
}

void ActionFormTest::Fire(int id, const QString& event)
{
    // Description ids are offset to widget ids, so id 9 fires on 9 + ControlIdBase.
    m_form->FireEvent(id + D_T1::ControlIdBase, event);
}

void ActionFormTest::FireInClosedFolder(int id, const QString& programFolder)
{
    const QByteArray folder = QFile::encodeName(programFolder);
    m_messages.clear();
    ::chmod(folder.constData(), 0555);
    {
        // While this object lives, file modes bind the click even when the tests run as root.
        const BoundByFileModes bound;
        Fire(id);
    }
    ::chmod(folder.constData(), 0755);
}

bool ActionFormTest::FireOnReadOnlyDisk(int id, QString& diskFolder)
{
    SmallDisk disk(64 * 1024);
    if (!disk.Problem().isEmpty() || !disk.MakeReadOnly())
        return false;
    const QString programFolder = GetModuleFolder();
    diskFolder = disk.path();
    // The program folder moves to the read-only disk for the click only and is set back after it.
    SetModuleFolderOverride(diskFolder);
    m_messages.clear();
    Fire(id);
    SetModuleFolderOverride(programFolder);
    return true;
}

QWidget* ActionFormTest::Control(int id) const
{
    return m_form->GetDlgItem(id + D_T1::ControlIdBase);
}
