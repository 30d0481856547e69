#pragma once

#include <string>

#include "support/dpi_utils.h"

class QWidget;

namespace tarvel {

// A Qt main window as display scaling sees it. Qt measures in device-independent pixels and
// scales by itself, while the scaling functions work in physical pixels, like the system's DPI;
// this adapter and apply_geometry convert at that one boundary, so a window is not scaled
// twice. UI thread only.
class QtRootWindow final : public RootWindow {
  public:
    explicit QtRootWindow(QWidget* window) : window_(window) {}

    // Delivers the layout requests that are still queued.
    void update_idletasks() override;
    // The window's screen (the primary screen before the window is shown) in physical pixels.
    ScreenSize screen_size() override;
    // Nothing to do: Qt already draws point sizes at the screen's DPI.
    void set_scaling(double pixels_per_point) override;

  private:
    QWidget* window_;
};

// Sizes and places `window` by a geometry string in physical pixels ("WxH", "WxH+X+Y", or
// "WxH-X-Y" measured from the right and bottom screen edges). A string of any other form
// changes nothing and gives false.
bool apply_geometry(QWidget* window, const std::string& geometry);

}  // namespace tarvel
