// The bottom stripe of the map: the connection indicator, the tile-server choice, "Follow",
// the service settings with the Connect button (standalone) or the query radius (embedded),
// and the buttons of the traffic list and the range rings.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "support/config_utils.h"
#include "tracker/window/aircraft_tracker_app.h"
#include "tracker/window/kestrow_constants.h"

namespace tarvel::kestrow {

namespace {

// Width of `chars` average characters ("0") of the widget's font: entry, drop-down and button
// widths are given in characters.
int chars_width(const QWidget* widget, int chars) {
    return QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char('0')) * chars;
}

QLineEdit* make_entry(QWidget* parent, int chars, const QString& text = {}) {
    auto* entry = new QLineEdit(text, parent);
    entry->setFixedWidth(chars_width(entry, chars) + 12);
    return entry;
}

QPushButton* make_button(QWidget* parent, const QString& text, int chars) {
    auto* button = new QPushButton(text, parent);
    button->setMinimumWidth(chars_width(button, chars) + 12);
    button->setAutoDefault(false);
    return button;
}

// A read-only entry looks like a readout of the window rather than something to type into.
void show_as_read_only(QLineEdit* entry) {
    entry->setReadOnly(true);
    entry->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = entry->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    entry->setPalette(palette);
}

QHBoxLayout* tight_row() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    return row;
}

QFont small_font(const QWidget* widget) {
    QFont font = widget->font();
    font.setPointSizeF(std::max(7.0, font.pointSizeF() - 1.0));
    return font;
}

}  // namespace

void AircraftTrackerApp::setup_bottom_stripe() {
    bottom_stripe = new QFrame(this);
    bottom_stripe->setObjectName("bottom_stripe");
    bottom_stripe->setFrameShape(QFrame::NoFrame);
    bottom_stripe->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bottom_stripe->setFixedHeight(embedded_in_unified ? BOTTOM_STRIPE_HEIGHT_EMBEDDED
                                                      : BOTTOM_STRIPE_HEIGHT);
    if (embedded_in_unified) {
        build_embedded_stripe();
    } else {
        build_standalone_stripe();
    }

    follow_checkbox->setChecked(true);
    proximity_filter_checkbox->setChecked(true);
    for (const MapOption& option : get_map_options()) {
        map_selection_dropdown->addItem(QString::fromStdString(option.name));
    }
    map_selection_dropdown->setCurrentIndex(0);

    connect(follow_checkbox, &QCheckBox::toggled, this, [this] { toggle_follow_mode(); });
    connect(map_selection_dropdown, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { on_map_selection_change(name); });
    connect(traffic_list_button, &QPushButton::clicked, this,
            [this] { open_traffic_list_window(); });
    connect(rings_button, &QPushButton::clicked, this, [this] { open_rings_options_window(); });
    set_connection_status(false);
}

