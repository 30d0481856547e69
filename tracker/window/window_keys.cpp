// The window's keys: Escape clears the selection, Shift+Right and Shift+Left step it through
// the traffic. They act wherever the focus is inside the top-level window, a text field
// included, which is why the window catches them before any widget (see eventFilter).
#include <QKeyEvent>

#include "tracker/window/aircraft_tracker_app.h"

namespace tarvel::kestrow {

bool AircraftTrackerApp::handle_window_key(QKeyEvent* event) {
    // Arrow keys may carry the keypad flag; it does not make them other keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Escape:
            clear_aircraft_selection();
            return true;
        case Qt::Key_Right:
            if (modifiers == Qt::ShiftModifier) {
                cycle_aircraft_forward();
                return true;
            }
            return false;
        case Qt::Key_Left:
            if (modifiers == Qt::ShiftModifier) {
                cycle_aircraft_backward();
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace tarvel::kestrow
