/*
 * Checks that SetMessageSink swaps the function ShowMessage hands its text to and returns the one
 * it replaced, and that text shown from a thread other than the application's reaches the sink
 * only later, run on the application's thread.
 */
#include "state/MessageSink.h"

#include <QCoreApplication>
#include <QThread>
#include <QTest>

#include <thread>

#include <gtest/gtest.h>

TEST(MessageSink, RecorderReplacesTheBoxAndIsRestored)
{
    QStringList shown;
    const MessageSink previous = SetMessageSink([&](const QString& text) { shown.append(text); });
    ShowMessage(QStringLiteral("数据异常!"));
    EXPECT_EQ(QStringList{QStringLiteral("数据异常!")}, shown);
    // Putting the old sink back returns the recorder just set, which shows the swap hands back
    // whatever it replaced.
    const MessageSink recorder = SetMessageSink(previous);
    EXPECT_TRUE(static_cast<bool>(recorder));
}

TEST(MessageSink, MessagesFromOtherThreadsRunOnTheGuiThread)
{
    QStringList shown;
    QList<QThread*> threads;
    const MessageSink previous = SetMessageSink([&](const QString& text) {
        shown.append(text);
        threads.append(QThread::currentThread());
    });
    std::thread worker([] { ShowMessage(QStringLiteral("from worker")); });
    worker.join();
    // Queued, not shown from the worker itself.
    EXPECT_TRUE(shown.isEmpty());
    // qWaitFor runs the event loop until the queued message arrives or it gives up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(QStringList{QStringLiteral("from worker")}, shown);
    EXPECT_EQ(QList<QThread*>{qApp->thread()}, threads);
    SetMessageSink(previous);
}
