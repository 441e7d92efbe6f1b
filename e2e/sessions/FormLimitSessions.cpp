// A menu entry whose stored form is larger than the program opens, or
// whose pages nest deeper: the program says so at once and stays usable,
// the next entry opening as before.
#include "E2eRun.h"
#include "E2eTexts.h"
#include "storedform/LzwEncode.h"

namespace {

class FormLimitSessions : public DemoSession
{
};

// Puts the form text in place of the entry's stored form, encoded as the
// program stores forms.
bool StoreForm(const ProgramSession& program, int entryUid, const QString& form)
{
    const QString hex = QString::fromLatin1(
        LzwEncode(QByteArray(reinterpret_cast<const char*>(form.utf16()), form.size() * 2), 12).toHex());
    const QString bytes = program.Database().Kind() == 3 ? QStringLiteral("decode('%1','hex')").arg(hex)
                                                         : QStringLiteral("X'%1'").arg(hex);
    return program.Database().Execute(
        QStringLiteral("UPDATE c_menu_dh SET form_0=%1 WHERE uid_0=%2").arg(bytes).arg(entryUid));
}

// On a program start of its own, whose database holds the large form.
TEST_F(FormLimitSessions, AFormTooLargeIsRefusedAndTheNextEntryOpens)
{
    constexpr int LoginLogEntry = 12;
    constexpr int Controls = 20001; // one more than a form may have
    m_strEntry = QStringLiteral("登录日志");
    ProgramSession other(Desktop(), E2eRun::Get().Kind());
    Step(QStringLiteral("the entry's stored form gets %1 controls").arg(Controls));
    const QString form = QStringLiteral("<html version='1.0' id='0'><head title='大表单' pos='0,0,400,300'/>"
                                        "<body><dialog>%1</dialog></body></html>")
                             .arg(QStringLiteral("<static/>").repeated(Controls));
    ASSERT_TRUE(StoreForm(other, LoginLogEntry, form));

    Step(QStringLiteral("start a second program and log in"));
    ASSERT_TRUE(other.Start()) << qPrintable(other.Problem());
    ASSERT_TRUE(other.LogIn(E2eText::Administrator, E2eText::DemoPassword)) << qPrintable(other.Problem());

    Step(QStringLiteral("open 登录日志: no form, a message naming the entry and the sizes"));
    EXPECT_FALSE(other.OpenEntry(m_strEntry, LoginLogEntry));
    const std::optional<QString> text = other.TakeMessageText();
    ASSERT_TRUE(text) << "no message came";
    for (const QString& part : {m_strEntry, QString::number(Controls), QStringLiteral("20000")})
        EXPECT_TRUE(text->contains(part)) << *text << " does not name " << part;
    EXPECT_TRUE(other.NewLogText().contains(m_strEntry));

    Step(QStringLiteral("its pages nested 21 deep: refused with the depth, nothing built"));
    const QString nested = QStringLiteral("<html version='1.0' id='0'><head title='嵌套' pos='0,0,400,300'/><body><dialog>")
                         + QStringLiteral("<panel id='1' pos='0,0,400,300'><html id='1'><body><dialog>").repeated(21)
                         + QStringLiteral("</dialog></body></html></panel>").repeated(21)
                         + QStringLiteral("</dialog></body></html>");
    ASSERT_TRUE(StoreForm(other, LoginLogEntry, nested));
    EXPECT_FALSE(other.OpenEntry(m_strEntry, LoginLogEntry));
    const std::optional<QString> depth = other.TakeMessageText();
    ASSERT_TRUE(depth) << "no message came";
    for (const QString& part : {QStringLiteral("登录日志"), QStringLiteral("21"), QStringLiteral("20")})
        EXPECT_TRUE(depth->contains(part)) << *depth << " does not name " << part;

    Step(QStringLiteral("用户列表 opens as before"));
    m_strEntry = QStringLiteral("用户列表");
    EXPECT_TRUE(other.OpenEntry(m_strEntry)) << qPrintable(other.Problem());
}

} // namespace