void AircraftTrackerApp::build_standalone_stripe() {
    auto* columns = new QHBoxLayout(bottom_stripe);
    columns->setContentsMargins(8, 4, 8, 4);
    columns->setSpacing(12);

    // Left column: indicator, tile server, "Follow" and "Filter".
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    connection_status = new QLabel(bottom_stripe);
    QFont bold = connection_status->font();
    bold.setBold(true);
    connection_status->setFont(bold);
    left->addWidget(connection_status);
    auto* map_row = tight_row();
    map_row->addWidget(new QLabel("Map:", bottom_stripe));
    map_selection_dropdown = new QComboBox(bottom_stripe);
    map_selection_dropdown->setMinimumWidth(chars_width(map_selection_dropdown, 15) + 24);
    map_row->addWidget(map_selection_dropdown);
    map_row->addStretch(1);
    left->addLayout(map_row);
    auto* boxes_row = tight_row();
    follow_checkbox = new QCheckBox("Follow", bottom_stripe);
    proximity_filter_checkbox = new QCheckBox("Filter", bottom_stripe);
    boxes_row->addWidget(follow_checkbox);
    boxes_row->addSpacing(8);
    boxes_row->addWidget(proximity_filter_checkbox);
    boxes_row->addStretch(1);
    left->addLayout(boxes_row);
    left->addStretch(1);
    columns->addLayout(left);

    // Middle: the service settings.
    multiplayer_frame = new QGroupBox("Multiplayer", bottom_stripe);
    auto* rows = new QVBoxLayout(multiplayer_frame);
    rows->setContentsMargins(8, 4, 8, 4);
    rows->setSpacing(4);
    QWidget* frame = multiplayer_frame;

    auto* row1 = tight_row();
    row1->addWidget(new QLabel("URL:", frame));
    api_server_url_entry = make_entry(frame, 18, QString::fromStdString(get_server_url()));
    row1->addWidget(api_server_url_entry);
    row1->addSpacing(8);
    row1->addWidget(new QLabel("Key:", frame));
    api_key_entry = make_entry(frame, 15);
    api_key_entry->setEchoMode(QLineEdit::Password);
    // One "*" per character, whatever the platform's style would show.
    api_key_entry->setStyleSheet("lineedit-password-character: 42;");
    if (const std::optional<std::string> key = get_pondro_api_key()) {
        api_key_entry->setText(QString::fromStdString(*key));
    }
    row1->addWidget(api_key_entry);
    row1->addStretch(1);
    rows->addLayout(row1);

    auto* row2 = tight_row();
    row2->addWidget(new QLabel("Callsign:", frame));
    callsign_entry = make_entry(frame, 12);
    show_as_read_only(callsign_entry);
    row2->addWidget(callsign_entry);
    row2->addSpacing(8);
    row2->addWidget(new QLabel("Source:", frame));
    udp_radio = new QRadioButton("UDP", frame);
    fswidget_radio = new QRadioButton("FSW", frame);
    auto* sources = new QButtonGroup(frame);
    sources->addButton(udp_radio);
    sources->addButton(fswidget_radio);
    udp_radio->setChecked(true);
    row2->addWidget(udp_radio);
    row2->addWidget(fswidget_radio);
    auto_detect_checkbox = new QCheckBox("Auto", frame);
    row2->addWidget(auto_detect_checkbox);
    row2->addSpacing(8);
    row2->addWidget(new QLabel("IP:", frame));
    fswidget_ip_entry = make_entry(frame, 12, "localhost");
    row2->addWidget(fswidget_ip_entry);
    row2->addStretch(1);
    rows->addLayout(row2);

    auto* row3 = tight_row();
    row3->addWidget(new QLabel("R:", frame));
    // Seven characters rather than five, so that the default value shows whole.
    traffic_radius_entry = make_entry(frame, 7, "12500.0");
    row3->addWidget(traffic_radius_entry);
    row3->addSpacing(6);
    row3->addWidget(new QLabel("P:", frame));
    poll_interval_entry = make_entry(frame, 4, "2.0");
    row3->addWidget(poll_interval_entry);
    row3->addSpacing(6);
    row3->addWidget(new QLabel("Obs:", frame));
    row3->addWidget(new QLabel("Lat", frame));
    obs_lat_entry = make_entry(frame, 6);
    row3->addWidget(obs_lat_entry);
    row3->addWidget(new QLabel("Lon", frame));
    obs_lon_entry = make_entry(frame, 6);
    row3->addWidget(obs_lon_entry);
    row3->addSpacing(8);
    api_status_label = new QLabel(frame);
    api_status_label->setFont(small_font(api_status_label));
    row3->addWidget(api_status_label, 1);
    api_connect_button = make_button(frame, "Connect", 15);
    row3->addWidget(api_connect_button);
    rows->addLayout(row3);
    columns->addWidget(multiplayer_frame, 1);

    setup_optional_stripe_groups(columns);

    // Right column: the windows' buttons and "Close".
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    traffic_list_button = make_button(bottom_stripe, "Traffic List", 15);
    rings_button = make_button(bottom_stripe, "Rings", 15);
    close_button = make_button(bottom_stripe, "Close", 15);
    right->addWidget(traffic_list_button);
    right->addWidget(rings_button);
    right->addWidget(close_button);
    right->addStretch(1);
    columns->addLayout(right);

    set_api_status("Not connected", "gray");
    connect(udp_radio, &QRadioButton::toggled, this, [this] { update_fswidget_field_state(); });
    connect(auto_detect_checkbox, &QCheckBox::toggled, this,
            [this] { update_fswidget_field_state(); });
    connect(api_connect_button, &QPushButton::clicked, this, [this] {
        if (api_connected_) {
            disconnect_http_api();
        } else {
            connect_http_api();
        }
    });
    connect(close_button, &QPushButton::clicked, this, [this] { close_application(); });
    update_fswidget_field_state();
}

