// What another program started in the same program folder does there first,
// in a program of its own: the start-up's removal of what cut-off writes
// left, then the removal of the update folder by a start that finds no new
// menu data.
//   app_test_sweep PROGRAM_FOLDER
#include "ShellHelpers.h"
#include "ShellUpdateSeams.h"

#include <QString>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    RemoveCutOffWrites(folder);
    RemoveUpdateFolderOf(folder);
    return 0;
}
