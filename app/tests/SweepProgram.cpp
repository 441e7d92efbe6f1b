// What another program started in the same program folder does first, in a
// program of its own: the start-up's removal of what cut-off writes left.
//   app_test_sweep PROGRAM_FOLDER
#include "ShellHelpers.h"

#include <QString>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    RemoveCutOffWrites(QString::fromLocal8Bit(argv[1]));
    return 0;
}
