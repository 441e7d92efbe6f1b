// Forms opened and closed many times: a closed form gives back what it took,
// in the program (its heap, the shared-memory picture of its window) and in
// the X server, whether its user closed it or another program destroyed its
// window.
#include "E2eRun.h"
#include "ResidentMemory.h"

namespace {

class FormLifeSessions : public DemoSession
{
};

// 客户资料, 订单录入, 商品分页列表 and 用户列表 in turn, each closed by its user
// (Alt+F4 under the window manager, the manager's close request without
// one) or, every second round, destroyed by another program: after the
// first 8 forms, 24 more leave the program and the X server holding less
// than 100 kB a form more.
TEST_F(FormLifeSessions, ClosedFormsGiveBackWhatTheyTook)
{
    const QStringList entries{QStringLiteral("客户资料"), QStringLiteral("订单录入"), QStringLiteral("商品分页列表"),
                              QStringLiteral("用户列表")};
    constexpr int WarmUpRounds = 2, MeasuredRounds = 6;
    constexpr double MostPerForm = 100e3;
    const qint64 program = Program().ProcessId();
    const qint64 server = E2eRun::Get().DisplayServerId();
    ResidentMemory programWarm, serverWarm;
    for (int round = 0; round < WarmUpRounds + MeasuredRounds; ++round) {
        const bool destroyed = round % 2 == 1;
        for (const QString& entry : entries) {
            std::optional<FormWindow> form = Open(entry);
            ASSERT_TRUE(form);
            Step(destroyed ? QStringLiteral("its window destroyed by another program") : QStringLiteral("closed"));
            ASSERT_TRUE(destroyed ? Desktop().DestroyWindow(form->Window()) : Desktop().CloseWindow(form->Window()));
        }
        if (round < WarmUpRounds) {
            // The most seen while warming up: the server's heap goes up and
            // down by a few MB as it works.
            const ResidentMemory p = ResidentMemory::Of(program);
            const ResidentMemory x = ResidentMemory::Of(server);
            programWarm = {std::max(programWarm.pictures, p.pictures), std::max(programWarm.heap, p.heap)};
            serverWarm = {std::max(serverWarm.pictures, x.pictures), std::max(serverWarm.heap, x.heap)};
        }
    }
    ExpectNoMessage();
    const double forms = double(MeasuredRounds * entries.size());
    const ResidentMemory p = ResidentMemory::Of(program);
    const ResidentMemory x = ResidentMemory::Of(server);
    EXPECT_LT((p.pictures - programWarm.pictures) / forms, MostPerForm) << "the program's pictures " << p.pictures;
    EXPECT_LT((p.heap - programWarm.heap) / forms, MostPerForm) << "the program's heap " << p.heap;
    EXPECT_LT((x.pictures - serverWarm.pictures) / forms, MostPerForm) << "the server's pictures " << x.pictures;
    EXPECT_LT((x.heap - serverWarm.heap) / forms, MostPerForm) << "the server's heap " << x.heap;
}

} // namespace
