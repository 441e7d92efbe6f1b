#pragma once

#include "FormWindow.h"
#include "SmallDisk.h"
#include "TestDatabase.h"
#include "XDesktop.h"

#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// One start of the built program in a folder of its own (the program, a
// cfg.ini and the database), on the given display: log in through the login
// dialog, open menu entries from the navigation tree, answer message boxes,
// and read the database it works on.
class ProgramSession
{
public:
    // With diskBytes the program folder is a file system of its own of that
    // size, to run out of room on (Disk()); making it takes root, and
    // Problem() says when it could not be made.
    ProgramSession(const XDesktop& desktop, int kind, const PgServer& server = PgServer::FromEnvironment(),
                   qint64 diskBytes = 0);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    QString Problem() const { return m_strProblem; }
    bool IsRunning() const { return m_program.state() == QProcess::Running; }
    qint64 ProcessId() const { return m_program.processId(); }
    const TestDatabase& Database() const { return *m_database; }
    const XDesktop& Desktop() const { return m_desktop; }
    // The program folder (ends in "/").
    QString Folder() const { return m_disk ? m_disk->path() : m_folder.path() + u'/'; }
    // The program folder's own file system; null unless asked for.
    SmallDisk* Disk() const { return m_disk.get(); }

    bool Start();
    // Ends the program and starts it again in its folder as it is now.
    bool Restart();
    // Logs in through the login dialog; false (and the reason in Problem())
    // when the main window did not come, or a message box came first.
    bool LogIn(const QString& loginId, const QString& password);
    // Waits for the main window after a message box that came with the login.
    bool WaitForMainWindow();
    // Double-clicks the entry in the navigation tree and waits for its form
    // (or for the form of the entry it redirects to, given by its uid).
    std::optional<FormWindow> OpenEntry(const QString& name, int shownEntryUid = 0);
    // The windows of the entry's form (or of the popup form it holds with
    // that id) shown now, to tell a new one from them.
    QStringList FormWindows(int entryUid, int popupId = 0) const;
    // Waits for a window of the entry's form (or popup form) that is not
    // among those shown before: a popup, a picker, the entry opened again.
    std::optional<FormWindow> WaitForForm(const QString& entry, int entryUid, const QStringList& before,
                                          int popupId = 0);

    // Waits for a message box or question and closes it with Return (Yes/OK)
    // or Escape (No); returns what the program added to its log meanwhile
    // (an action's failure text), empty for a plain message.
    std::optional<QString> TakeMessage(bool yes = true, int timeoutMs = 5000);
    // A message box still open is a failure of its own: closes any and says so.
    QStringList DismissMessages();

    // The files the desktop's opener was asked to open.
    QStringList OpenedFiles() const;
    // From now on the desktop's opener still notes each file but finds no
    // program for it, as xdg-open on a desktop without one; false again
    // opens as before.
    bool SetOpenerFails(bool fails);
    // Waits for a message box, copies its text by selecting it with the
    // mouse and closes it with Return; none when no box came.
    std::optional<QString> TakeMessageText(int timeoutMs = 5000);
    // What the program wrote on its standard output and error (kept outside
    // the program folder's own file system, when it has one).
    QString Log() const;
    // What the program appended to its log file (log_tembra.log) since the
    // last look.
    QString NewLogText();

private:
    bool Prepare();
    bool Launch();
    bool WriteOpener(const QByteArray& script);
    void ExpandNavigationTree();
    int TreeRow(const QString& name) const;
    QString MainWindow() const;
    // A shown window that is neither the main window nor a demo form.
    QString MessageBox() const;
    static QString TitlePattern(const E2eFormDescription& description, const QString& entry);

    const XDesktop& m_desktop;
    QTemporaryDir m_folder;
    std::unique_ptr<SmallDisk> m_disk;
    std::unique_ptr<TestDatabase> m_database;
    QProcess m_program;
    QString m_strProblem;
    QString m_strMainWindow;
    bool m_bTreeExpanded = false;
    QByteArray m_lastLog;
    mutable QHash<QString, QString> m_windowNames;
};
