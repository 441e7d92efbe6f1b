// Web, text conversion and command actions on a real form, against a local
// HTTP server and the shell.
#include "ActionFormTest.h"
#include "FakeOpener.h"
#include "Dialog_CommandBusy.h"
#include "grid/ListCtrlEx.h"
#include "http/tests/HttpTestServer.h"
#include "text/MoneyWords.h"
#include "shell/ShellOpen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

class WebActionsTest : public ActionFormTest
{
protected:
    void SetUp() override
    {
        m_shellOpener = [this](const QUrl& url) {
            m_opened << url.toString();
            return true;
        };
        ActionFormTest::SetUp();
    }

    // A form with an input box 1, a data box 2, a result box 3, a marker box
    // 4 that a second action of the list fills ("%72", the coding of box
    // 5), and button 9 running the given action before that second action.
    void OpenWith(const QString& action)
    {
        Open("<textbox id='1' pos='0,0,300,20' value=''/><textbox id='2' pos='0,30,300,50' value=''/>"
             "<textbox id='3' pos='0,60,300,80' value=''/><textbox id='4' pos='0,90,300,110' value=''/>"
             "<textbox id='5' pos='0,150,300,170' value='r'/>"
             "<button id='9' pos='0,120,60,140' value='go'><ACTION><CLICK>"
             + action
             + "<UrlEncode><para_info num_id='5' result_id='4'/></UrlEncode></CLICK></ACTION></button>");
        m_messages.clear();
    }

    QString Text(int id) { return GetControlTextOf(id); }
    QString GetControlTextOf(int id);
    void SetText(int id, const QString& text) { CFormActions::SetControlValue(Control(id), text); }

    QStringList m_opened;
};

QString WebActionsTest::GetControlTextOf(int id)
{
    return CFormActions::GetWindowValue(Control(id));
}

TEST_P(WebActionsTest, ConversionsWriteIntoTheResultControl)
{
    const struct {
        QString keyword;
        QString input;
        QString expected;
    } cases[] = {
        // Thousands separators are part of the amount.
        {"get_daxie", "1,234.00", FormatMoneyChinese(1234.0)},
        {"get_daxie", "1234.5", FormatMoneyChinese(1234.5)},
        {"get_daxie", "0", FormatMoneyChinese(0)},
        {"get_daxie", "abc", FormatMoneyChinese(0)},
        {"get_daxie", "12345678901234567", "出错!"},
        {"UrlEncode", "a b", "%61%20%62"},
        {"UrlEncode", "中", "%e4%b8%ad"},
        {"UrlDecode", "%E4%B8%AD%zz+%4", "中%zz+%4"},
    };
    EXPECT_NE(FormatMoneyChinese(1234.0), FormatMoneyChinese(1.0));
    for (const auto& c : cases) {
        OpenWith("<" + c.keyword + "><para_info num_id='1' result_id='3'/></" + c.keyword + ">");
        SetText(1, c.input);
        Fire(9);
        EXPECT_EQ(Text(3), c.expected) << c.keyword.toStdString() << " " << c.input.toStdString();
        EXPECT_EQ(Text(4), "%72");
    }
    // No result control; no value control; an empty value stops silently.
    OpenWith("<get_daxie><para_info num_id='1'/></get_daxie>");
    SetText(1, "5");
    Fire(9);
    EXPECT_EQ(m_messages, QStringList{"请指定控件编号result_id！"});
    OpenWith("<UrlEncode><para_info result_id='3'/></UrlEncode>");
    Fire(9);
    EXPECT_EQ(m_messages, QStringList{"请选择记录或者录入关联索引的指定控件编号num_id！"});
    OpenWith("<UrlDecode><para_info num_id='1' result_id='3'/></UrlDecode>");
    Fire(9);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(Text(4), "");
}

TEST_P(WebActionsTest, OpenUrlHandsTheLinkToTheShell)
{
    OpenWith("<open_url><para_info url_id='1'/></open_url>");
    SetText(1, "https://example.invalid/a?b=1");
    Fire(9);
    EXPECT_EQ(m_opened, QStringList{"https://example.invalid/a?b=1"});
    EXPECT_EQ(Text(4), "%72");
    m_form->m_actions.SetShellOpener([](const QUrl&) { return false; });
    Fire(9);
    EXPECT_EQ(m_messages.last(), "打开链接(https://example.invalid/a?b=1)出错！\n链接格式是否正确？ 网络是否正常？");
}

