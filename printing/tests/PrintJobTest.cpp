/*
 * Exercises the print actions end to end against a delivery note fixture. The actions covered are
 * per-section position offsets and printer choices kept in cfg.ini, direct versus dialog printing,
 * preview, cancellation and barcode errors. SetUp points the module folder at a temporary folder
 * and sends output to job.pdf there. It swaps the application printer's lookup, its printer dialog
 * and the message sink for fakes that count dialogs and collect messages; TearDown puts each of
 * them back so no test leaks settings into the next. A job ends by closing its frame, so tests
 * call Settle before checking what the job left behind.
 */
#include "AppPrinter.h"
#include "DeliveryNote.h"
#include "ExternalTool.h"
#include "FormPrinter.h"
#include "MapPrintSource.h"
#include "PrintActions.h"
#include "PrintFrame.h"
#include "PrintedText.h"
#include "TempFolder.h"
#include "files/IniFile.h"
#include "state/MessageSink.h"
#include "files/ModuleFolder.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPageLayout>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTest>

namespace
{

const QString Office = QStringLiteral("Office Laser");
// Long enough to draw the printer name warning checked in SetupStoresTheChoiceForEachTargetButton,
// yet still accepted by the fake lookup.
const QString LongName = QStringLiteral("Warehouse label printer number 2"); // 32 characters

class PrintJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // cfg.ini is read and written by relative name, so with the module folder overridden each
        // test starts with no stored sections.
        SetModuleFolderOverride(m_folder.path());
        FillDeliveryNote(m_source);
        ASSERT_TRUE(m_doc.LoadXml(DeliveryNoteXml()));
        // Only Office and LongName count as installed, so selecting any other name is ignored (the
        // "Gone" case below); the old lookup is kept for TearDown.
        m_oldLookup = CAppPrinter::Instance().SetPrinterLookup(
            [](const QString& name) { return name == Office || name == LongName; });
        // The fake dialog counts each showing, lets a test change the printer as a user would
        // through m_dialogChoice, and accepts or cancels as m_dialogAccepts says.
        m_oldDialog = CAppPrinter::Instance().SetPrinterDialog([this](QPrinter& printer, QWidget*) {
            ++m_dialogs;
            if (m_dialogChoice)
                m_dialogChoice(printer);
            return m_dialogAccepts;
        });
        m_oldSink = SetMessageSink([this](const QString& text) { m_messages << text; });
        // Sending output to a file lets a job's pages be read back as PDF; the file's absence
        // shows nothing was printed.
        CAppPrinter::Instance().SetOutputFile(m_folder.file(QStringLiteral("job.pdf")));
    }
    void TearDown() override
    {
        // The printer is a process-wide instance, so every hook set in SetUp is undone here or
        // later tests would see this fixture's fakes.
        CAppPrinter::Instance().SetOutputFile(QString());
        CAppPrinter::Instance().SetPrinterLookup(m_oldLookup);
        CAppPrinter::Instance().SetPrinterDialog(m_oldDialog);
        SetMessageSink(m_oldSink);
        SetModuleFolderOverride(QString());
    }

    // Lets closed frames go.
    static void Settle()
    {
        QCoreApplication::processEvents();
        // processEvents leaves deleteLater requests pending, so they are sent explicitly; after
        // this a QPointer to a closed frame reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString Ini(const QString& section, const QString& key) const
    {
        return ReadIniString(QStringLiteral("cfg.ini"), section, key);
    }

    TempFolder m_folder;
    MapPrintSource m_source;
    CXmlDocument m_doc;
    // Built on m_source, so it must stay declared after m_source: members are initialised in
    // declaration order.
    CFormPrinter m_printer{m_source};
    CAppPrinter::PrinterLookup m_oldLookup;
    CAppPrinter::PrinterDialog m_oldDialog;
    MessageSink m_oldSink;
    int m_dialogs = 0;
    bool m_dialogAccepts = true;
    std::function<void(QPrinter&)> m_dialogChoice;
    QStringList m_messages;
};

} // namespace

TEST_F(PrintJobTest, OffsetsAreStoredPerSection)
{
    QString left = QStringLiteral("x");
    QString top = QStringLiteral("x");
    // An unset section reads as 0 for both offsets, overwriting whatever the out-parameters held.
    PrintActions::PrintPosGet(QStringLiteral("B37_5"), left, top);
    EXPECT_EQ(left, QStringLiteral("0"));
    EXPECT_EQ(top, QStringLiteral("0"));

    PrintActions::PrintPosSetup(QStringLiteral("B37_5"), QStringLiteral("12"), QStringLiteral("-30"));
    // An empty target gives the section B_5, and an empty top reads back as 0.
    PrintActions::PrintPosSetup(QStringLiteral("B_5"), QStringLiteral("7"), QString());
    EXPECT_EQ(Ini(QStringLiteral("B37_5"), QStringLiteral("POS_LEFT")), QStringLiteral("12"));
    EXPECT_EQ(Ini(QStringLiteral("B37_5"), QStringLiteral("POS_TOP")), QStringLiteral("-30"));
    PrintActions::PrintPosGet(QStringLiteral("B37_5"), left, top);
    EXPECT_EQ(left, QStringLiteral("12"));
    EXPECT_EQ(top, QStringLiteral("-30"));
    PrintActions::PrintPosGet(QStringLiteral("B_5"), left, top);
    EXPECT_EQ(left, QStringLiteral("7"));
    EXPECT_EQ(top, QStringLiteral("0"));
}

