/*
 * Tests loading a form description with CFormDescription and reading its head with CFormHead:
 * which texts are refused and with which error, the size and nesting limits checked before
 * anything is built, lookups of the init action, hotkeys, event actions and popup forms, and how
 * head attributes are parsed and a form is centred on screen. MessageRecorder installs a sink that
 * collects reported texts and restores the previous one when destroyed; Form is a sample
 * description shared by several tests.
 */
#include "FormDescription.h"
#include "FormHead.h"
#include "FormTexts.h"
#include "state/MessageSink.h"

#include <gtest/gtest.h>

namespace {

// It restores the previous sink only on destruction, so it must live as long as the calls whose
// messages it collects.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        m_previous = SetMessageSink([this](const QString& text) { messages << text; });
    }
    ~MessageRecorder() { SetMessageSink(m_previous); }
    QStringList messages;

private:
    MessageSink m_previous;
};

// Root id 0; a head with each attribute CFormHead reads, hotkeys 3 to 7 and 5 to 8 and an INIT
// action with connstr; a button 7 with a logged CLICK, and a popup form id 5 with its own button
// 7.
const char* const Form = R"(<html version='1.0' id='0'>
  <head title='入库' style='2' pos='10,20,410,320' scroll='900,1200' bg='1' thread_id='3'
        time_split='1500' parent_btn='4' in_id='5' popup='x:25:3;4:7' type='t1' draw_method='1'>
    <in_id>1</in_id>
    <HOTKEY><para_info><key id='3' value='7'/><key id='5' value='8'/></para_info></HOTKEY>
    <ACTION><INIT connstr='c'><run_sql/></INIT></ACTION>
  </head>
  <body>
    <dialog><button id='7'><ACTION><CLICK log='1'><run_sql/></CLICK></ACTION></button></dialog>
    <popup><html id='5'><body><dialog><button id='7'><ACTION><CLICK/></ACTION></button></dialog></body></html></popup>
  </body>
</html>)";

} // namespace

TEST(FormDescription, RefusesWhatIsNotAForm)
{
    CFormDescription doc;
    QString error;
    EXPECT_FALSE(doc.LoadForm("<html><head>", error));
    EXPECT_EQ(error, FormTexts::NotXml);
    EXPECT_FALSE(doc.LoadForm("", error));
    EXPECT_EQ(error, FormTexts::NotXml);
    EXPECT_FALSE(doc.LoadForm("<form><head title='x'/></form>", error));
    EXPECT_EQ(error, FormTexts::NoHtmlRoot);
    EXPECT_TRUE(CXmlNode(doc.GetRoot()).IsNull());
    EXPECT_TRUE(doc.LoadForm(CFormDescription::EmptyForm, error));
    EXPECT_TRUE(error.isEmpty());
    // EmptyForm loads and clears the error, but it has no head, so GetHead gives a null node.
    EXPECT_TRUE(CXmlNode(doc.GetHead()).IsNull());
}

