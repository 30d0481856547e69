#pragma once

#include <QGroupBox>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "tracker/target_book.h"

class QLabel;
class QLineEdit;

namespace tarvel::kestrow {

// The "Target Settings" section at the bottom of an aircraft's detail view: one entry per
// target (speed, heading, vertical speed, altitude) filled with the aircraft's targets,
// "Assign Targets" and "Clear All Targets", and a line for what was refused. Return in an
// entry and the buttons are handed to the window, which keeps the targets. Each entry's object
// name is "target_" and its field key ("target_speed", ...). User-interface thread only.
class TargetSettingsSection : public QGroupBox {
  public:
    struct Handlers {
        // Return in the entry of that target, with the entry's text.
        std::function<void(TargetKey key, const std::string& text)> set_target;
        std::function<void()> assign_targets;
        std::function<void()> clear_all_targets;
    };

    TargetSettingsSection(QWidget* parent, const std::string& icao_address,
                          const TargetBook& targets, Handlers handlers);

    const std::string& icao_address() const { return icao_address_; }
    QLineEdit* entry(TargetKey key) const;
    // The entry's text, trimmed.
    std::string entry_text(TargetKey key) const;
    // The entry that holds the keyboard focus, if one does.
    std::optional<TargetKey> focused_entry() const;

    // Shows what was refused (red, under the buttons); empty text hides the line.
    void show_message(const QString& text);
    QString message() const;

  private:
    std::string icao_address_;
    Handlers handlers_;
    std::array<QLineEdit*, TARGET_KEYS.size()> entries_{};
    QLabel* message_ = nullptr;
};

}  // namespace tarvel::kestrow
