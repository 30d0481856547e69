#include "support/gui/close_on_signal.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QTest>
#include <QWidget>

#include <csignal>

namespace tarvel {
namespace {

class CountingWindow : public QWidget {
  public:
    int close_events = 0;

  protected:
    void closeEvent(QCloseEvent* event) override {
        ++close_events;
        event->accept();
    }
};

TEST(CloseOnSignalTest, TerminationSignalsCloseTheWindowThroughItsCloseEvent) {
    CountingWindow window;
    window.show();
    close_on_termination_signals(&window);
    std::raise(SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.close_events == 1; }, 5000));
    EXPECT_FALSE(window.isVisible());

    window.show();
    std::raise(SIGINT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.close_events == 2; }, 5000));
}

}  // namespace
}  // namespace tarvel