// A form too large to open is refused before anything is built, with what
// it has and the most allowed; controls of container pages count, those of
// popup forms (built when they open) do not. However deep its elements or
// pages nest, it is read without recursion.
TEST(FormDescription, RefusesAFormTooLargeToOpen)
{
    const auto controls = [](int count) { return QStringLiteral("<static/>").repeated(count); };
    const auto form = [](const QString& dialog, const QString& rest = QString()) {
        return QStringLiteral("<html id='0'><body><dialog>%1</dialog>%2</body></html>").arg(dialog, rest);
    };
    // A page form whose controls count toward the total once it is placed in a panel.
    const auto page = [&](int count) {
        return QStringLiteral("<html id='9'><body><dialog>%1</dialog></body></html>").arg(controls(count));
    };
    // Pages of panels on pages of panels, depth levels deep, the innermost
    // with one control.
    const auto nestedPages = [](int depth) {
        // Each level is a panel holding a page, so depth d holds d panels plus the one static:
        // nestedPages(Levels) has Levels + 1 controls.
        return QStringLiteral("<panel><html id='9'><body><dialog>").repeated(depth) + QStringLiteral("<static/>")
             + QStringLiteral("</dialog></body></html></panel>").repeated(depth);
    };
    const int deepest = CFormDescription::MaxPageDepth;
    constexpr int Levels = 100'000;
    const int most = CFormDescription::MaxFormControls;
    const QString atMost = form(controls(most));
    // Padded with a comment to the longest text that opens.
    const QString longest = QString(atMost).insert(atMost.indexOf(u"<body>"),
        QStringLiteral("<!--%1-->").arg(QString(CFormDescription::MaxFormLength - atMost.size() - 7, u'x')));
    // The comment wrapper adds seven characters, four before the x's and three after, so the
    // padded text is exactly MaxFormLength long.
    ASSERT_EQ(longest.size(), CFormDescription::MaxFormLength);
    // Worked counts: the container case holds most - 10 statics, one panel and two pages of 5,
    // most + 1 in all; pages nested Levels deep break both limits and report the control count,
    // while most - 1 levels hold exactly most controls and so report the depth; popup pages and
    // divs do not count.
    const struct
    {
        const char* what;
        QString text;
        QString error; // empty: it opens
    } cases[] = {
        {"the most controls", atMost, {}},
        {"one control more", form(controls(most + 1)), FormTexts::FormTooManyControls.arg(most + 1).arg(most)},
        {"pages of a container count",
         form(controls(most - 10) + QStringLiteral("<panel>%1%2</panel>").arg(page(5), page(5))),
         FormTexts::FormTooManyControls.arg(most + 1).arg(most)},
        {"popup forms do not", form(controls(most), QStringLiteral("<popup>%1</popup>").arg(page(most))), {}},
        {"pages nested as deep as they may", form(nestedPages(deepest)), {}},
        {"one level deeper", form(nestedPages(deepest + 1)), FormTexts::PagesNestedTooDeep.arg(deepest + 1).arg(deepest)},
        {"pages nested 100,000 deep", form(nestedPages(Levels)),
         FormTexts::FormTooManyControls.arg(Levels + 1).arg(most)},
        {"pages nested 20,000 deep, within the controls", form(nestedPages(most - 1)),
         FormTexts::PagesNestedTooDeep.arg(most - 1).arg(deepest)},
        {"100,000 levels of elements that are no controls",
         form(QStringLiteral("<div>").repeated(Levels) + QStringLiteral("</div>").repeated(Levels)), {}},
        {"the longest text", longest, {}},
        {"one character more", longest + u' ',
         FormTexts::FormTooLong.arg(CFormDescription::MaxFormLength + 1).arg(CFormDescription::MaxFormLength)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFormDescription doc;
        // Seeded with a text, so the check sees that a successful load empties it.
        QString error = QStringLiteral("before");
        EXPECT_EQ(doc.LoadForm(c.text, error), c.error.isEmpty());
        EXPECT_EQ(error, c.error);
        // A refused form keeps no root, which shows the refusal comes before anything is built.
        EXPECT_EQ(CXmlNode(doc.GetRoot()).IsNull(), !c.error.isEmpty());
    }
}

TEST(FormDescription, FindsTheFormsOwnPaths)
{
    CFormDescription doc;
    QString error;
    ASSERT_TRUE(doc.LoadForm(Form, error));
    EXPECT_EQ(CXmlNode(doc.GetInitAction()).GetAttribute("connstr"), "c");
    EXPECT_EQ(doc.FindHotKeyValue(3), 7);
    EXPECT_EQ(doc.FindHotKeyValue(5), 8);
    EXPECT_FALSE(doc.FindHotKeyValue(4).has_value());

    // Events are found by form id, control tag, control id and event name; changing any one of
    // them misses.
    EXPECT_EQ(CXmlNode(doc.FindEventAction("0", "button", 7, "CLICK")).GetAttribute("log"), "1");
    EXPECT_FALSE(CXmlNode(doc.FindEventAction("5", "button", 7, "CLICK")).IsNull());
    EXPECT_TRUE(CXmlNode(doc.FindEventAction("0", "button", 7, "DCLICK")).IsNull());
    EXPECT_TRUE(CXmlNode(doc.FindEventAction("0", "textbox", 7, "CLICK")).IsNull());
    EXPECT_TRUE(CXmlNode(doc.FindEventAction("0' or '1'='1", "button", 7, "CLICK")).IsNull());
    EXPECT_TRUE(CXmlNode(doc.FindEventAction("a\"b'c", "button", 7, "CLICK")).IsNull());

    const CXmlNode body = CXmlNode(doc.GetRoot()).GetChild("body");
    // FindPopupForm is static and searches below the node it is given, here the root's body.
    EXPECT_EQ(CXmlNode(CFormDescription::FindPopupForm(body, "5")).GetAttribute("id"), "5");
    EXPECT_TRUE(CXmlNode(CFormDescription::FindPopupForm(body, "6")).IsNull());
    // The id is compared as text, never read as a number or a path.
    EXPECT_TRUE(CXmlNode(CFormDescription::FindPopupForm(body, "05")).IsNull());
    EXPECT_TRUE(CXmlNode(CFormDescription::FindPopupForm(body, "5 or 1=1")).IsNull());
    EXPECT_TRUE(CXmlNode(CFormDescription::FindPopupForm(body, "x] | //*[1")).IsNull());
}

TEST(FormDescription, AMenuFormWithAnotherRootIdFindsNoEvents)
{
    CFormDescription doc;
    QString error;
    ASSERT_TRUE(doc.LoadForm("<html id='5'><body><dialog><button id='1'><ACTION><CLICK/>"
                             "</ACTION></button></dialog></body></html>", error));
    // Events of a root with id 5 are found under that id only, not under 0.
    EXPECT_TRUE(CXmlNode(doc.FindEventAction("0", "button", 1, "CLICK")).IsNull());
    EXPECT_FALSE(CXmlNode(doc.FindEventAction("5", "button", 1, "CLICK")).IsNull());
}

TEST(FormDescription, SubFormHeadNeverStandsInForTheRoots)
{
    CFormDescription doc;
    QString error;
    ASSERT_TRUE(doc.LoadForm("<html id='0'><popup><html id='5'><head title='sub'/></html></popup>"
                             "</html>", error));
    // The head of a popup's html is not taken as the root's head.
    EXPECT_TRUE(CXmlNode(doc.GetHead()).IsNull());
}

TEST(FormHead, ReadsEveryAttribute)
{
    CFormDescription doc;
    QString error;
    ASSERT_TRUE(doc.LoadForm(Form, error));
    const CFormHead head = CFormHead::Read(doc.GetHead());
    EXPECT_EQ(head.title, QStringLiteral("入库"));
    EXPECT_EQ(head.style, 2);
    EXPECT_EQ(head.bg, 1);
    EXPECT_EQ(head.threadId, 3);
    EXPECT_EQ(head.timeSplit, 1500);
    EXPECT_TRUE(head.HasTimer());
    EXPECT_EQ(head.parentBtn, 4);
    EXPECT_EQ(head.inId, 5);
    // inIdSwitch comes from the in_id child element, apart from the in_id attribute read as 5.
    EXPECT_TRUE(head.inIdSwitch);
    EXPECT_EQ(head.popup, "x:25:3;4:7");
    EXPECT_EQ(head.type, "t1");
    EXPECT_EQ(head.drawMethod, "1");
    EXPECT_EQ(head.ScrollSizes(), QList<int>({900, 1200}));
    RectLTRB pos;
    ASSERT_TRUE(head.ReadPos(pos));
    EXPECT_EQ(pos.left, 10);
    EXPECT_EQ(pos.bottom, 320);
}

TEST(FormHead, InputSwitchIsANonZeroNumber)
{
    // The in_id attribute is 2 in every case, so only the child element decides: the text 1 turns
    // it on, while 0, empty, a non-number and no element leave it off.
    for (const auto& [text, on] : {std::pair{"<in_id>1</in_id>", true}, {"<in_id>0</in_id>", false},
                                   {"<in_id/>", false}, {"<in_id>abc</in_id>", false}, {"", false}}) {
        CFormDescription doc;
        QString error;
        ASSERT_TRUE(doc.LoadForm(QStringLiteral("<html><head in_id='2'>%1</head></html>").arg(text), error));
        EXPECT_EQ(CFormHead::Read(doc.GetHead()).inIdSwitch, on) << text;
    }
}

TEST(FormHead, PositionTextsThatAreNotFourNumbersAreReported)
{
    MessageRecorder recorder;
    CFormHead head;
    RectLTRB pos;
    head.pos = "0";
    // The text 0 is refused without a message, unlike the three texts below, each reported once.
    EXPECT_FALSE(head.ReadPos(pos));
    EXPECT_TRUE(recorder.messages.isEmpty());
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5"}) {
        head.pos = bad;
        EXPECT_FALSE(head.ReadPos(pos)) << bad;
    }
    EXPECT_EQ(recorder.messages,
              QStringList(3, QStringLiteral("矩形数据格式错误")));
}

TEST(FormHead, CentresInTheScreenLeftOfTheMainWindow)
{
    struct Case { RectLTRB pos; QRect expected; };
    const QSize screen(1325, 800);
    // The expected rects imply an area 1000 wide: a 400-wide form at x 300 is (1000 - 400) / 2,
    // and y 250 is (800 - 300) / 2. A pos of 10,20 adds to both, a form wider than 1000 gets x 0,
    // and a 900-high one gets y -50.
    const Case cases[] = {
        {{0, 0, 400, 300}, QRect(300, 250, 400, 300)},
        {{10, 20, 410, 320}, QRect(310, 270, 400, 300)},
        {{0, 0, 1200, 900}, QRect(0, -50, 1200, 900)}, // too wide: no horizontal offset
        {{0, 0, 0, 0}, QRect(500, 400, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentredFormRect(c.pos, screen), c.expected) << c.pos.right;
    // With extreme coordinates only a non-negative width is checked.
    const QRect huge = CentredFormRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, screen);
    EXPECT_GE(huge.width(), 0);
}
