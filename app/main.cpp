#include "AppLanguage.h"
#include "InterruptedUpdate.h"
#include "MainApp.h"
#include "ShellThreads.h"
#include "StartSignal.h"
#include "state/MessageSink.h"
#include "state/HeapPolicy.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    KeepFreedMemory();
    // Before any thread or program is started, none of which may keep it.
    const bool tried = updater::TakeStartSignal();
    // Before anything of this program that could fail: it may be a new one
    // whose trial was cut off.
    const QString notFinished = tried ? QString() : FinishInterruptedUpdate(argv);
    CChineseLocale chinese;
    QApplication app(argc, argv);
    chinese.Apply(app);
    if (!notFinished.isEmpty())
        ShowMessage(notFinished);
    CMainApp mainApp;
    mainApp.InitInstance();
    const int code = mainApp.ExitInstance();
    // A worker still at work is cut off with the process, as nobody waits
    // for it; tearing the program down around it is not safe.
    if (ShellThreadsRunning()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
