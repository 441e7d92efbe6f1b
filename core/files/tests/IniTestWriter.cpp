// A program that writes or holds cfg.ini beside the tests, as a second
// program of the same or of another user does:
//   core_ini_test_writer write FOLDER PREFIX COUNT [UID]
//     writes the keys PREFIX0 .. PREFIX(COUNT-1) of section TABLECOLS
//     (values 0 .. COUNT-1) into FOLDER's cfg.ini, one write each;
//   core_ini_test_writer hold FOLDER [UID]
//     takes the writers' lock of FOLDER's cfg.ini as a write does, and a
//     shared lock on cfg.ini itself as any reader could, says "holding"
//     with which of them it got ("writers" and "file", or "-" for none) and
//     holds them until a line comes on its input;
//   core_ini_test_writer pause FOLDER KEY VALUE
//     writes the key of section SERVER, stopping before its new file goes in
//     place: it says "ready" and waits for a line on its input first.
// With UID (run as root) it works as that user. Exit code 0, or 1 with the
// failure on its error output.
#include "durable/WritersLock.h"
#include "files/IniFile.h"
#include "files/ModuleFolder.h"

#include <QFile>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool WaitForLine(const char* said)
{
    std::puts(said);
    std::fflush(stdout);
    char line[16];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

// A disk on which a write stops before its new file goes in place, until
// the test lets it go on: the file waits beside cfg.ini meanwhile.
class PausingDisk : public durable::FileSystem
{
public:
    int Rename(const char* from, const char* to) override
    {
        return WaitForLine("ready") ? durable::FileSystem::Rename(from, to) : ECANCELED;
    }
};

bool BecomeUser(const char* uid)
{
    const uid_t user = uid_t(std::atoi(uid));
    if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
        std::perror("setuid");
        return false;
    }
    return true;
}

int Failed(const QString& failure)
{
    std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
    return 1;
}

int Write(const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        QString failure;
        if (!WriteIniString("cfg.ini", "TABLECOLS", prefix + QString::number(i), QString::number(i), &failure))
            return Failed(failure);
    }
    return 0;
}

int Hold(const std::string& folder)
{
    durable::WritersLock writers(folder + "cfg.ini");
    const bool writersLock = writers.TakeForUpdate() == 0 && writers.Held();
    const int file = ::open((folder + "cfg.ini").c_str(), O_RDONLY | O_CLOEXEC);
    const bool fileLock = file >= 0 && ::flock(file, LOCK_SH | LOCK_NB) == 0;
    const std::string said = std::string("holding ") + (writersLock ? "writers" : "-") + ' ' + (fileLock ? "file" : "-");
    WaitForLine(said.c_str());
    return 0;
}

int Pause(const QString& key, const QString& value)
{
    PausingDisk disk;
    QString failure;
    return WriteIniString("cfg.ini", "SERVER", key, value, &failure, disk) ? 0 : Failed(failure);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[1] : "";
    const int userArgument = mode == "write" ? 5 : mode == "hold" ? 3 : 0;
    if (userArgument > 0 && argc == userArgument + 1 && !BecomeUser(argv[userArgument]))
        return 2;
    SetModuleFolderOverride(QString::fromLocal8Bit(argv[2]));
    const std::string folder = QFile::encodeName(GetModuleFolder()).toStdString();
    if (mode == "write" && argc >= 5)
        return Write(QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    if (mode == "hold")
        return Hold(folder);
    if (mode == "pause" && argc == 5)
        return Pause(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    std::fputs("usage: core_ini_test_writer write FOLDER PREFIX COUNT [UID] | hold FOLDER [UID]"
               " | pause FOLDER KEY VALUE\n",
               stderr);
    return 2;
}
