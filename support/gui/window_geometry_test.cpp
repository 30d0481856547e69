#include "support/gui/window_geometry.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tarvel {
namespace {

ScreenSize primary_screen_px() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen->devicePixelRatio();
    return {static_cast<int>(screen->geometry().width() * ratio),
            static_cast<int>(screen->geometry().height() * ratio)};
}

TEST(WindowGeometry, SizeAndTopLeftOffsetsAreApplied) {
    QWidget window;
    ASSERT_TRUE(apply_geometry(&window, "300x200+40+50"));
    EXPECT_EQ(window.size(), QSize(300, 200));
    EXPECT_EQ(window.pos(), QPoint(40, 50));

    ASSERT_TRUE(apply_geometry(&window, "320x240"));
    EXPECT_EQ(window.size(), QSize(320, 240));
    EXPECT_EQ(window.pos(), QPoint(40, 50));
}

TEST(WindowGeometry, MinusOffsetsCountFromTheBottomRightEdges) {
    QWidget window;
    ASSERT_TRUE(apply_geometry(&window, "300x200-10-20"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(window.pos(), QPoint(screen.right() + 1 - 10 - 300, screen.bottom() + 1 - 20 - 200));
}

TEST(WindowGeometry, AnotherFormChangesNothing) {
    QWidget window;
    window.resize(123, 45);
    window.move(7, 8);
    for (const char* text : {"", "300", "300x200+10", "300x200+10-20", "big"}) {
        EXPECT_FALSE(apply_geometry(&window, text)) << text;
    }
    EXPECT_FALSE(apply_geometry(nullptr, "300x200"));
    EXPECT_EQ(window.size(), QSize(123, 45));
    EXPECT_EQ(window.pos(), QPoint(7, 8));
}

TEST(WindowGeometry, MainWindowIsFittedAndCentredOnItsScreen) {
    QWidget window;
    QtRootWindow root(&window);
    const ScreenSize screen = primary_screen_px();
    EXPECT_EQ(root.screen_size().width, screen.width);
    EXPECT_EQ(root.screen_size().height, screen.height);
    EXPECT_EQ(configure_tk_dpi(root), get_dpi_scale_factor());

    // A base far larger than any screen ends up inside it, fitted as the scaling rules say.
    const std::string geometry = get_safe_window_geometry(root, 20000, 20000, 1.0);
    ASSERT_TRUE(apply_geometry(&window, geometry));
    const int width = static_cast<int>(screen.width * 0.95);
    const int height = static_cast<int>((screen.height - 100) * 0.9);
    EXPECT_EQ(window.size(), QSize(width, height));
    EXPECT_EQ(window.pos(), QPoint(std::max((screen.width - width) / 2, 10),
                                   std::max((screen.height - height) / 2, 10)));
}

}  // namespace
}  // namespace tarvel
