// The window's targets: the section in the information panel hands its entries and buttons
// here; the targets are kept in the target book, and the markers show their marks at once.
#include <QLineEdit>

#include "tracker/window/aircraft_info_panel.h"
#include "tracker/window/aircraft_tracker_app.h"
#include "tracker/window/target_settings_section.h"

namespace tarvel::kestrow {

TargetSettingsSection* AircraftTrackerApp::setup_target_settings_section(
    QWidget* parent, const std::string& icao_address) {
    TargetSettingsSection::Handlers handlers;
    handlers.set_target = [this, icao_address](TargetKey key, const std::string& text) {
        set_target(icao_address, key, text);
    };
    handlers.assign_targets = [this, icao_address] { assign_targets_from_fields(icao_address); };
    handlers.clear_all_targets = [this] { clear_all_targets(); };
    return new TargetSettingsSection(parent, icao_address, targets_, std::move(handlers));
}

TargetSettingsSection* AircraftTrackerApp::target_entries(const std::string& icao_address) const {
    TargetSettingsSection* section = info_panel_->target_section();
    return section && section->icao_address() == icao_address ? section : nullptr;
}

void AircraftTrackerApp::set_target(const std::string& icao_address, TargetKey key,
                                    const std::string& text) {
    const TargetBook::Result result = targets_.set_target(icao_address, key, text);
    show_target_message(icao_address, result.message);
    if (result.outcome == TargetBook::Outcome::stored ||
        result.outcome == TargetBook::Outcome::removed) {
        redraw_markers_for_targets();
    }
}

void AircraftTrackerApp::assign_targets_from_fields(const std::string& icao_address) {
    const TargetSettingsSection* section = target_entries(icao_address);
    if (!section) {
        return;
    }
    bool changed = false;
    std::string messages;
    for (const TargetKey key : TARGET_KEYS) {
        const TargetBook::Result result =
            targets_.set_target(icao_address, key, section->entry_text(key));
        changed = changed || result.outcome == TargetBook::Outcome::stored ||
                  result.outcome == TargetBook::Outcome::removed;
        if (!result.message.empty()) {
            messages += (messages.empty() ? "" : "\n") + result.message;
        }
    }
    show_target_message(icao_address, messages);
    if (changed) {
        redraw_markers_for_targets();
    }
}

void AircraftTrackerApp::clear_all_targets() {
    targets_.clear_all();
    if (TargetSettingsSection* section = info_panel_->target_section()) {
        section->show_message({});
    }
    redraw_markers_for_targets();
}

void AircraftTrackerApp::show_target_message(const std::string& icao_address,
                                             const std::string& message) {
    if (TargetSettingsSection* section = target_entries(icao_address)) {
        section->show_message(QString::fromStdString(message));
    }
}

void AircraftTrackerApp::redraw_markers_for_targets() {
    const std::shared_ptr<UDPReceiver> receiver = current_receiver();
    if (!receiver) {
        return;
    }
    // While a task has the receiver only its table is read, without the expiry.
    const TrafficMap traffic =
        receiver_busy() ? receiver_.table_traffic() : receiver->get_latest_data().traffic;
    if (!traffic.empty()) {
        update_traffic_markers(traffic);
    }
}

}  // namespace tarvel::kestrow
