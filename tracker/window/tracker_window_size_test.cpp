// The map window at its smallest: the standalone window and the unified program's tab cannot be
// made smaller than the size at which every control of the stripe shows whole and apart from
// the others, and the map and the information panel keep room of their own.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "tracker/window/tracker_window_fixture.h"

namespace tarvel::kestrow::testing {
namespace {

class TrackerWindowSize : public TrackerWindowTest {
  protected:
    // The stripe's visible controls, each with its rectangle in the window's coordinates.
    std::vector<std::pair<QWidget*, QRect>> stripe_controls() const {
        std::vector<std::pair<QWidget*, QRect>> controls;
        for (QWidget* child : ui<QFrame>("bottom_stripe")->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QLabel*>(child) || qobject_cast<QLineEdit*>(child) ||
                                 qobject_cast<QAbstractButton*>(child) ||
                                 qobject_cast<QComboBox*>(child);
            if (control && child->window() == window.get() && child->isVisibleTo(window.get())) {
                controls.emplace_back(child, rect_in_window(child));
            }
        }
        return controls;
    }

    QRect rect_in_window(QWidget* widget) const {
        return {widget->mapTo(window.get(), QPoint(0, 0)), widget->size()};
    }

    static std::string describe(QWidget* widget) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
        } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
            text = box->currentText();
        }
        return QString("%1 %2 \"%3\"")
            .arg(widget->metaObject()->className(), widget->objectName(), text)
            .toStdString();
    }

    // The width below which the widget's text is cut.
    static int width_for_text(QWidget* widget) {
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            const int margin =
                button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            return button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin;
        }
        return widget->minimumSizeHint().width();
    }

    void expect_nothing_overlaps_or_is_cut() {
        const QRect inside = window->rect();
        const auto controls = stripe_controls();
        ASSERT_GT(controls.size(), 5u);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const auto& [widget, rect] = controls[i];
            EXPECT_TRUE(inside.contains(rect)) << describe(widget) << " lies outside the window";
            EXPECT_GE(widget->width(), width_for_text(widget)) << describe(widget) << " is cut";
            EXPECT_GE(widget->height(), widget->minimumSizeHint().height())
                << describe(widget) << " is cut";
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                EXPECT_FALSE(rect.intersects(controls[j].second))
                    << describe(widget) << " overlaps " << describe(controls[j].first);
            }
        }
        // The map, the panel and the stripe side by side, each whole.
        const QRect map = rect_in_window(app->map_widget());
        const QRect panel = rect_in_window(ui<QWidget>("aircraft_info_frame"));
        const QRect stripe = rect_in_window(ui<QFrame>("bottom_stripe"));
        for (const QRect& part : {map, panel, stripe}) {
            EXPECT_TRUE(inside.contains(part));
        }
        EXPECT_FALSE(map.intersects(panel));
        EXPECT_FALSE(map.intersects(stripe));
        EXPECT_FALSE(panel.intersects(stripe));
        EXPECT_GE(map.width(), MAP_MIN_WIDTH);
        EXPECT_GE(map.height(), MAP_MIN_HEIGHT);
        // The read-only callsign shows a controller's whole callsign.
        auto* callsign = ui<QLineEdit>("callsign_entry");
        const QString atc("ATC_EDDF_GROUND");
        EXPECT_LE(callsign->fontMetrics().horizontalAdvance(atc), callsign->width() - 12);
    }
};

TEST_F(TrackerWindowSize, AtItsMinimumSizeNothingOverlapsOrIsCut) {
    struct Case {
        const char* name;
        bool embedded;
        bool optional_groups;
    };
    for (const Case& c : {Case{"standalone", false, false}, Case{"standalone_groups", false, true},
                          Case{"embedded", true, false}}) {
        SCOPED_TRACE(c.name);
        options.flight_plan_ui = c.optional_groups;
        options.recording_ui = c.optional_groups;
        make_app(c.embedded);
        // Smaller is refused: the window stops at its minimum.
        window->resize(100, 100);
        settle();
        EXPECT_EQ(window->size(), window->minimumSize());
        EXPECT_GE(window->width(), window->minimumSizeHint().width());
        EXPECT_GE(window->height(), window->minimumSizeHint().height());
        expect_nothing_overlaps_or_is_cut();

        QDir().mkpath(TARVEL_SCREENSHOT_DIR);
        const QString path =
            QString(TARVEL_SCREENSHOT_DIR) + "/tracker_window_minimum_" + c.name + ".png";
        EXPECT_TRUE(window->grab().save(path));
        EXPECT_FALSE(QImage(path).isNull());
        app = nullptr;
        window.reset();
    }
}

}  // namespace
}  // namespace tarvel::kestrow::testing
