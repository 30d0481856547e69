#include "connect/scroll_column.h"

#include <gtest/gtest.h>

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "connect/panel_test_fixture.h"

namespace tarvel {
namespace {

TEST(WheelRule, OneUnitPerFullNotchTruncatedTowardZero) {
    const std::pair<int, int> cases[] = {
        {120, -1}, {-120, 1}, {240, -2}, {-360, 3}, {119, 0},
        {-119, 0}, {60, 0},   {0, 0},    {239, -1}, {-241, 2},
    };
    for (const auto& [delta, units] : cases) {
        EXPECT_EQ(wheel_scroll_units(delta), units) << delta;
    }
}

// A column taller than its view, with a label, an entry and bare background.
class ScrollColumnTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        label = new QLabel("Status:");
        entry = new QLineEdit("localhost");
        layout->addWidget(label);
        layout->addWidget(entry);
        layout->addSpacing(2000);
        area = std::make_unique<ScrollableColumn>(column);
        area->resize(300, 200);
        area->show();
        QApplication::processEvents();
        area->verticalScrollBar()->setValue(500);
    }

    // Turns the wheel with the pointer over `target` (or over the column's bare background
    // when it is nothing), as the view receives it.
    int wheel(int delta, QWidget* target = nullptr) {
        QPoint in_view(150, 150);
        if (target) {
            // Bring the target into view first, then aim at its centre.
            area->ensureWidgetVisible(target);
            in_view = target->mapTo(area->viewport(), target->rect().center());
        }
        const int start = area->verticalScrollBar()->value();
        QWheelEvent event(QPointF(in_view), QPointF(area->viewport()->mapToGlobal(in_view)),
                          QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &event);
        return area->verticalScrollBar()->value() - start;
    }

    std::unique_ptr<ScrollableColumn> area;
    QLabel* label = nullptr;
    QLineEdit* entry = nullptr;
};

TEST_F(ScrollColumnTest, WheelOverBackgroundScrollsWholeUnits) {
    const int unit = area->scroll_unit_px();
    EXPECT_EQ(unit, area->viewport()->height() / 10);
    EXPECT_EQ(wheel(120), -unit);
    EXPECT_EQ(wheel(-240), 2 * unit);
    EXPECT_EQ(wheel(60), 0);
    EXPECT_EQ(wheel(-119), 0);
}

TEST_F(ScrollColumnTest, TheColumnIsNeverNarrowerThanItNeeds) {
    EXPECT_GE(area->minimumSizeHint().width(), area->widget()->minimumSizeHint().width() +
                                                   area->verticalScrollBar()->sizeHint().width());
}

TEST_F(ScrollColumnTest, ColumnTakesTheWidthOfTheView) {
    EXPECT_EQ(area->widget()->width(), area->viewport()->width());
    area->resize(500, 200);
    QApplication::processEvents();
    EXPECT_EQ(area->widget()->width(), area->viewport()->width());
}

using testing::PanelTest;
using testing::ui;

