#include "DialogSeams.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The texts of the buttons of the message box about to show, which is then
// closed with the button `answer`.
class ButtonsOfNextBox
{
public:
    explicit ButtonsOfNextBox(QMessageBox::StandardButton answer)
    {
        QTimer::singleShot(0, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (QAbstractButton* button : box->buttons())
                texts.append(button->text());
            box->button(answer)->click();
        });
    }

    QStringList texts;
};

// The updater's windows read as the main program's: Chinese buttons, with
// the same keys.
TEST(DialogSeams, ButtonsAreChinese)
{
    updater::DialogSeams seams;
    {
        ButtonsOfNextBox buttons(QMessageBox::No);
        EXPECT_FALSE(seams.Confirm("软件需要升级", "软件更新确认"));
        buttons.texts.sort();
        EXPECT_EQ(buttons.texts, QStringList({"否(&N)", "是(&Y)"}));
    }
    {
        ButtonsOfNextBox buttons(QMessageBox::Yes);
        EXPECT_TRUE(seams.Confirm("软件需要升级", "软件更新确认"));
    }
    {
        ButtonsOfNextBox buttons(QMessageBox::Ok);
        seams.ShowMessage("升级出错");
        EXPECT_EQ(buttons.texts, QStringList({"确定"}));
    }
}

} // namespace
