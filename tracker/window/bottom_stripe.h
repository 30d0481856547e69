#pragma once

#include <QFrame>
#include <QString>

#include <string>
#include <vector>

#include "tracker/window/tile_servers.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarvel::kestrow {

// The control stripe along the bottom of the map, in the window's setting: three columns
// standalone (indicator, tile server and "Follow"; the service settings with the Connect
// button; the windows' buttons and "Close"), one slim row embedded (indicator, query radius,
// tile server, "Follow", callsign, status, the windows' buttons). Both settings create the
// fields the rest of the map reads; the standalone-only ones are null embedded. Every field
// carries its name as object name. It shows what it is told; the window wires its buttons.
// User-interface thread only.
class BottomStripe : public QFrame {
  public:
    BottomStripe(QWidget* parent, bool embedded);

    QLabel* connection_status() const { return connection_status_; }
    QComboBox* map_selection_dropdown() const { return map_selection_dropdown_; }
    QCheckBox* follow_checkbox() const { return follow_checkbox_; }
    QCheckBox* proximity_filter_checkbox() const { return proximity_filter_checkbox_; }
    // "Trails": a trail behind every aircraft; unticked at start.
    QCheckBox* trails_checkbox() const { return trails_checkbox_; }
    // Fills the tile-server drop-down with these choices, the first shown (no change signal).
    void set_map_choices(const std::vector<MapOption>& choices);
    QLineEdit* api_server_url_entry() const { return api_server_url_entry_; }
    QLineEdit* api_key_entry() const { return api_key_entry_; }
    QLineEdit* callsign_entry() const { return callsign_entry_; }
    QRadioButton* udp_radio() const { return udp_radio_; }
    QRadioButton* fswidget_radio() const { return fswidget_radio_; }
    QCheckBox* auto_detect_checkbox() const { return auto_detect_checkbox_; }
    QLineEdit* fswidget_ip_entry() const { return fswidget_ip_entry_; }
    QLineEdit* traffic_radius_entry() const { return traffic_radius_entry_; }
    QLineEdit* poll_interval_entry() const { return poll_interval_entry_; }
    QLineEdit* obs_lat_entry() const { return obs_lat_entry_; }
    QLineEdit* obs_lon_entry() const { return obs_lon_entry_; }
    QPushButton* api_connect_button() const { return api_connect_button_; }
    QPushButton* traffic_list_button() const { return traffic_list_button_; }
    QPushButton* rings_button() const { return rings_button_; }
    QPushButton* close_button() const { return close_button_; }

    // "Connected" in green or "Disconnected" in red; "Connected" in orange while the service
    // takes none of the polls (the simulator is heard, the service is not).
    void set_connection_status(bool connected, bool service_failing = false);
    // The service status text in a colour ("green", "red", "orange", "gray").
    void set_api_status(const QString& text, const QString& colour);
    // Colour names of the two status texts.
    const QString& connection_status_color() const { return connection_status_color_; }
    const QString& api_status_color() const { return api_status_color_; }
    // Rewrites the read-only callsign field when the text differs.
    void set_callsign_text(const QString& text);
    // The standalone button's text: "Disconnect" while connected, else "Connect".
    void set_connect_button_mode(bool connected);
    // "udp" or "fswidget", the value of the source radio buttons.
    std::string data_source_value() const;
    // The FSWidget address entry is enabled only with "FSW" selected and "Auto" unticked.
    void update_fswidget_field_state();
    // Standalone: puts a group of controls into the right-hand section, before the windows'
    // buttons (the flight-plan and recording groups). Embedded: nothing.
    void add_right_group(QWidget* group);

  private:
    void build_standalone();
    QLayout* build_status_column();
    QGroupBox* build_service_group();
    QHBoxLayout* build_credentials_row(QWidget* frame);
    QHBoxLayout* build_source_row(QWidget* frame);
    QHBoxLayout* build_poll_row(QWidget* frame);
    QLayout* build_buttons_column();
    void build_embedded();
    void name_fields();

    QLabel* connection_status_ = nullptr;
    QComboBox* map_selection_dropdown_ = nullptr;
    QCheckBox* follow_checkbox_ = nullptr;
    QCheckBox* proximity_filter_checkbox_ = nullptr;
    QCheckBox* trails_checkbox_ = nullptr;
    QGroupBox* multiplayer_frame_ = nullptr;
    QLineEdit* api_server_url_entry_ = nullptr;
    QLineEdit* api_key_entry_ = nullptr;
    QLineEdit* callsign_entry_ = nullptr;
    QRadioButton* udp_radio_ = nullptr;
    QRadioButton* fswidget_radio_ = nullptr;
    QCheckBox* auto_detect_checkbox_ = nullptr;
    QLineEdit* fswidget_ip_entry_ = nullptr;
    QLineEdit* traffic_radius_entry_ = nullptr;
    QLineEdit* poll_interval_entry_ = nullptr;
    QLineEdit* obs_lat_entry_ = nullptr;
    QLineEdit* obs_lon_entry_ = nullptr;
    QLabel* api_status_label_ = nullptr;
    QPushButton* api_connect_button_ = nullptr;
    QPushButton* traffic_list_button_ = nullptr;
    QPushButton* rings_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QString connection_status_color_;
    QString api_status_color_;
};

}  // namespace tarvel::kestrow