void AircraftTrackerApp::build_embedded_stripe() {
    bottom_stripe->setFont(small_font(bottom_stripe));
    auto* row = new QHBoxLayout(bottom_stripe);
    row->setContentsMargins(6, 1, 6, 1);
    row->setSpacing(6);

    connection_status = new QLabel(bottom_stripe);
    row->addWidget(connection_status);
    row->addSpacing(6);
    row->addWidget(new QLabel("Radius (mi):", bottom_stripe));
    traffic_radius_entry = make_entry(bottom_stripe, 7, "12500");
    row->addWidget(traffic_radius_entry);
    map_selection_dropdown = new QComboBox(bottom_stripe);
    map_selection_dropdown->setMinimumWidth(chars_width(map_selection_dropdown, 12) + 24);
    row->addWidget(map_selection_dropdown);
    follow_checkbox = new QCheckBox("Follow", bottom_stripe);
    proximity_filter_checkbox = new QCheckBox("Filter", bottom_stripe);
    row->addWidget(follow_checkbox);
    row->addWidget(proximity_filter_checkbox);
    row->addSpacing(6);
    row->addWidget(new QLabel("Callsign:", bottom_stripe));
    callsign_entry = make_entry(bottom_stripe, 8);
    show_as_read_only(callsign_entry);
    row->addWidget(callsign_entry);
    api_status_label = new QLabel(bottom_stripe);
    row->addWidget(api_status_label, 1);
    traffic_list_button = make_button(bottom_stripe, "Traffic List", 12);
    rings_button = make_button(bottom_stripe, "Rings", 8);
    row->addWidget(traffic_list_button);
    row->addWidget(rings_button);

    // The interval is never shown here; the hand-over from the Connect tab reads it.
    poll_interval_entry = new QLineEdit("2.0", bottom_stripe);
    poll_interval_entry->hide();

    set_api_status("Use Connect tab", "gray");
}

std::string AircraftTrackerApp::data_source_value() const {
    return fswidget_radio && fswidget_radio->isChecked() ? "fswidget" : "udp";
}

void AircraftTrackerApp::update_fswidget_field_state() {
    if (!fswidget_ip_entry) {
        return;
    }
    const bool auto_ticked = auto_detect_checkbox->isChecked();
    fswidget_ip_entry->setEnabled(data_source_value() == "fswidget" && !auto_ticked);
    // The address is not used while auto-detection searches for it; the hint says so without
    // losing what the user typed.
    fswidget_ip_entry->setPlaceholderText(auto_ticked ? "auto..." : QString());
}

void AircraftTrackerApp::set_api_status(const QString& text, const QString& colour) {
    api_status_color_ = colour;
    api_status_label->setText(text);
    api_status_label->setStyleSheet("color: " + colour + ";");
}

void AircraftTrackerApp::set_callsign_text(const QString& text) {
    if (callsign_entry->text() != text) {
        callsign_entry->setText(text);
    }
}

void AircraftTrackerApp::set_connect_button_mode(bool connected) {
    api_connected_ = connected;
    if (api_connect_button) {
        api_connect_button->setText(connected ? "Disconnect" : "Connect");
    }
}

}  // namespace tarvel::kestrow
