#include "support/dpi_utils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <stdexcept>

#include "support/number_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvel {

namespace {

#ifdef _WIN32

// The Windows functions are looked up at run time: shcore and GetDpiForSystem are missing on
// older Windows versions, and a missing function must only mean the neutral answer.
struct WindowsDisplayLibraries {
    HMODULE shcore = nullptr;
    HMODULE user32 = nullptr;
    HMODULE gdi32 = nullptr;

    WindowsDisplayLibraries() {
        shcore = LoadLibraryW(L"shcore.dll");
        user32 = LoadLibraryW(L"user32.dll");
        gdi32 = LoadLibraryW(L"gdi32.dll");
    }
};

const WindowsDisplayLibraries& libraries() {
    static const WindowsDisplayLibraries libs;
    return libs;
}

template <typename Function>
Function find_function(HMODULE library, const char* name) {
    if (library == nullptr) {
        return nullptr;
    }
    // GetProcAddress hands back a generic function pointer; going through void(*)() tells the
    // compiler the cast to the real signature is intended.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// The awareness has to be declared before the first window exists, so it is done when the
// program starts, before main.
[[maybe_unused]] const bool awareness_set_at_start = set_dpi_awareness();

#endif

// A geometry string's number such as "800": at most nine digits, no sign, no blanks.
std::optional<int> parse_geometry_digits(const std::string& text) {
    if (text.size() > 9) {
        return std::nullopt;
    }
    const std::optional<long long> value = parse_digits(text, 999'999'999);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// Splits at the first `separator`; nothing when it is missing.
std::optional<std::pair<std::string, std::string>> split_once(const std::string& text,
                                                              char separator) {
    std::size_t pos = text.find(separator);
    if (pos == std::string::npos) {
        return std::nullopt;
    }
    return std::make_pair(text.substr(0, pos), text.substr(pos + 1));
}

// Truncation toward zero into the int range; a value that is not a number gives 0.
int truncate_to_int(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return 2147483647;
    }
    if (value <= -2147483648.0) {
        return -2147483647 - 1;
    }
    return static_cast<int>(value);
}

int floor_half(int value) {
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

}  // namespace

std::optional<WindowGeometry> parse_geometry(const std::string& text) {
    WindowGeometry geometry;
    std::string size = text;
    for (char sign : {'+', '-'}) {
        auto size_and_offsets = split_once(text, sign);
        if (!size_and_offsets) {
            continue;
        }
        auto x_and_y = split_once(size_and_offsets->second, sign);
        if (!x_and_y) {
            return std::nullopt;
        }
        auto x = parse_geometry_digits(x_and_y->first);
        auto y = parse_geometry_digits(x_and_y->second);
        if (!x || !y) {
            return std::nullopt;
        }
        size = size_and_offsets->first;
        geometry.has_offsets = true;
        geometry.offset_sign = sign;
        geometry.x = *x;
        geometry.y = *y;
        break;
    }
    auto width_and_height = split_once(size, 'x');
    if (!width_and_height) {
        return std::nullopt;
    }
    auto width = parse_geometry_digits(width_and_height->first);
    auto height = parse_geometry_digits(width_and_height->second);
    if (!width || !height) {
        return std::nullopt;
    }
    geometry.width = *width;
    geometry.height = *height;
    return geometry;
}

std::string format_geometry(const WindowGeometry& geometry) {
    std::string text = std::to_string(geometry.width) + "x" + std::to_string(geometry.height);
    if (geometry.has_offsets) {
        text += geometry.offset_sign + std::to_string(geometry.x) + geometry.offset_sign +
                std::to_string(geometry.y);
    }
    return text;
}

bool set_dpi_awareness() {
#ifdef _WIN32
    const auto& libs = libraries();
    if (libs.shcore == nullptr || libs.user32 == nullptr) {
        return false;
    }
    using SetProcessDpiAwarenessFn = HRESULT(WINAPI*)(int);
    if (auto set_awareness =
            find_function<SetProcessDpiAwarenessFn>(libs.shcore, "SetProcessDpiAwareness")) {
        // A refusal (for example E_ACCESSDENIED when the awareness is already fixed for the
        // process) is an answer, not a reason to try the older call.
        return set_awareness(PROCESS_PER_MONITOR_DPI_AWARE) == 0;
    }
    using SetProcessDPIAwareFn = BOOL(WINAPI*)();
    if (auto set_aware = find_function<SetProcessDPIAwareFn>(libs.user32, "SetProcessDPIAware")) {
        return set_aware() != 0;
    }
    return false;
#else
    return false;
#endif
}

double get_dpi_scale_factor() {
#ifdef _WIN32
    const auto& libs = libraries();
    if (libs.user32 == nullptr) {
        return 1.0;
    }
    unsigned dpi = 0;
    using GetDpiForSystemFn = UINT(WINAPI*)();
    if (auto get_dpi = find_function<GetDpiForSystemFn>(libs.user32, "GetDpiForSystem")) {
        dpi = get_dpi();
    } else {
        using GetDCFn = HDC(WINAPI*)(HWND);
        using ReleaseDCFn = int(WINAPI*)(HWND, HDC);
        using GetDeviceCapsFn = int(WINAPI*)(HDC, int);
        auto get_dc = find_function<GetDCFn>(libs.user32, "GetDC");
        auto release_dc = find_function<ReleaseDCFn>(libs.user32, "ReleaseDC");
        auto get_device_caps = find_function<GetDeviceCapsFn>(libs.gdi32, "GetDeviceCaps");
        if (get_dc == nullptr || release_dc == nullptr || get_device_caps == nullptr) {
            return 1.0;
        }
        HDC screen = get_dc(nullptr);
        if (screen == nullptr) {
            return 1.0;
        }
        constexpr int LOGPIXELSX_INDEX = 88;
        int caps = get_device_caps(screen, LOGPIXELSX_INDEX);
        release_dc(nullptr, screen);
        dpi = caps > 0 ? static_cast<unsigned>(caps) : 0;
    }
    // A DPI of 0 is a failed call; as a factor it would shrink every window to nothing.
    if (dpi == 0) {
        return 1.0;
    }
    return static_cast<double>(dpi) / BASE_DPI;
#else
    return 1.0;
#endif
}

int scale_size(int size_px, std::optional<double> factor) {
    double f = factor ? *factor : get_dpi_scale_factor();
    return truncate_to_int(size_px * f);
}

int scale_font_size(double size_pt, std::optional<double> factor) {
    double f = factor ? *factor : get_dpi_scale_factor();
    return truncate_to_int(size_pt * (f * FONT_SCALE_FACTOR));
}

ScaledFont get_scaled_font(const std::string& family, double size_pt, const std::string& weight,
                           const std::string& slant) {
    return ScaledFont{family, scale_font_size(size_pt), weight, slant};
}

double configure_tk_dpi(RootWindow& root) {
    double factor = get_dpi_scale_factor();
    try {
        root.set_scaling(factor);
    } catch (const std::exception&) {
        // The toolkit keeps its own scaling; the windows are then merely unscaled.
    }
    return factor;
}

std::pair<int, int> get_screen_dimensions(RootWindow& root) {
    root.update_idletasks();
    ScreenSize screen = root.screen_size();
    return {screen.width, screen.height - TASKBAR_RESERVE_PX};
}

std::pair<int, int> constrain_window_size(int width, int height, RootWindow& root,
                                          double max_width_ratio, double max_height_ratio) {
    auto [available_width, available_height] = get_screen_dimensions(root);
    int max_width = truncate_to_int(available_width * max_width_ratio);
    int max_height = truncate_to_int(available_height * max_height_ratio);
    return {std::min(width, max_width), std::min(height, max_height)};
}

std::string center_window_on_screen(RootWindow& root, int width, int height) {
    root.update_idletasks();
    ScreenSize screen = root.screen_size();
    WindowGeometry geometry;
    geometry.width = width;
    geometry.height = height;
    geometry.has_offsets = true;
    geometry.x = std::max(floor_half(screen.width - width), MIN_WINDOW_OFFSET_PX);
    geometry.y = std::max(floor_half(screen.height - height), MIN_WINDOW_OFFSET_PX);
    return format_geometry(geometry);
}

std::string scale_geometry(const std::string& geometry, std::optional<double> factor) {
    double f = factor ? *factor : get_dpi_scale_factor();
    auto parsed = parse_geometry(geometry);
    if (!parsed) {
        throw std::invalid_argument("not a window geometry: \"" + geometry + "\"");
    }
    parsed->width = scale_size(parsed->width, f);
    parsed->height = scale_size(parsed->height, f);
    if (parsed->has_offsets) {
        parsed->x = scale_size(parsed->x, f);
        parsed->y = scale_size(parsed->y, f);
    }
    return format_geometry(*parsed);
}

std::string get_safe_window_geometry(RootWindow& root, int base_width, int base_height,
                                     std::optional<double> factor, bool center) {
    double f = factor ? *factor : get_dpi_scale_factor();
    auto [width, height] =
        constrain_window_size(scale_size(base_width, f), scale_size(base_height, f), root);
    if (center) {
        return center_window_on_screen(root, width, height);
    }
    return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace tarvel
