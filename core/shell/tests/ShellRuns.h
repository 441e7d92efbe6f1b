#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <ostream>

// Filled command lines run the way the cmd action runs them (dash -c, the
// value's variable in the environment, no input), many at a time, in a
// throw-away folder that holds one file, "file1", for a pattern to find.
// A value that runs shows it by making the file named by RanMarker.

// What a hostile value runs to show that it ran.
inline const QString RanCommand = QStringLiteral("touch tembra-ran");
inline const QString RanMarker = QStringLiteral("tembra-ran");
// The variable that carries the one value of each run.
inline const QString RunVariable = QStringLiteral("tembra_v");

struct ShellRun
{
    QString command;
    QString value;
};

struct ShellRunResult
{
    QByteArray output; // standard output and error together
    bool ran = false;  // the marker file appeared
};

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A search's seed or size chosen through the environment: the number the
// variable holds, or the fallback when it holds none (or 0).
inline quint32 NumberFromEnvironment(const char* name, quint32 fallback)
{
    bool ok = false;
    const quint32 number = qEnvironmentVariable(name).toUInt(&ok);
    return ok && number > 0 ? number : fallback;
}

// Runs every command, several shells side by side.
QList<ShellRunResult> RunInDash(const QList<ShellRun>& runs);
// The same as a user without privileges (nobody, when the test runs as
// root), with the machine's programs on PATH and no home of its own.
QList<ShellRunResult> RunInDashUnprivileged(const QList<ShellRun>& runs);

// A folder that dash runs in as its root (chroot), holding dash and the
// libraries it needs, a probe program under each of the given command names
// that prints its name and arguments, and a program named RanMarker that
// shows that it ran; nothing else of the machine is there to run. Made in its
// own temporary folder; needs root or user namespaces, else Ready() is false.
class CShellSandbox
{
public:
    explicit CShellSandbox(const QStringList& commandNames);
    ~CShellSandbox();
    CShellSandbox(const CShellSandbox&) = delete;
    CShellSandbox& operator=(const CShellSandbox&) = delete;

    bool Ready() const { return m_ready; }
    // Runs every command inside, as RunInDash does outside.
    QList<ShellRunResult> Run(const QList<ShellRun>& runs) const;

private:
    struct Folder;
    std::unique_ptr<Folder> m_folder;
    QStringList m_enter; // the program and arguments that run a shell inside
    bool m_ready = false;
    mutable int m_runs = 0;
};
