#include "tracker/window/receiver_tasks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTest>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/stop_signal.h"

namespace tarvel::kestrow {
namespace {

TEST(ReceiverTasks, RunInOrderOffTheUiThreadAndReportBackOnIt) {
    QObject context;
    ReceiverTaskRunner runner(&context);
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<int> ran;  // written by the worker, read after its done
    std::vector<int> done;
    std::atomic<bool> off_ui{true};
    for (int i = 0; i < 3; ++i) {
        runner.post(
            [&, i](ReceiverTaskRunner::Control&) {
                off_ui = off_ui && std::this_thread::get_id() != ui;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ran.push_back(i);
            },
            [&, i] {
                EXPECT_EQ(std::this_thread::get_id(), ui);
                done.push_back(i);
            });
    }
    EXPECT_TRUE(runner.busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runner.busy(); }));
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(off_ui);
}

TEST(ReceiverTasks, AFailingTaskStillReportsBack) {
    QObject context;
    ReceiverTaskRunner runner(&context);
    bool done = false;
    runner.post([](ReceiverTaskRunner::Control&) { throw std::runtime_error("port in use"); },
                [&] { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
    EXPECT_FALSE(runner.busy());
}

TEST(ReceiverTasks, ShutdownCancelsTheRunningTaskAndDropsTheRest) {
    QObject context;
    ReceiverTaskRunner runner(&context);
    StopSignal started;
    StopSignal give_up;  // what the cancel hook makes a long wait do
    std::atomic<bool> second_ran{false};
    bool any_done = false;
    runner.post(
        [&](ReceiverTaskRunner::Control& control) {
            control.set_cancel_hook([&] { give_up.set(); });
            started.set();
            give_up.wait_for(30.0);  // a search for the simulator, say
            control.clear_cancel_hook();
        },
        [&] { any_done = true; });
    runner.post([&](ReceiverTaskRunner::Control&) { second_ran = true; }, [&] { any_done = true; });
    ASSERT_TRUE(started.wait_for(5.0));

    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(runner.shutdown(2.0));
    EXPECT_LT(timer.elapsed(), 1000);
    QApplication::processEvents();
    EXPECT_FALSE(second_ran);
    EXPECT_FALSE(any_done);
    EXPECT_FALSE(runner.busy());

    runner.post([&](ReceiverTaskRunner::Control&) { second_ran = true; });
    EXPECT_FALSE(runner.busy());
}

TEST(ReceiverTasks, AHookSetAfterCancellationRunsAtOnce) {
    ReceiverTaskRunner::Control control;
    control.cancel();
    bool hooked = false;
    control.set_cancel_hook([&] { hooked = true; });
    EXPECT_TRUE(hooked);
    EXPECT_TRUE(control.cancelled());
}

}  // namespace
}  // namespace tarvel::kestrow