TEST_F(PanelTest, PanelColumnScrollsWhenTheWindowIsShort) {
    TarvelClientGUI& gui = make_panel();
    window->resize(1000, 500);
    window->show();
    QApplication::processEvents();
    QScrollBar* bar = ui(gui).left_canvas->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QPoint gap = ui(gui).left_column->mapTo(
        ui(gui).left_canvas->viewport(),
        QPoint(ui(gui).left_column->width() / 2, ui(gui).simulator_frame->geometry().top() - 5));
    QWheelEvent event(QPointF(gap), QPointF(ui(gui).left_canvas->viewport()->mapToGlobal(gap)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(ui(gui).left_canvas->viewport(), &event);
    EXPECT_EQ(bar->value(), ui(gui).left_canvas->scroll_unit_px());
}

// Turns the wheel one notch down the way the window system delivers it: to the widget under
// the pointer, as a spontaneous event, from where it travels up to whoever takes it.
void turn_wheel_at(QWidget& window, QPoint in_window) {
    QWidget* under = window.childAt(in_window);
    if (!under) {
        under = &window;
    }
    const QPoint local = under->mapFrom(&window, in_window);
    QWheelEvent event(QPointF(local), QPointF(window.mapToGlobal(in_window)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify keeps the event spontaneous (sendEvent would clear that), so that it travels up
    // from the widget under the pointer as the window system's events do.
    QApplication::instance()->notify(under, &event);
}

TEST_F(PanelTest, TheWheelScrollsTheColumnOverLabelsFramesAndEntries) {
    TarvelClientGUI& gui = make_panel();
    window->resize(1366, 768);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto w = ui(gui);
    QScrollBar* bar = w.left_canvas->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the column must be taller than its view here";

    // Where the pointer rests: a point of a widget in window coordinates.
    auto at = [&](QWidget* widget, QPoint point) { return widget->mapTo(window.get(), point); };
    struct Case {
        const char* name;
        QWidget* widget;
        QPoint point;
    };
    const Case cases[] = {
        {"a label", w.atc_note_label, w.atc_note_label->rect().center()},
        {"a frame border", w.simulator_frame, QPoint(2, w.simulator_frame->height() / 2)},
        {"an entry", w.server_url_entry, w.server_url_entry->rect().center()},
        {"a check box", w.auto_detect_checkbox, w.auto_detect_checkbox->rect().center()},
    };
    for (const Case& c : cases) {
        bar->setValue(0);
        QApplication::processEvents();
        const QPoint pointer = at(c.widget, c.point);
        ASSERT_EQ(window->childAt(pointer) == c.widget ||
                      c.widget->isAncestorOf(window->childAt(pointer)),
                  true)
            << c.name;
        turn_wheel_at(*window, pointer);
        EXPECT_EQ(bar->value(), w.left_canvas->scroll_unit_px()) << c.name;
    }

    // Every section can be reached: the wheel, turned with the pointer resting over the column,
    // brings the last one fully into view.
    bar->setValue(0);
    const QPoint resting =
        at(w.left_canvas->viewport(), w.left_canvas->viewport()->rect().center());
    for (int notch = 0; notch < 50 && bar->value() < bar->maximum(); ++notch) {
        turn_wheel_at(*window, resting);
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    const QRect last(w.ledger_frame->mapTo(w.left_canvas->viewport(), QPoint(0, 0)),
                     w.ledger_frame->size());
    EXPECT_TRUE(w.left_canvas->viewport()->rect().contains(last));
}

TEST_F(PanelTest, TheWindowKeepsAMinimumSizeAtWhichNothingOverlapsAndTheColumnScrolls) {
    TarvelClientGUI& gui = make_panel();
    window->show();
    window->resize(640, 480);
    QApplication::processEvents();
    const auto w = ui(gui);
    EXPECT_GE(window->width(), window->minimumSizeHint().width());
    EXPECT_GE(window->height(), window->minimumSizeHint().height());
    EXPECT_EQ(window->minimumSize(), window->size()) << "640x480 is below the minimum";

    // The column keeps its width (nothing cut at the side) and scrolls instead.
    EXPECT_GE(w.left_column->width(), w.left_column->minimumSizeHint().width());
    EXPECT_GT(w.left_canvas->verticalScrollBar()->maximum(), 0);

    // No two of these overlap, and each lies inside the window.
    auto rect_of = [&](QWidget* widget) {
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    };
    const std::vector<QWidget*> parts = {
        w.title_label, w.left_canvas,    w.flightplan_frame, w.status_frame,
        w.save_button, w.connect_button, w.clear_log_button, w.flightplan_route_text};
    for (QWidget* part : parts) {
        EXPECT_TRUE(window->rect().contains(rect_of(part))) << part->objectName().toStdString();
    }
    const std::pair<QWidget*, QWidget*> apart[] = {
        {w.title_label, w.left_canvas},           {w.left_canvas, w.flightplan_frame},
        {w.left_canvas, w.status_frame},          {w.flightplan_frame, w.status_frame},
        {w.flightplan_route_text, w.save_button}, {w.flightplan_route_text, w.connect_button},
        {w.save_button, w.connect_button},        {w.connect_button, w.clear_log_button},
    };
    for (const auto& [a, b] : apart) {
        EXPECT_FALSE(rect_of(a).intersects(rect_of(b)))
            << a->objectName().toStdString() << " / " << b->objectName().toStdString();
    }
}

}  // namespace
}  // namespace tarvel