TEST_F(PrintJobTest, ApplicationPrinterKeepsNamePaperAndOrientation)
{
    CAppPrinter& app = CAppPrinter::Instance();
    // Paper and orientation travel as number strings: 9 becomes A4 and 2 landscape on the
    // QPrinter.
    app.SelectPrinterByName(Office, QStringLiteral("9"), QStringLiteral("2"));
    QString name, size, orientation;
    ASSERT_TRUE(app.GetPrinterSettings(name, size, orientation));
    EXPECT_EQ(name, Office);
    EXPECT_EQ(size, QStringLiteral("9"));
    EXPECT_EQ(orientation, QStringLiteral("2"));
    QPrinter printer;
    app.ApplyTo(printer);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);

    // Selecting what was read selects the same; a printer no longer
    // installed changes nothing.
    app.SelectPrinterByName(name, size, orientation);
    app.SelectPrinterByName(QStringLiteral("Gone"), QStringLiteral("8"), QStringLiteral("1"));
    QString again[3];
    ASSERT_TRUE(app.GetPrinterSettings(again[0], again[1], again[2]));
    EXPECT_EQ(again[0], Office);
    EXPECT_EQ(again[1], QStringLiteral("9"));
    EXPECT_EQ(again[2], QStringLiteral("2"));

    // A size given as text rather than a number reads back as 0.
    app.SelectPrinterByName(Office, QStringLiteral("A4"), QStringLiteral("1"));
    ASSERT_TRUE(app.GetPrinterSettings(name, size, orientation));
    EXPECT_EQ(size, QStringLiteral("0"));
    EXPECT_EQ(orientation, QStringLiteral("1"));
}

TEST_F(PrintJobTest, SetupStoresTheChoiceForEachTargetButton)
{
    // Seeds button 2's own section. The targets end up with this name but with the paper and
    // orientation the fake dialog picks.
    WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("B37_2"), QStringLiteral("PNAME"), Office);
    WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("B37_2"), QStringLiteral("PSIZE"), QStringLiteral("9"));
    WriteIniString(QStringLiteral("cfg.ini"), QStringLiteral("B37_2"), QStringLiteral("PORIE"), QStringLiteral("1"));
    m_dialogChoice = [](QPrinter& printer) {
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageOrientation(QPageLayout::Landscape);
    };
    // The semicolon list names the target buttons: each gets its own section (B37_3, B37_7), B37_0
    // stays untouched, and the returned name is the calling button's section.
    EXPECT_EQ(PrintActions::PrintSetup(QStringLiteral("37"), 2, QStringLiteral("3;7")), QStringLiteral("B37_2"));
    EXPECT_EQ(m_dialogs, 1);
    for (const QString& section : {QStringLiteral("B37_3"), QStringLiteral("B37_7")}) {
        SCOPED_TRACE(section.toStdString());
        EXPECT_EQ(Ini(section, QStringLiteral("PNAME")), Office);
        EXPECT_EQ(Ini(section, QStringLiteral("PSIZE")), QStringLiteral("11")); // A5
        EXPECT_EQ(Ini(section, QStringLiteral("PORIE")), QStringLiteral("2"));
    }
    EXPECT_TRUE(Ini(QStringLiteral("B37_0"), QStringLiteral("PNAME")).isEmpty());
    EXPECT_TRUE(m_messages.isEmpty());

    // A long printer name is stored all the same, with a warning.
    CAppPrinter::Instance().SelectPrinterByName(LongName, QStringLiteral("9"), QStringLiteral("1"));
    // An empty target gives B_5; the name is stored and exactly one warning reaches the sink.
    PrintActions::PrintSetup(QString(), 4, QStringLiteral("5"));
    EXPECT_EQ(Ini(QStringLiteral("B_5"), QStringLiteral("PNAME")), LongName);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral(
                              "打印机名字符数不能超过30个，如果打印不正常，请修改打印机名后,重新选择设置")});
}

