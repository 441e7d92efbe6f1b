/*
 * Sends user messages and yes/no questions either to a replaceable sink or to a default
 * application-modal box. Both sinks live under one mutex, and each call copies its sink out before
 * running it. A sink may therefore call SetMessageSink or SetQuestionSink without deadlocking.
 * ShowMessage hands calls from other threads to the GUI thread, while AskYesNo runs on whatever
 * thread calls it. Without a widget application, messages go to qWarning and questions answer
 * false.
 */
#include "state/MessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QtDebug>

namespace {

QMutex sinkMutex;
MessageSink currentSink;
QuestionSink currentQuestion;

void ShowMessageBox(const QString& text, const QString& caption)
{
    // Without a widget application there is nothing to show a box on.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning().noquote() << text;
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, caption.isEmpty() ? QApplication::applicationDisplayName() : caption,
                    text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    // A path or link the text names can be selected and copied from the box.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

void RunSink(const QString& text, const QString& caption)
{
    MessageSink sink;
    {
        QMutexLocker lock(&sinkMutex);
        sink = currentSink;
    }
    if (sink)
        sink(text);
    else
        ShowMessageBox(text, caption);
}

} // namespace

void ShowMessage(const QString& text)
{
    ShowMessage(text, QString());
}

void ShowMessage(const QString& text, const QString& caption)
{
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object there is no GUI thread to post to, so the sink runs on the
    // calling thread.
    if (!app || QThread::currentThread() == app->thread()) {
        RunSink(text, caption);
        return;
    }
    // The lambda captures text and caption by value, because the caller's strings may be gone by
    // the time the queued call runs.
    QMetaObject::invokeMethod(app, [text, caption] { RunSink(text, caption); }, Qt::QueuedConnection);
}

MessageSink SetMessageSink(MessageSink sink)
{
    QMutexLocker lock(&sinkMutex);
    // Returning the sink it replaces lets the caller restore it later.
    MessageSink previous = std::move(currentSink);
    currentSink = std::move(sink);
    return previous;
}

bool AskYesNo(const QString& text, const QString& caption)
{
    QuestionSink sink;
    {
        QMutexLocker lock(&sinkMutex);
        sink = currentQuestion;
    }
    if (sink)
        return sink(text, caption);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // Unlike ShowMessageBox, an empty caption is passed as is, with no fallback to the
    // application's display name.
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

QuestionSink SetQuestionSink(QuestionSink sink)
{
    QMutexLocker lock(&sinkMutex);
    QuestionSink previous = std::move(currentQuestion);
    currentQuestion = std::move(sink);
    return previous;
}
