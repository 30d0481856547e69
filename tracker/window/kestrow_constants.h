#pragma once

// The traffic map window's fixed settings.

#include "support/program_info.h"

namespace tarvel::kestrow {

inline constexpr const char* APP_NAME = "Kestrow";
inline constexpr const char* APP_VERSION = SUITE_VERSION;
// The standalone window's base size before display scaling, width x height in pixels.
inline constexpr const char* WINDOW_SIZE = "1200x1000";
inline constexpr int WINDOW_BASE_WIDTH = 1200;
inline constexpr int WINDOW_BASE_HEIGHT = 1000;
// The map view's requested size in pixels.
inline constexpr int MAP_SIZE_WIDTH = 800;
inline constexpr int MAP_SIZE_HEIGHT = 600;
// The map view's smallest size in pixels: room for the scale, the attribution and a few
// markers; the window cannot be made smaller than this plus the panel and the stripe.
inline constexpr int MAP_MIN_WIDTH = 320;
inline constexpr int MAP_MIN_HEIGHT = 240;
// The information panel's width in pixels: at start, and the bounds of a drag.
inline constexpr int DEFAULT_RIGHT_PANEL_WIDTH = 400;
inline constexpr int MIN_RIGHT_PANEL_WIDTH = 200;
inline constexpr int MAX_RIGHT_PANEL_WIDTH = 600;
// Width of the strip between the map and the panel that resizes the panel, pixels.
inline constexpr int PANEL_SEPARATOR_WIDTH = 4;
// Height of the bottom stripe: standalone, and in the unified program's Map tab.
inline constexpr int BOTTOM_STRIPE_HEIGHT = 150;
inline constexpr int BOTTOM_STRIPE_HEIGHT_EMBEDDED = 30;
// Milliseconds between two refreshes of the map.
inline constexpr int UPDATE_INTERVAL = 1000;
// The keys that step the selection through the traffic.
inline constexpr const char* KEYBOARD_CYCLE_MODIFIER = "Shift";
inline constexpr const char* KEYBOARD_CYCLE_FORWARD = "Right";
inline constexpr const char* KEYBOARD_CYCLE_BACKWARD = "Left";
// The flight-plan and recording controls of the stripe are not shipped.
inline constexpr bool ENABLE_FLIGHT_PLAN_UI = false;
inline constexpr bool ENABLE_RECORDING_UI = false;
// Zoom of the first centring of the map.
inline constexpr int INITIAL_ZOOM = 10;

// Marker icon sizes on screen, pixels.
inline constexpr int AIRCRAFT_ICON_SIZE = 32;
inline constexpr int TRAFFIC_ICON_SIZE = 24;

}  // namespace tarvel::kestrow