TEST_F(PrintJobTest, DirectJobPrintsEveryPageAndGoesOnWithTheBatch)
{
    // Skipped without pdftotext, since the pages are checked by reading the PDF back.
    SKIP_WITHOUT_TOOL("pdftotext");
    CAppPrinter::Instance().SelectPrinterByName(Office, QStringLiteral("9"), QStringLiteral("1"));
    // The print values act as a batch. After a printed job the first is dropped, the next (12) is
    // written into control 1, and button 9 is clicked to run the next step.
    m_printer.m_arrPrintValues = {QStringLiteral("11"), QStringLiteral("12")};
    // Inserting is_direct="1" before name_id makes the job print without showing the dialog.
    ASSERT_TRUE(m_doc.LoadXml(DeliveryNoteXml().replace(QStringLiteral("name_id="), QStringLiteral("is_direct=\"1\" name_id="))));
    QPointer<CPrintFrame> frame =
        PrintActions::Print(m_printer, m_source, *m_doc.GetRoot(), QStringLiteral("37"), 9, false);
    EXPECT_EQ(m_dialogs, 0);
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("DN-0042"));
    // The job records B37_9 (target 37, button 9) as the section it takes its settings from.
    EXPECT_EQ(m_printer.m_strPrintSection, QStringLiteral("B37_9"));
    Settle();
    // A direct job closes its own frame once printed.
    EXPECT_TRUE(frame.isNull());

    const auto pages = ReadPdfWords(m_folder.file(QStringLiteral("job.pdf")));
    // The delivery note spans three pages, each footer numbering itself out of 3.
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(PageText(pages[p]).contains(QStringLiteral("第 %1/3 页").arg(p + 1)));
    EXPECT_EQ(m_printer.m_arrPrintValues, QStringList{QStringLiteral("12")});
    EXPECT_EQ(m_source.texts.value(1), QStringLiteral("12"));
    EXPECT_EQ(m_source.clicks, QList<int>{9});
}

TEST_F(PrintJobTest, DirectFlagMayComeFromAControl)
{
    const struct
    {
        QString text;
        int dialogs;
    } cases[] = {{QString(), 1}, {QStringLiteral("0"), 1}, {QStringLiteral("1"), 0}, {QStringLiteral("是"), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m_dialogs = 0;
        // Each pass reloads the document and resets the count, so passes don't affect one another.
        m_source.texts[12] = c.text;
        ASSERT_TRUE(m_doc.LoadXml(DeliveryNoteXml().replace(QStringLiteral("name_id="), QStringLiteral("is_direct=\"12\" name_id="))));
        PrintActions::Print(m_printer, m_source, *m_doc.GetRoot(), QStringLiteral("37"), 9, false);
        Settle();
        EXPECT_EQ(m_dialogs, c.dialogs);
    }
}

TEST_F(PrintJobTest, CancelledPrinterDialogEndsTheJobAndItsBatch)
{
    m_dialogAccepts = false;
    m_printer.m_arrPrintValues = {QStringLiteral("11"), QStringLiteral("12")};
    QPointer<CPrintFrame> frame =
        PrintActions::Print(m_printer, m_source, *m_doc.GetRoot(), QStringLiteral("37"), 9, false);
    EXPECT_EQ(m_dialogs, 1);
    Settle();
    EXPECT_TRUE(frame.isNull());
    // A cancelled dialog drops the whole batch: no values left, no next click and nothing printed.
    EXPECT_TRUE(m_printer.m_arrPrintValues.isEmpty());
    EXPECT_TRUE(m_source.clicks.isEmpty());
    EXPECT_FALSE(QFile::exists(m_folder.file(QStringLiteral("job.pdf"))));
}

// Escape closes the preview as its close button does.
TEST_F(PrintJobTest, PreviewShowsThePagesMaximisedAndEscapeEndsItWithoutABatchStep)
{
    m_printer.m_arrPrintValues = {QStringLiteral("11"), QStringLiteral("12")};
    QPointer<CPrintFrame> frame =
        PrintActions::Print(m_printer, m_source, *m_doc.GetRoot(), QStringLiteral("37"), 9, true);
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("打印预览DN-0042"));
    // The preview opens maximised and shows all three pages without asking for a printer.
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    ASSERT_NE(frame->View()->PreviewWidget(), nullptr);
    frame->View()->PreviewWidget()->updatePreview();
    EXPECT_EQ(frame->View()->PreviewWidget()->pageCount(), 3);
    EXPECT_EQ(m_dialogs, 0);

    frame->activateWindow();
    // Key events only reach an active window, so the test waits for activation before sending
    // Escape.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame->View()->PreviewWidget(), Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(frame.isNull());
    // Closing a preview is no batch step: both values stay and no button is clicked.
    EXPECT_EQ(m_printer.m_arrPrintValues.size(), 2);
    EXPECT_TRUE(m_source.clicks.isEmpty());
    EXPECT_FALSE(QFile::exists(m_folder.file(QStringLiteral("job.pdf"))));
}

TEST_F(PrintJobTest, RefusedBarCodeIsReportedAfterTheJob)
{
    // The text in control 4 feeds the barcode and starts with a character the barcode refuses.
    m_source.texts[4] = QStringLiteral("订单-42");
    ASSERT_TRUE(m_doc.LoadXml(DeliveryNoteXml().replace(QStringLiteral("name_id="), QStringLiteral("is_direct=\"1\" name_id="))));
    PrintActions::Print(m_printer, m_source, *m_doc.GetRoot(), QStringLiteral("37"), 9, false);
    // The refusal is collected while the pages are drawn and reported once, after the job, not
    // once per page.
    Settle();
    // Three pages, one message.
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("条码不能编码字符“订”(第1个字符)")});
}
