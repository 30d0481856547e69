#pragma once

class QLineEdit;

namespace tarvel {

// Makes `entry` a readout: not editable, focused only by a click (so its text can still be
// selected and copied), and drawn on the window's colour rather than as a field to type into.
void show_as_read_only(QLineEdit* entry);

}  // namespace tarvel
