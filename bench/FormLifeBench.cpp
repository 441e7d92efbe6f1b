// Forms opened and closed 1,000 times, as the program opens them: the menu
// entries' stored forms of the demo database (客户资料, 订单录入, 商品分页列表,
// 用户列表 in turn) read, built by the real builder and opened with their
// opening step, as windows on an Xvfb display of this benchmark's own. Each
// is closed as its user closes it (the close request a window manager sends)
// or, every second form, by another program destroying its window. What is
// measured is what the forms after the first ten leave behind, per form: the
// program's heap, the shared-memory pictures of its windows (/memfd:xorg)
// and the X server's memory. The reference is a plain dialog of the same
// size with delete-on-close, closed by the same request.
//
// Run it alone; it starts its own display.
#include "DemoDatabase.h"
#include "FormEventRunner.h"
#include "FormTexts.h"
#include "FormWindowActions.h"
#include "QvControls.h"
#include "RegisterFormActions.h"
#include "StoredFormOpener.h"
#include "TempFolder.h"
#include "ResidentMemory.h"
#include "ResidentSet.h"
#include "XDisplay.h"
#include "XEventSync.h"
#include "D_T1.h"
#include "db/DbConnection.h"
#include "files/ModuleFolder.h"
#include "state/AppState.h"
#include "state/MessageSink.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <functional>

namespace {

constexpr int WarmUpForms = 10;
const int kEntries[] = {21, 22, 31, 11}; // 客户资料, 订单录入, 商品分页列表, 用户列表

// The display, the demo database with its settings in a program folder,
// the administrator logged in, and a connection of another program to the
// display that ends windows.
class DemoOnDisplay
{
public:
    DemoOnDisplay() = default;
    ~DemoOnDisplay()
    {
        if (m_other)
            XCloseDisplay(m_other);
        SetModuleFolderOverride(QString());
    }
    DemoOnDisplay(const DemoOnDisplay&) = delete;
    DemoOnDisplay& operator=(const DemoOnDisplay&) = delete;

    static DemoOnDisplay& Get()
    {
        static DemoOnDisplay rig;
        return rig;
    }
    // The database and the other program's connection, made once the
    // application runs; false when either cannot be made.
    bool Ready()
    {
        if (m_other)
            return true;
        QString failure;
        if (!m_display.IsRunning()
            || !MakeDemoSqliteFile(DemoSourceFolder(), m_folder.file(QStringLiteral("demo.mdb")), failure))
            return false;
        m_folder.writeBytes(QStringLiteral("cfg.ini"), DemoSettings({}, 2, DemoAccessText(m_folder.file(QStringLiteral("demo.mdb")))));
        SetModuleFolderOverride(m_folder.path());
        theApp().m_strUserUid = QStringLiteral("1");
        theApp().m_strUserId = QStringLiteral("admin");
        m_other = XOpenDisplay(m_display.Name().toLocal8Bit().constData());
        m_sync = std::make_unique<XEventSync>(m_display.Name(), false);
        return m_other != nullptr;
    }
    QString DisplayName() const { return m_display.Name(); }
    qint64 Server() const { return m_display.ServerProcessId(); }

    // The stored forms of the entries, read and decoded as the program does.
    QList<StoredMenuForm> ReadForms() const
    {
        QList<StoredMenuForm> forms;
        CDbConnection db;
        db.Configure();
        if (!db.Connect())
            return forms;
        for (const int uid : kEntries) {
            StoredMenuForm stored;
            stored.menuUid = QString::number(uid);
            stored.form = ReadStoredForm(db, FormTexts::SelectLeafForm.arg(uid));
            forms.append(stored);
        }
        db.Close();
        return forms;
    }

    // What a window manager's close box sends.
    void AskToClose(QWidget* window) const { m_sync->AskToClose(QString::number(window->winId())); }
    // What another program that destroys the window does.
    void Destroy(QWidget* window) const
    {
        XDestroyWindow(m_other, window->winId());
        XSync(m_other, False);
    }

private:
    XDisplay m_display;
    TempFolder m_folder;
    Display* m_other = nullptr;
    std::unique_ptr<XEventSync> m_sync;
};

// Opens and ends `count` windows made by open(i), the odd ones destroyed
// when destroyOdd is set, and reports what the windows after the first ten
// left behind, per window.
void RunWindows(benchmark::State& state, int count, bool destroyOdd, const std::function<QWidget*(int)>& open)
{
    const DemoOnDisplay& life = DemoOnDisplay::Get();
    double heap = 0;
    ResidentMemory program, server;
    int left = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            if (i == WarmUpForms) {
                heap = HeapInUseBytes();
                program = ResidentMemory::Of(QCoreApplication::applicationPid());
                server = ResidentMemory::Of(life.Server());
            }
            const QPointer<QWidget> window = open(i);
            if (!window || !QTest::qWaitForWindowExposed(window)) {
                state.SkipWithError("a window did not open");
                return;
            }
            if (destroyOdd && i % 2 == 1)
                life.Destroy(window);
            else
                life.AskToClose(window);
            // A window still there after half a second stays (and is counted).
            if (!QTest::qWaitFor([&] { return window.isNull(); }, 500))
                ++left;
        }
    }
    const double measured = count - WarmUpForms;
    const ResidentMemory programNow = ResidentMemory::Of(QCoreApplication::applicationPid());
    const ResidentMemory serverNow = ResidentMemory::Of(life.Server());
    state.counters["windows_left"] = left;
    state.counters["heap_per_form"] = (HeapInUseBytes() - heap) / measured;
    state.counters["pictures_per_form"] = (programNow.pictures - program.pictures) / measured;
    state.counters["server_per_form"] =
        (serverNow.pictures + serverNow.heap - server.pictures - server.heap) / measured;
    state.SetItemsProcessed(count);
}

void BM_OpenedAndClosedFormsMemory(benchmark::State& state)
{
    DemoOnDisplay& life = DemoOnDisplay::Get();
    if (!life.Ready()) {
        state.SkipWithError("no display or no demo database");
        return;
    }
    const QList<StoredMenuForm> forms = life.ReadForms();
    if (forms.size() != int(std::size(kEntries))) {
        state.SkipWithError("the demo forms cannot be read");
        return;
    }
    RunWindows(state, int(state.range(0)), true,
               [&forms](int i) -> QWidget* { return StartPopupFormThread(forms[i % forms.size()]); });
}

void BM_OpenedAndClosedPlainDialogsMemory(benchmark::State& state)
{
    if (!DemoOnDisplay::Get().Ready()) {
        state.SkipWithError("no display or no demo database");
        return;
    }
    RunWindows(state, int(state.range(0)), false, [](int) {
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->resize(660, 560);
        dialog->show();
        return dialog;
    });
}

} // namespace

BENCHMARK(BM_OpenedAndClosedFormsMemory)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenedAndClosedPlainDialogsMemory)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The display must run before the application connects to it.
    const QString display = DemoOnDisplay::Get().DisplayName();
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    SetMessageSink([](const QString&) {});
    RegisterFormWindowActions();
    RegisterFormActions();
    SetStoredFormSetUp([](D_T1& form) {
        form.SetBuilder(std::make_unique<QvControls>());
        form.SetEvents(std::make_unique<CFormEventRunner>());
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