// Without a browser the desktop's opener gives up after it started: the
// action has succeeded by then (the list went on), and a message names the
// link.
TEST_P(WebActionsTest, OpenUrlWithoutABrowserNamesTheLink)
{
    OpenWith("<open_url><para_info url_id='1'/></open_url>");
    SetText(1, "https://example.invalid/a?b=1");
    m_form->m_actions.SetShellOpener({});
    FakeOpener opener(3);
    Fire(9);
    EXPECT_EQ(Text(4), "%72");
    EXPECT_TRUE(m_messages.isEmpty());
    ASSERT_TRUE(opener.WaitForTargets(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_messages.isEmpty(); }, 10000));
    EXPECT_EQ(opener.Targets(), QStringList{"https://example.invalid/a?b=1"});
    EXPECT_EQ(m_messages, QStringList{"无法打开链接：\nhttps://example.invalid/a?b=1\n本机没有可以打开它的浏览器。"});
}

TEST_P(WebActionsTest, PagesAreFetchedAndPostedIntoTheResult)
{
    HttpTestServer server;
    server.SetReply(200, "OK", "<p>你好</p>", "Content-Type: text/html; charset=utf-8\r\n");
    OpenWith("<get_html><para_info url_id='1' result_id='3'/></get_html>");
    SetText(1, server.Url("/page"));
    Fire(9);
    EXPECT_EQ(Text(3), "<p>你好</p>");
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_TRUE(server.Requests()[0].startsWith("GET /page"));

    OpenWith("<post_html><para_info url_id='1' value_id='2' result_id='3'/></post_html>");
    SetText(1, server.Url("/form"));
    SetText(2, "a=1&b=2");
    Fire(9);
    EXPECT_EQ(Text(3), "<p>你好</p>");
    ASSERT_EQ(server.Requests().size(), 2);
    EXPECT_TRUE(server.Requests()[1].startsWith("POST /form"));
    EXPECT_TRUE(server.Requests()[1].endsWith("a=1&b=2"));

    OpenWith("<post2_html><para_info url_id='1' value_id='2' result_id='3' is_post='1'/></post2_html>");
    SetText(1, server.Url("/two"));
    SetText(2, "c=3");
    Fire(9);
    EXPECT_EQ(Text(3), "<p>你好</p>");
    EXPECT_EQ(Text(4), "%72");
}

// A server that is not there: get_html shows the failure and goes on,
// post2_html shows it and stops the list.
TEST_P(WebActionsTest, UnreachableServers)
{
    const QString url = QString("http://127.0.0.1:%1/x").arg(HttpTestServer::UnusedPort());
    OpenWith("<get_html><para_info url_id='1' result_id='3'/></get_html>");
    SetText(1, url);
    Fire(9);
    EXPECT_FALSE(Text(3).isEmpty());
    EXPECT_EQ(Text(4), "%72");

    OpenWith("<post2_html><para_info url_id='1' result_id='3'/></post2_html>");
    SetText(1, url);
    Fire(9);
    EXPECT_FALSE(Text(3).isEmpty());
    EXPECT_EQ(Text(4), "");
}

TEST_P(WebActionsTest, CommandsTakeFormValuesAsOneArgumentEach)
{
    OpenWith("<cmd target_ids='3' values=\"printf '[%s]' {{p1}}{{p2}}\"><para_info_where>"
             "<p value='1' where='{{self}}'/><p value='2' where=' --x={{self}}'/></para_info_where></cmd>");
    const QString hostile = "it's \"q\"; echo pwned $(id) `id`";
    SetText(1, hostile);
    Fire(9);
    EXPECT_EQ(Text(3), "[" + hostile + "]");
    EXPECT_EQ(Text(4), "%72");
    // The second fragment appears while its box holds a value.
    SetText(2, "a b");
    Fire(9);
    EXPECT_EQ(Text(3), "[" + hostile + "][--x=a b]");
    // Inside the author's own quotes too.
    OpenWith("<cmd target_ids='3' values=\"echo &quot;v={{p1}}&quot; 'w={{p1}}'\"><para_info_where>"
             "<p value='1' where='{{self}}'/></para_info_where></cmd>");
    SetText(1, hostile);
    Fire(9);
    EXPECT_EQ(Text(3), "v=" + hostile + " w=" + hostile + "\n");
    // So are the form-wide values (a global slot a query filled).
    theApp().m_strGlobal[0] = hostile;
    OpenWith("<cmd target_ids='3' values=\"printf '[%s]' {{A0}}\"/>");
    Fire(9);
    EXPECT_EQ(Text(3), "[" + hostile + "]");
}

