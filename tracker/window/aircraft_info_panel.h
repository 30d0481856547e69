#pragma once

#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "tracker/air_traffic_data.h"
#include "tracker/window/target_settings_section.h"

class QPlainTextEdit;
class QScrollArea;

namespace tarvel::kestrow {

// The information panel on the right of the map: a hint while nothing is selected, and the
// selected aircraft's details while one is, in a scrollable column of sections:
// identification, position, state, flight plan, route, the raw record, and the target
// settings. It shows the record it is given; the window decides which, computes distances and
// builds the target section. User-interface thread only.
class AircraftInfoPanel : public QFrame {
  public:
    struct Sources {
        // Whole nautical miles from the own position to the point, or nothing when unknown.
        std::function<std::optional<int>(double lat, double lon)> distance_nm;
        // Builds the "Target Settings" section of that aircraft inside `parent`.
        std::function<TargetSettingsSection*(QWidget* parent, const std::string& icao_address)>
            target_section;
    };

    AircraftInfoPanel(QWidget* parent, Sources sources);

    // Clears the panel and shows the hint.
    void show_hint();
    // Rebuilds the detail view for the aircraft of `record`. When the same aircraft's target
    // field had the keyboard focus, the rebuilt field gets it back with its text selected.
    void show_details(const AirTrafficData& record);
    // Rewrites the value labels and the payload from a newer record, in place; target fields
    // and the flight-plan lines are left alone.
    void update_values(const AirTrafficData& record);

    // The inner widget of the detail view; null while the hint is shown.
    QWidget* content() const { return content_; }
    // The widgets that the refresh rewrites, by key ("callsign_label", ..., "payload_text").
    const std::unordered_map<std::string, QWidget*>& value_widgets() const { return widgets_; }
    // The target section of the detail view; null while the hint is shown.
    TargetSettingsSection* target_section() const { return target_section_; }

  private:
    void clear();
    void add_section(const char* title, const std::vector<std::string>& keys,
                     const std::vector<QString>& fixed_lines = {});
    QPlainTextEdit* add_text_box(const char* title, const char* name, int point_size, int lines,
                                 bool wrap);

    Sources sources_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<TargetSettingsSection> target_section_;
    std::unordered_map<std::string, QWidget*> widgets_;
};

}  // namespace tarvel::kestrow
