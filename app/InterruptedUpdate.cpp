#include "InterruptedUpdate.h"

#include "InterruptedTrial.h"
#include "Processes.h"

#include <unistd.h>

QString FinishInterruptedUpdate(char** argv)
{
    const std::string program = updater::ExecutablePathOf(::getpid());
    if (program.empty())
        return QString();
    std::string said;
    switch (updater::FinishInterruptedTrialAtStart(program, said)) {
    case updater::TrialFinish::Finished:
        ::execv(program.c_str(), argv);
        // Not started: this program goes on in its place, which the user
        // can use as well.
        return QString();
    case updater::TrialFinish::NotFinished:
        return QString::fromStdString(said);
    case updater::TrialFinish::NoneFound:
        break;
    }
    return QString();
}
