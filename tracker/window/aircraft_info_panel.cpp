// The information panel on the right of the map: a hint while nothing is selected, and the
// selected aircraft's identification while one is.
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include "tracker/window/aircraft_tracker_app.h"

namespace tarvel::kestrow {

namespace {

constexpr const char* PANEL_HINT = "NO DATA\n\nSelect an aircraft\nby clicking on\na marker";
constexpr int HINT_PADDING_PX = 50;

// Takes everything out of the panel. The widgets go once the current event is done, since a
// key or click that leads here may have been aimed at one of them.
void clear_panel(QFrame* panel) {
    QLayout* layout = panel->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QString or_default(const std::string& value, const char* fallback) {
    return QString::fromStdString(value.empty() ? std::string(fallback) : value);
}

}  // namespace

void AircraftTrackerApp::setup_aircraft_info_panel() {
    clear_panel(aircraft_info_frame);
    aircraft_info_widgets.clear();
    aircraft_info_content = nullptr;

    auto* hint = new QLabel(PANEL_HINT, aircraft_info_frame);
    QFont font("Arial", 14);
    font.setStyleHint(QFont::SansSerif);
    hint->setFont(font);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet("color: gray;");
    hint->setContentsMargins(0, HINT_PADDING_PX, 0, HINT_PADDING_PX);
    aircraft_info_frame->layout()->addWidget(hint);
}

void AircraftTrackerApp::update_aircraft_info_panel(const AirTrafficData& record) {
    clear_panel(aircraft_info_frame);
    aircraft_info_widgets.clear();

    auto* content = new QWidget(aircraft_info_frame);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(5, 5, 5, 5);
    auto* identification = new QGroupBox("Aircraft Identification", content);
    auto* lines = new QVBoxLayout(identification);
    for (const char* key : {"callsign_label", "icao_label", "squawk_label"}) {
        auto* label = new QLabel(identification);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(label);
        aircraft_info_widgets[key] = label;
    }
    column->addWidget(identification);
    column->addStretch(1);
    aircraft_info_frame->layout()->addWidget(content);
    aircraft_info_content = content;
    update_aircraft_info_values(record);
}

void AircraftTrackerApp::update_aircraft_info_values(const AirTrafficData& record) {
    const auto set = [this](const char* key, const QString& text) {
        const auto found = aircraft_info_widgets.find(key);
        if (found != aircraft_info_widgets.end()) {
            found->second->setText(text);
        }
    };
    set("callsign_label", "Callsign: " + or_default(record.callsign, "N/A"));
    set("icao_label", "ICAO: " + QString::fromStdString(record.icao_address));
    set("squawk_label", "Squawk: " + or_default(record.squawk_code, "0000"));
}

}  // namespace tarvel::kestrow
