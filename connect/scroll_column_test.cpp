#include "connect/scroll_column.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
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

TEST_F(ScrollColumnTest, WheelOverLabelsScrollsButNotOverInputs) {
    EXPECT_EQ(wheel(-120, entry), 0);
    EXPECT_NE(wheel(-120, label), 0);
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

}  // namespace
}  // namespace tarvel
