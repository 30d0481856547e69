#pragma once

#include <QFrame>

#include <string>
#include <unordered_map>

#include "tracker/air_traffic_data.h"

class QLabel;

namespace tarvel::kestrow {

// The information panel on the right of the map: a hint while nothing is selected, and the
// selected aircraft's details while one is. It shows the record it is given; the window
// decides which. User-interface thread only.
class AircraftInfoPanel : public QFrame {
  public:
    explicit AircraftInfoPanel(QWidget* parent);

    // Clears the panel and shows the hint.
    void show_hint();
    // Rebuilds the detail view for the aircraft of `record`.
    void show_details(const AirTrafficData& record);
    // Rewrites the shown values from a newer record of the same aircraft, in place.
    void update_values(const AirTrafficData& record);

    // The inner widget of the detail view; null while the hint is shown.
    QWidget* content() const { return content_; }
    // The value labels of the detail view by key ("callsign_label", ...).
    const std::unordered_map<std::string, QLabel*>& value_widgets() const { return widgets_; }

  private:
    void clear();

    QWidget* content_ = nullptr;
    std::unordered_map<std::string, QLabel*> widgets_;
};

}  // namespace tarvel::kestrow
