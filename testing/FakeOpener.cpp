#include "FakeOpener.h"

#include <QFile>
#include <QTest>

namespace {

const QByteArray kNoteTarget = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/targets.txt\"\n";

} // namespace

FakeOpener::FakeOpener(int exitStatus)
    : m_oldPath(qgetenv("PATH"))
{
    PutFirstOnPath(QStringLiteral("xdg-open"),
                   kNoteTarget
                       + (exitStatus == 3 ? "echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                                          : QByteArray())
                       + "exit " + QByteArray::number(exitStatus) + "\n");
}

// Each script lies in the folder that leads PATH.
void FakeOpener::PutFirstOnPath(const QString& name, const QByteArray& script)
{
    m_folder.writeBytes(name, script);
    QFile::setPermissions(m_folder.file(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", m_folder.path().toLocal8Bit() + ':' + m_oldPath);
}

FakeOpener::~FakeOpener()
{
    qputenv("PATH", m_oldPath);
}

QStringList FakeOpener::Targets() const
{
    return QString::fromUtf8(m_folder.readBytes(QStringLiteral("targets.txt"))).split(u'\n', Qt::SkipEmptyParts);
}

bool FakeOpener::WaitForTargets(int count) const
{
    const bool given = QTest::qWaitFor([&] { return Targets().size() >= count; }, 10000);
    // The script ends right after it notes the target; its end reaches the
    // program through the event loop.
    QTest::qWait(300);
    return given;
}
