#pragma once

#include <QWidget>

#include <functional>

#include "tracker/window/range_ring_settings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tarvel::kestrow {

// The options window's size in pixels (not scaled).
inline constexpr const char* RINGS_OPTIONS_WINDOW_SIZE = "320x220";
inline constexpr int RINGS_OPTIONS_WINDOW_WIDTH = 320;
inline constexpr int RINGS_OPTIONS_WINDOW_HEIGHT = 220;

// The "Range Rings" window: whether rings are shown, their spacing and their number. Nothing
// takes effect until "Apply", which reads the fields with their defaults and bounds, writes
// the values now in force back into them and hands them on; the window stays open.
// User-interface thread only.
class RingsOptionsWindow : public QWidget {
    Q_OBJECT
  public:
    using ApplyHandler = std::function<void(const RangeRingSettings&)>;

    // A top-level window (owned by `owner`, closed with it) showing `current`. Closing it
    // deletes it.
    RingsOptionsWindow(QWidget* owner, const RangeRingSettings& current, ApplyHandler on_apply);

    // "Apply": reads the fields and hands the settings on.
    void apply();
    // Shows the window in front and gives it the focus.
    void raise_window();

  private:
    void show_settings(const RangeRingSettings& settings);

    ApplyHandler on_apply_;
    QCheckBox* show_checkbox_ = nullptr;
    QLineEdit* interval_entry_ = nullptr;
    QLineEdit* count_entry_ = nullptr;
    QPushButton* apply_button_ = nullptr;
};

}  // namespace tarvel::kestrow