// A value that cannot go in where its token stands stops the event before
// the command runs, naming what gave it and why: arithmetic takes plain
// decimal numbers only, a quoted here-document no line that would end it,
// text a shell reads again and places the fill cannot follow only plain
// words, another program's code (sed's script) only plain words, and some
// places nothing. Values handed to another shell as its arguments (also
// where find -exec starts it) or through the exported variables go in
// whatever they hold.
TEST_P(WebActionsTest, ValuesThatCannotGoInStopTheCommand)
{
    Exec("CREATE TABLE ran (n INTEGER)");
    const QString hostile = "it's \"q\"; echo pwned $(id) `id`";
    const struct {
        QString command; // the values attribute
        QString value;   // of box 1, and of the global slot A0
        QString message; // empty: the command runs and prints output
        QString output = QString();
    } cases[] = {
        {"echo ran $(( {{p1}} + 1 ))", "PATH=0",
         "控件1（{{p1}}）的值“PATH=0”在命令的算术式中，这里只能填十进制整数，命令没有运行。"},
        {"echo ran $(( {{A0}} ))", "1+1", "占位符{{A0}}的值“1+1”在命令的算术式中，这里只能填十进制整数，命令没有运行。"},
        {"cat &lt;&lt;'END'&#10;{{A0}}&#10;END", "x\nEND\necho ran",
         "占位符{{A0}}的值中有一行是“END”，与命令中嵌入文本（here-document）的结束行相同，会让它提前结束，命令没有运行。"},
        {"bash -c 'let x={{p1}}; echo ran'", "a[$(id)]",
         "控件1（{{p1}}）的值“a[$(id)]”在命令中会被 shell 当作命令再读一遍（eval、trap、alias 的参数，sh -c 等的命令文字，交给 shell "
         "的嵌入文本或管道），这里只能填字母、数字、汉字，中间可夹单个 . : @ % + / -，命令没有运行。"
         "要把任意文字交给里面的 shell，请把值作为参数传入并引用它，例如 sh -c '… \"$1\"' sh {{p1}}。"},
        {"eval &quot;echo ran {{p1}}&quot;", "x; id",
         "控件1（{{p1}}）的值“x; id”在命令中会被 shell 当作命令再读一遍（eval、trap、alias 的参数，sh -c 等的命令文字，交给 shell "
         "的嵌入文本或管道），这里只能填字母、数字、汉字，中间可夹单个 . : @ % + / -，命令没有运行。"
         "要把任意文字交给里面的 shell，请把值作为参数传入并引用它，例如 sh -c '… \"$1\"' sh {{p1}}。"},
        {"printf '%s' &quot;C:\\{{p1}}&quot;", "a b",
         "控件1（{{p1}}）的值“a b”所在的位置（紧跟在反斜杠之后，或在程序读不准的写法之后），程序不能确定 shell 会怎样读它，"
         "这里只能填字母、数字、汉字，中间可夹单个 . : @ % + / -，命令没有运行。"},
        {"echo &quot;${{p1}}&quot;", "HOME",
         "控件1（{{p1}}）的值不能放在命令中的这个位置（紧跟在 $ 或变量名之后、${…} 的变量名中、here-document 的结束词中），命令没有运行。"},
        {"echo x | sed 's/x/{{p1}}/'", "a/e",
         "控件1（{{p1}}）的值“a/e”在命令中会被另一个程序当作它自己的代码读（sed 的脚本、awk 的程序、perl -e、python3 -c、"
         "tar --to-command、git -c、find -exec 或 xargs 要运行的程序等），这里只能填字母、数字、汉字，中间可夹单个 . _ - @，"
         "命令没有运行。要把任意文字交给这些程序，请把值作为单独的参数传入（例如 awk 'BEGIN { print ARGV[1] }' {{p1}}）。"},
        {"echo x | sed 's/x/{{p1}}/'", "张三_2024", "", "张三_2024\n"},
        {"find . -maxdepth 0 -exec sh -c 'printf &quot;[%s]&quot; &quot;$1&quot;' sh {{p1}} \\;", hostile, "",
         "[" + hostile + "]"},
        {"echo ran $(( {{p1}} + 1 ))", "010", "", "ran 11\n"},
        {"cat &lt;&lt;'END'&#10;{{A0}}&#10;END", "x\n END", "", "x\n END\n"},
        {"printf '%s' &quot;C:\\{{p1}}&quot;", "报表2024", "", "C:\\报表2024"},
        {"bash -c 'printf %s {{p1}}'", "报表.2024", "", "报表.2024"},
        {"sh -c 'printf &quot;[%s]&quot; &quot;$1&quot;' sh {{p1}}", hostile, "", "[" + hostile + "]"},
        {"sh -c 'printf &quot;[%s]&quot; &quot;$tembra_p1&quot; &quot;$tembra_A0&quot;'; : {{A0}}", hostile, "",
         "[" + hostile + "][" + hostile + "]"},
    };
    int runs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        OpenWith("<run_sql><para_info run_sql='INSERT INTO ran VALUES (1)'/></run_sql><cmd target_ids='3' values=\""
                 + c.command + "\"><para_info_where><p value='1' where='{{self}}'/></para_info_where></cmd>");
        SetText(1, c.value);
        theApp().m_strGlobal[0] = c.value;
        SetText(3, "前");
        Fire(9);
        if (c.message.isEmpty()) {
            ++runs;
            EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("|").toStdString();
            EXPECT_EQ(Text(3), c.output);
            EXPECT_EQ(Text(4), "%72");
            continue;
        }
        EXPECT_EQ(m_messages, QStringList{c.message});
        EXPECT_EQ(Text(3), "前");
        EXPECT_EQ(Text(4), "");
    }
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ran"), QString::number(runs));
}

