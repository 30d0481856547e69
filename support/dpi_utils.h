#pragma once

#include <optional>
#include <string>
#include <utility>

// Display scaling: sharp windows on high-DPI Windows displays, and main windows sized for the
// display and kept on the screen. The arithmetic works in physical screen pixels, with a window
// size designed for 96 DPI; the windowing toolkit is reached only through `RootWindow`, so this
// module links no toolkit (the Qt side is support/gui/).

namespace tarvel {

// Windows awareness levels; the module asks for per-monitor awareness.
inline constexpr int PROCESS_DPI_UNAWARE = 0;
inline constexpr int PROCESS_SYSTEM_DPI_AWARE = 1;
inline constexpr int PROCESS_PER_MONITOR_DPI_AWARE = 2;

// Pixels per logical inch that count as scale factor 1.0.
inline constexpr double BASE_DPI = 96.0;
// Share of the scale factor applied to font sizes given in points.
inline constexpr double FONT_SCALE_FACTOR = 0.9;
// Screen height held back for the task bar.
inline constexpr int TASKBAR_RESERVE_PX = 100;
inline constexpr double MAX_WINDOW_WIDTH_RATIO = 0.95;
inline constexpr double MAX_WINDOW_HEIGHT_RATIO = 0.9;
// A centred window keeps at least this distance from the top and left screen edges.
inline constexpr int MIN_WINDOW_OFFSET_PX = 10;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The program's main window as far as display scaling needs it. The toolkit adapter lives in
// support/gui/; tests pass a fake.
class RootWindow {
  public:
    virtual ~RootWindow() = default;
    // Lets the toolkit finish pending layout work before the screen is measured.
    virtual void update_idletasks() {}
    // The full size of the window's screen in physical pixels.
    virtual ScreenSize screen_size() = 0;
    // Sets how many pixels the toolkit draws per typographic point; may throw, which the caller
    // ignores.
    virtual void set_scaling(double pixels_per_point) = 0;
};

// A font description with its size already scaled for the display.
struct ScaledFont {
    std::string family;
    int size = 0;
    std::string weight;
    std::string slant;

    bool operator==(const ScaledFont&) const = default;
};

// A geometry string taken apart: WIDTHxHEIGHT, optionally +X+Y or -X-Y.
struct WindowGeometry {
    int width = 0;
    int height = 0;
    bool has_offsets = false;
    // '+': offsets from the top-left screen corner; '-': from the bottom-right corner.
    char offset_sign = '+';
    int x = 0;
    int y = 0;

    bool operator==(const WindowGeometry&) const = default;
};

// Reads "800x900", "800x900+10+20" or "800x900-10-20" (whole numbers only); nothing for any
// other form, mixed signs and a single offset included.
std::optional<WindowGeometry> parse_geometry(const std::string& text);
// The text form of `geometry`, the inverse of parse_geometry.
std::string format_geometry(const WindowGeometry& geometry);

// Declares the process DPI-aware (Windows only; done once already when the program starts).
// True when the process was made aware; false elsewhere and whenever the system refuses.
bool set_dpi_awareness();

// The system display's scale factor, read anew on every call: DPI / 96 (1.25 at 120 DPI).
// 1.0 outside Windows and whenever the system cannot tell.
double get_dpi_scale_factor();

// `size_px` (designed for 96 DPI) times the factor, truncated toward zero; the factor is
// detected when not given.
int scale_size(int size_px, std::optional<double> factor = std::nullopt);

// `size_pt` times (factor × 0.9), truncated toward zero.
int scale_font_size(double size_pt, std::optional<double> factor = std::nullopt);

// The font with its size scaled by the detected factor; family, weight and slant unchanged.
ScaledFont get_scaled_font(const std::string& family, double size_pt,
                           const std::string& weight = "normal",
                           const std::string& slant = "roman");

// Hands the detected factor to the toolkit as its pixels-per-point scaling (a toolkit error
// is ignored) and returns the factor. Safe to call more than once.
double configure_tk_dpi(RootWindow& root);

// (available width, available height): the screen's full width and its height less the task
// bar reserve.
std::pair<int, int> get_screen_dimensions(RootWindow& root);

// The wanted size cut down to the given shares of the available screen size. No lower limit.
std::pair<int, int> constrain_window_size(int width, int height, RootWindow& root,
                                          double max_width_ratio = MAX_WINDOW_WIDTH_RATIO,
                                          double max_height_ratio = MAX_WINDOW_HEIGHT_RATIO);

// "{width}x{height}+{x}+{y}" placing the window in the middle of the full screen, each offset
// at least 10 pixels.
std::string center_window_on_screen(RootWindow& root, int width, int height);

// The geometry string with its size and offsets scaled (the sign form is kept). Throws
// std::invalid_argument for a string that parse_geometry does not read.
std::string scale_geometry(const std::string& geometry,
                           std::optional<double> factor = std::nullopt);

// The geometry of a main window whose base size is designed for 96 DPI: scaled, fitted to the
// screen and, by default, centred ("WxH+X+Y"; "WxH" without centring).
std::string get_safe_window_geometry(RootWindow& root, int base_width, int base_height,
                                     std::optional<double> factor = std::nullopt,
                                     bool center = true);

}  // namespace tarvel
