// Demo forms opened and closed again and again, real windows with the real
// builder and event machinery on the demo rows: a closed form is deleted and
// gives back what it took.
#include "ActionFormTest.h"
#include "DemoDatabase.h"
#include "ResidentSet.h"

#include <QApplication>
#include <QTest>

#include <optional>

namespace {

// The heap in use; under AddressSanitizer, whose allocator glibc does not
// see, none is measured.
std::optional<double> HeapInUse()
{
    if (!kGlibcHeap)
        return std::nullopt;
    return HeapInUseBytes();
}

class DemoFormLifeTest : public ActionFormTest
{
protected:
    // How a form's user ends it.
    enum class Ending { CloseBox, CloseButton };
    struct Use
    {
        QString form;
        Ending ending;
        int closeButton = 0;
    };

    // Opens the form, lets its opening step and the work it posted run,
    // ends it and lets the application loop delete it; false when the form
    // is still there.
    bool OpenAndEnd(const Use& use)
    {
        D_T1* form = OpenDemoForm(use.form + ".xml");
        if (!form)
            return false;
        const QPointer<D_T1> alive(form);
        QTest::qWait(1);
        if (use.ending == Ending::CloseBox)
            form->close();
        else
            Fire(use.closeButton);
        QTest::qWait(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !alive;
    }
};

// 客户资料, 订单录入, 商品分页列表 and 用户列表 closed by the window's close
// box, 事件示例 by its own 关 闭 button (the "close" action): 10 forms to
// warm the caches up, then 40 more, after which the heap holds less than
// 100 kB a form more than it did after the first 10.
TEST_P(DemoFormLifeTest, ClosedFormsAreDeletedAndGiveTheirMemoryBack)
{
    for (const char* script : {"21_customers", "22_orders", "31_products"}) {
        QString failure;
        ASSERT_TRUE(RunDemoDataScript(m_db, GetParam(), DemoSourceFolder() + "/data/" + script + ".sql", failure))
            << failure.toStdString();
    }
    const Use uses[] = {{"21_customers", Ending::CloseBox},
                        {"22_orders", Ending::CloseBox},
                        {"31_product_pages", Ending::CloseBox},
                        {"11_user_list", Ending::CloseBox},
                        {"24_events", Ending::CloseButton, 8}};
    constexpr int WarmUpForms = 10, MeasuredForms = 40;
    constexpr double MostPerForm = 100e3;
    std::optional<double> warm;
    for (int opened = 0; opened < WarmUpForms + MeasuredForms; ++opened) {
        const Use& use = uses[opened % std::size(uses)];
        ASSERT_TRUE(OpenAndEnd(use)) << use.form.toStdString() << " was not deleted";
        if (opened + 1 == WarmUpForms)
            warm = HeapInUse();
    }
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    if (const std::optional<double> now = HeapInUse(); now && warm) {
        EXPECT_LT((*now - *warm) / MeasuredForms, MostPerForm) << "bytes a form, from " << *warm << " to " << *now;
    }
}

TEMBRA_ACTION_KINDS(DemoFormLifeTest);

} // namespace