// A value that would begin an argument with "-" is an option to the
// program: refused, naming the box by its label, its reference and token,
// unless "--" ended the options; then a folder named -x is listed.
TEST_P(WebActionsTest, OptionValuesNeedTheEndOfOptions)
{
    TempFolder work;
    ASSERT_TRUE(QDir().mkpath(work.path() + "-x/inside"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path());
    for (const QString& command : {QString("ls {{p1}}"), QString("ls -- {{p1}}")}) {
        SCOPED_TRACE(command.toStdString());
        Open("<static id='20' pos='0,4,60,24' value='目录:'/><textbox id='8' pos='70,0,300,28' value=''/>"
             "<textbox id='9' pos='0,60,300,80' value=''/>"
             "<button id='29' pos='0,120,60,140' value='go'><ACTION><CLICK><cmd target_ids='9' values='"
             + command + "'><para_info_where><p value='8' where='{{self}}'/></para_info_where></cmd>"
                         "</CLICK></ACTION></button>");
        m_messages.clear();
        SetText(8, "-x");
        Fire(29);
        if (command.contains("--")) {
            EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("|").toStdString();
            EXPECT_EQ(Text(9), "inside\n");
        } else {
            EXPECT_EQ(m_messages, QStringList{"“目录”（控件8，{{p1}}）的值“-x”以 - 开头，放在命令参数的开头会被程序当作选项，"
                                              "命令没有运行。如果这里要能填以 - 开头的文字，请在命令中它之前写上 --"
                                              "（例如 ls -la -- {{p1}}）。"});
            EXPECT_EQ(Text(9), "");
        }
    }
    QDir::setCurrent(before);
}

// The selected row's key goes in where {{id?uid}} stands and travels in
// tembra_uid; without a selected row the command does not run.
TEST_P(WebActionsTest, CommandsTakeTheSelectedRowsKey)
{
    Open("<textbox id='3' pos='0,60,300,80' value=''/>"
         "<table id='7' pos='0,100,300,200'><PARA><col_info><col id='1' title='名称' width='60'/></col_info></PARA></table>"
         "<button id='9' pos='0,220,60,240' value='go'><ACTION><CLICK><cmd table_id='7' target_ids='3' "
         "values=\"printf '[%s][%s]' {{id?uid}} &quot;$tembra_uid&quot;\"/></CLICK></ACTION></button>");
    auto* grid = qobject_cast<CListCtrlEx*>(Control(7));
    ASSERT_TRUE(grid);
    const int row = grid->InsertRow(0, QString());
    grid->SetRowData(row, nullptr, "it's 12", 0);
    grid->SetItemText(row, 0, "甲");
    SetText(3, "前");
    Fire(9);
    EXPECT_EQ(Text(3), "前");
    grid->SelectRow(row, true);
    Fire(9);
    EXPECT_EQ(Text(3), "[it's 12][it's 12]");
}

TEST_P(WebActionsTest, ExitStatusesAreAnswers)
{
    // Whatever status a command ends with, its output goes to the target
    // and the list goes on.
    const struct {
        QString command;
        QString output; // what the target shows; empty: anything
    } answers[] = {
        {"echo broken; exit 4", "broken\n"},
        {"printf 'a\\n' | grep b", ""},
        {"no_such_program_tembra_29", ""},
    };
    for (const auto& c : answers) {
        SCOPED_TRACE(c.command.toStdString());
        OpenWith("<cmd target_ids='3' values=\"" + c.command + "\"/>");
        SetText(3, "前");
        Fire(9);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("|").toStdString();
        EXPECT_NE(Text(3), "前");
        if (!c.output.isEmpty()) {
            EXPECT_EQ(Text(3), c.output);
        }
        EXPECT_EQ(Text(4), "%72");
    }
    EXPECT_TRUE(Text(3).contains("no_such_program_tembra_29")) << "the shell's complaint is the output";

    // Without a target the output goes nowhere and the list goes on.
    OpenWith("<cmd values='echo quiet'/>");
    Fire(9);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(Text(4), "%72");
}

// However long a command runs, the event waits for it: past the busy
// window's delay the window comes up, and goes when the command ends by
// itself; its output arrives, the list goes on and the event commits.
TEST_P(WebActionsTest, LongCommandsAreWaitedFor)
{
    Exec("CREATE TABLE ran (n INTEGER)");
    OpenWith("<run_sql><para_info run_sql='INSERT INTO ran VALUES (1)'/></run_sql>"
             "<cmd target_ids='3' values='sleep 2.6; echo done'/>");
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { shown = shown || qobject_cast<Dialog_CommandBusy*>(QApplication::activeModalWidget()); });
    watch.start(100);
    Fire(9);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("|").toStdString();
    EXPECT_EQ(Text(3), "done\n");
    EXPECT_EQ(Text(4), "%72");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ran"), "1");
}

// 取消 in the busy window ends the command: the event fails with the reason,
// naming the command with its values as typed, what it wrote to the database
// is rolled back and the list stops.
TEST_P(WebActionsTest, ACancelledCommandFailsTheEvent)
{
    Exec("CREATE TABLE ran (n INTEGER)");
    OpenWith("<run_sql><para_info run_sql='INSERT INTO ran VALUES (1)'/></run_sql>"
             "<cmd target_ids='3' values='echo started {{p1}}; sleep 60'>"
             "<para_info_where><p value='1' where='{{self}}'/></para_info_where></cmd>");
    SetText(1, "it's");
    SetText(3, "前");
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* busy = qobject_cast<Dialog_CommandBusy*>(QApplication::activeModalWidget()))
            busy->findChild<QPushButton*>()->click();
    });
    cancel.start(100);
    QElapsedTimer timer;
    timer.start();
    Fire(9);
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_EQ(m_messages, QStringList{"命令已取消，本次操作未完成，已撤销它对数据的更改：\necho started it's; sleep 60"});
    EXPECT_EQ(Text(3), "前");
    EXPECT_EQ(Text(4), "");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM ran"), "0");
}

TEMBRA_ACTION_KINDS(WebActionsTest);

} // namespace
