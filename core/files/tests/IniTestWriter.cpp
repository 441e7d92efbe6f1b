// A program that writes cfg.ini in a loop, for the tests of two programs
// writing it at once:
//   core_ini_test_writer FOLDER PREFIX COUNT [UID]
// writes the keys PREFIX0 .. PREFIX(COUNT-1) of section TABLECOLS (values
// 0 .. COUNT-1) into FOLDER's cfg.ini, one write each, as the user UID when
// given (run as root: a user of its own). Exit code 0, or 1 with the failure
// on its error output.
#include "files/IniFile.h"
#include "files/ModuleFolder.h"

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    if (argc == 5) {
        const uid_t user = uid_t(std::atoi(argv[4]));
        if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
            std::perror("setuid");
            return 2;
        }
    }
    SetModuleFolderOverride(QString::fromLocal8Bit(argv[1]));
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        QString failure;
        if (!WriteIniString("cfg.ini", "TABLECOLS", prefix + QString::number(i), QString::number(i), &failure)) {
            std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
