/*
 * Builds a self-contained test environment. The constructor saves and clears the global
 * application state and sends the module folder, messages and questions to the fixture. It then
 * connects to a fresh test database, loads the demo data and writes cfg.ini, stopping at the first
 * failure with its reason in m_strProblem. The destructor undoes these steps, so later tests see
 * the state as it was before. Value and Count query the fixture's own connection, reopening it
 * when it is closed.
 */
#include "ShellFixture.h"

#include "DemoDatabase.h"
#include "files/IniFile.h"
#include "state/MessageSink.h"
#include "files/ModuleFolder.h"
#include "files/ScrambledIniText.h"
#include "text/TextScramble.h"

ShellFixture::ShellFixture(int kind)
    : m_database(std::make_unique<DbTestDatabase>(kind)), m_savedState(theApp())
{
    theApp() = AppState();
    SetModuleFolderOverride(m_folder.path());
    SetMessageSink([this](const QString& text) { m_messages << text; });
    // Each question is recorded as "caption|text" and answered with m_answer, which a test sets
    // before the code asks.
    SetQuestionSink([this](const QString& text, const QString& caption) {
        m_questions << caption + u'|' + text;
        return m_answer;
    });
    if (m_database->ConnectText().isEmpty()) {
        m_strProblem = m_database->Problem();
        return;
    }
    m_db.SetConnectString(m_database->ConnectText());
    if (!m_db.Connect() || !LoadDemoData(m_db, kind, DemoSourceFolder(), m_strProblem)) {
        if (m_strProblem.isEmpty())
            m_strProblem = m_db.m_strErrorInfo;
        return;
    }
    WriteSettings(kind, m_database->ConnectText());
    // As after start-up, the application holds the stored text itself.
    theApp().m_strConnectText = ScrambleText(m_database->ConnectText(), 1);
}

ShellFixture::~ShellFixture()
{
    m_db.Close();
    // The sinks capture this, so they are cleared before the fixture goes away.
    SetMessageSink({});
    SetQuestionSink({});
    SetModuleFolderOverride(QString());
    theApp() = m_savedState;
}

void ShellFixture::WriteSettings(int kind, const QString& connectText)
{
    WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"), QStringLiteral("DTYPE"), QString::number(kind));
    WriteScrambledIniString(QStringLiteral("cfg.ini"), QStringLiteral("SERVER"), QStringLiteral("NAME"),
                            ScrambleText(connectText, 1));
}

QString ShellFixture::Value(const QString& sql)
{
    QString value = QStringLiteral("<none>");
    if (!m_db.IsOpen())
        m_db.Connect();
    m_db.QueryValue(sql, value);
    return value;
}

int ShellFixture::Count(const QString& sql)
{
    return Value(sql).toInt();
}
