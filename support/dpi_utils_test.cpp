#include "support/dpi_utils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tarvel {
namespace {

// A root window on a screen of a chosen size that records what the module asks of it.
class FakeRootWindow : public RootWindow {
  public:
    explicit FakeRootWindow(ScreenSize screen) : screen_(screen) {}

    void update_idletasks() override { ++layout_passes; }
    ScreenSize screen_size() override { return screen_; }
    void set_scaling(double pixels_per_point) override {
        if (refuse_scaling) {
            throw std::runtime_error("toolkit refused");
        }
        scalings.push_back(pixels_per_point);
    }

    int layout_passes = 0;
    bool refuse_scaling = false;
    std::vector<double> scalings;

  private:
    ScreenSize screen_;
};

#ifndef _WIN32
TEST(DpiUtils, OutsideWindowsTheProcessIsLeftAloneAndTheFactorIsOne) {
    EXPECT_FALSE(set_dpi_awareness());
    EXPECT_EQ(get_dpi_scale_factor(), 1.0);
    EXPECT_EQ(scale_size(1234), 1234);
    EXPECT_EQ(scale_font_size(12), 10);
    EXPECT_EQ(get_scaled_font("Arial", 10), (ScaledFont{"Arial", 9, "normal", "roman"}));
    EXPECT_EQ(get_scaled_font("Arial", 14, "bold", "italic"),
              (ScaledFont{"Arial", 12, "bold", "italic"}));
    EXPECT_EQ(scale_geometry("800x900+10+20"), "800x900+10+20");
}

TEST(DpiUtils, ConfigureHandsTheFactorToTheToolkitAndIgnoresItsErrors) {
    FakeRootWindow root({1920, 1080});
    EXPECT_EQ(configure_tk_dpi(root), 1.0);
    EXPECT_EQ(configure_tk_dpi(root), 1.0);
    EXPECT_EQ(root.scalings, (std::vector<double>{1.0, 1.0}));

    root.refuse_scaling = true;
    EXPECT_EQ(configure_tk_dpi(root), 1.0);
}
#endif

TEST(DpiUtils, SizesAreScaledAndTruncatedTowardZero) {
    struct Case {
        int size;
        double factor;
        int expected;
    };
    for (const Case& c : std::vector<Case>{{100, 1.25, 125},
                                           {99, 1.5, 148},
                                           {350, 120 / 96.0, 437},
                                           {450, 120 / 96.0, 562},
                                           {1200, 1.0, 1200},
                                           {800, 2.0, 1600}}) {
        EXPECT_EQ(scale_size(c.size, c.factor), c.expected) << c.size << " at " << c.factor;
    }
}

TEST(DpiUtils, FontSizesTakeNineTenthsOfTheFactor) {
    EXPECT_EQ(scale_font_size(10, 1.0), 9);
    EXPECT_EQ(scale_font_size(10, 1.5), 13);
    EXPECT_EQ(scale_font_size(12, 1.0), 10);
    EXPECT_EQ(scale_font_size(12, 2.0), 21);
}

TEST(DpiUtils, GeometryStringsKeepTheirSignForm) {
    EXPECT_EQ(scale_geometry("800x900", 1.5), "1200x1350");
    EXPECT_EQ(scale_geometry("800x900+10+20", 1.5), "1200x1350+15+30");
    EXPECT_EQ(scale_geometry("800x900-10-20", 1.5), "1200x1350-15-30");
    EXPECT_EQ(scale_geometry("350x450+0+0", 1.25), "437x562+0+0");
}

TEST(DpiUtils, GeometryStringsOfAnotherFormAreRefused) {
    for (const char* text :
         {"", "800", "800x", "x900", "800x900+10", "800x900+10-20", "800x900-10+20", "800 x 900",
          "800x900+a+b", "-800x900", "800x900x3", "800x900++"}) {
        EXPECT_FALSE(parse_geometry(text)) << text;
        EXPECT_THROW(scale_geometry(text, 1.0), std::invalid_argument) << text;
    }
}

TEST(DpiUtils, ParsedGeometryFormatsBackToTheSameText) {
    for (const char* text : {"800x900", "800x900+560+90", "1x1-0-0", "1200x601+83+83"}) {
        auto geometry = parse_geometry(text);
        ASSERT_TRUE(geometry) << text;
        EXPECT_EQ(format_geometry(*geometry), text);
    }
    EXPECT_EQ(parse_geometry("800x900-10-20"), (WindowGeometry{800, 900, true, '-', 10, 20}));
}

TEST(DpiUtils, AvailableScreenHoldsBackTheTaskBar) {
    FakeRootWindow root({1366, 768});
    EXPECT_EQ(get_screen_dimensions(root), std::make_pair(1366, 668));
    EXPECT_EQ(root.layout_passes, 1);
}

TEST(DpiUtils, WindowsAreFittedToShareOfTheAvailableScreen) {
    FakeRootWindow root({1366, 768});
    EXPECT_EQ(constrain_window_size(1200, 900, root), std::make_pair(1200, 601));
    EXPECT_EQ(constrain_window_size(2000, 2000, root), std::make_pair(1297, 601));
    EXPECT_EQ(constrain_window_size(100, 50, root), std::make_pair(100, 50));
    EXPECT_EQ(constrain_window_size(2000, 2000, root, 0.5, 0.5), std::make_pair(683, 334));
    EXPECT_EQ(constrain_window_size(0, -5, root), std::make_pair(0, -5));
}

TEST(DpiUtils, CentredWindowsKeepOffTheTopAndLeftEdges) {
    FakeRootWindow root({1366, 768});
    EXPECT_EQ(center_window_on_screen(root, 1200, 601), "1200x601+83+83");
    EXPECT_EQ(center_window_on_screen(root, 1365, 600), "1365x600+10+84");
    // Wider and taller than the screen: the offsets stop at 10, never negative.
    EXPECT_EQ(center_window_on_screen(root, 1500, 900), "1500x900+10+10");
    EXPECT_EQ(center_window_on_screen(root, 1367, 769), "1367x769+10+10");
}

TEST(DpiUtils, SafeGeometryScalesFitsAndCentres) {
    FakeRootWindow small_screen({1366, 768});
    EXPECT_EQ(get_safe_window_geometry(small_screen, 1200, 900, 1.0), "1200x601+83+83");
    EXPECT_EQ(get_safe_window_geometry(small_screen, 1200, 900, 1.0, false), "1200x601");

    FakeRootWindow large_screen({2560, 1440});
    // Launcher at 120 DPI: 350 x 450 becomes 437 x 562, which fits.
    EXPECT_EQ(get_safe_window_geometry(large_screen, 350, 450, 1.25), "437x562+1061+439");
    // Traffic map at 150 %: 1800 x 1500 is cut to 90 % of 1340.
    EXPECT_EQ(get_safe_window_geometry(large_screen, 1200, 1000, 1.5), "1800x1206+380+117");
}

}  // namespace
}  // namespace tarvel
