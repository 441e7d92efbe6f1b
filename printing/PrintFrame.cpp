/*
 * Hosts one print job of a CFormPrinter in a window. PrintNow prints at once, after the printer
 * dialog unless the job is direct. Preview shows a QPrintPreviewWidget that redraws through the
 * same page callbacks. A run goes through OnPreparePrinting, OnBeginPrinting for the count,
 * OnPrint per page, then OnEndPrinting, which reports the form's errors and tells the form the job
 * ended.
 */
#include "PrintFrame.h"

#include "AppPrinter.h"
#include "FormPrinter.h"
#include "PrintTexts.h"
#include "state/MessageSink.h"

#include <QAction>
#include <QCloseEvent>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

CPrintFrame::CPrintFrame(CFormPrinter* form, bool direct, QWidget* parent)
    : QMainWindow(parent)
    , m_pForm(form)
    , m_bDirect(direct)
{
    setAttribute(Qt::WA_DeleteOnClose);
    OnCreateClient();
}

CPrintFrame::~CPrintFrame() = default;

void CPrintFrame::OnCreateClient()
{
    m_pView = new CPrintView(this);
    m_pView->m_bDirect = m_bDirect;
    setCentralWidget(m_pView);
}

void CPrintFrame::closeEvent(QCloseEvent* event)
{
    // A preview still open reports its end once, as a preview.
    m_pView->OnEndPrintPreview();
    QMainWindow::closeEvent(event);
}

CPrintView::CPrintView(CPrintFrame* frame)
    : QWidget(frame)
    , m_frame(frame)
{
    CAppPrinter::Instance().ApplyTo(m_printer);
}

void CPrintView::PrintNow()
{
    m_frame->showMinimized();
    m_bCloseAfterPrint = true;
    if (!OnPreparePrinting())
        return;
    QPainter painter;
    // A printer that cannot start cancels the form's queued values before the frame closes.
    if (!painter.begin(&m_printer)) {
        if (m_frame->m_pForm)
            m_frame->m_pForm->OnPrintCancelled();
        ShowMessage(PrintTexts::PrinterNotReady);
        CloseFrame();
        return;
    }
    const int pages = OnBeginPrinting();
    // A page range chosen in the printer dialog, else every page.
    const int first = m_printer.fromPage() > 0 ? std::max(1, m_printer.fromPage()) : 1;
    const int last = m_printer.toPage() > 0 ? std::min(pages, m_printer.toPage()) : pages;
    for (int page = first; page <= last; ++page) {
        if (page > first)
            m_printer.newPage();
        OnPrint(painter, page);
    }
    painter.end();
    // Errors and the end notice come only after the painter has finished the job.
    OnEndPrinting(false);
    if (m_bCloseAfterPrint)
        CloseFrame();
}

void CPrintView::Preview()
{
    // The whole screen also where no window manager maximises windows.
    if (const QScreen* screen = m_frame->screen())
        m_frame->setGeometry(screen->availableGeometry());
    m_frame->showMaximized();
    // Shown to be worked: its keys (Escape) reach it also where no window
    // manager gives a new window the focus.
    m_frame->activateWindow();
    m_bCloseAfterPrint = false;
    m_bPreviewOpen = true;

    auto* toolBar = m_frame->addToolBar(PrintTexts::PreviewTitle);
    toolBar->setMovable(false);
    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setZoomMode(QPrintPreviewWidget::FitInView);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_preview);
    toolBar->addAction(PrintTexts::PreviewPrint, this, &CPrintView::PrintFromPreview);
    toolBar->addAction(PrintTexts::PreviewZoomIn, m_preview, [this] { m_preview->zoomIn(); });
    toolBar->addAction(PrintTexts::PreviewZoomOut, m_preview, [this] { m_preview->zoomOut(); });
    // Escape closes the preview as its close button does.
    QAction* close = toolBar->addAction(PrintTexts::PreviewClose, m_frame, &QWidget::close);
    close->setShortcut(QKeySequence::Cancel);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &CPrintView::RenderPreview);
    m_preview->updatePreview();
}

bool CPrintView::OnPreparePrinting()
{
    // Direct jobs skip the dialog. Cancelling it clears the form's queue and closes the frame.
    if (m_bDirect || CAppPrinter::Instance().AskPrinter(m_printer, m_frame))
        return true;
    if (m_frame->m_pForm)
        m_frame->m_pForm->OnPrintCancelled();
    CloseFrame();
    return false;
}

int CPrintView::OnBeginPrinting()
{
    return m_frame->m_pForm ? m_frame->m_pForm->OnPrintBegin() : 0;
}

void CPrintView::OnPrint(QPainter& painter, int page)
{
    if (m_frame->m_pForm)
        m_frame->m_pForm->OnPrintPage(painter, m_printer, page);
}

void CPrintView::OnEndPrinting(bool preview)
{
    if (!m_frame->m_pForm)
        return;
    // Errors are taken before OnPrintEnd, which may post a click for the next queued value.
    const QStringList errors = m_frame->m_pForm->TakeErrors();
    m_frame->m_pForm->OnPrintEnd(preview);
    if (!errors.isEmpty())
        ShowMessage(errors.join(u'\n'));
}

// The preview draws the pages again whenever it needs them.
void CPrintView::RenderPreview(QPrinter* printer)
{
    QPainter painter(printer);
    const int pages = OnBeginPrinting();
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            printer->newPage();
        OnPrint(painter, page);
    }
}

void CPrintView::PrintFromPreview()
{
    // Clearing the flag first keeps the later close from reporting a preview end after this print
    // has reported its own.
    m_bPreviewOpen = false;
    m_bCloseAfterPrint = true;
    PrintNow();
}

void CPrintView::OnEndPrintPreview()
{
    if (!m_bPreviewOpen)
        return;
    m_bPreviewOpen = false;
    OnEndPrinting(true);
}

// Closing from inside a step of the job would delete the frame under it.
void CPrintView::CloseFrame()
{
    QTimer::singleShot(0, m_frame, &QWidget::close);
}
