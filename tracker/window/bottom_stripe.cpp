// The bottom stripe of the map: the connection indicator, the tile-server choice, "Follow",
// the service settings with the Connect button (standalone) or the query radius (embedded),
// and the buttons of the traffic list and the range rings.
#include "tracker/window/bottom_stripe.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "support/config_utils.h"
#include "support/gui/read_only_entry.h"
#include "tracker/window/char_width.h"
#include "tracker/window/kestrow_constants.h"
#include "tracker/window/tile_servers.h"

namespace tarvel::kestrow {

namespace {

// The read-only callsign holds a controller's whole callsign ("ATC_EDDF_GROUND").
constexpr int CALLSIGN_CHARS = 16;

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

BottomStripe::BottomStripe(QWidget* parent, bool embedded) : QFrame(parent) {
    setObjectName("bottom_stripe");
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(embedded ? BOTTOM_STRIPE_HEIGHT_EMBEDDED : BOTTOM_STRIPE_HEIGHT);
    if (embedded) {
        build_embedded();
    } else {
        build_standalone();
    }
    name_fields();

    follow_checkbox_->setChecked(true);
    proximity_filter_checkbox_->setChecked(true);
    set_map_choices(get_map_options());
    trails_checkbox_->setToolTip("Trails behind every aircraft (the selected one always has one)");
    set_connection_status(false);
}

void BottomStripe::set_map_choices(const std::vector<MapOption>& choices) {
    const QSignalBlocker quiet(map_selection_dropdown_);
    map_selection_dropdown_->clear();
    for (const MapOption& option : choices) {
        map_selection_dropdown_->addItem(QString::fromStdString(option.name));
    }
    map_selection_dropdown_->setCurrentIndex(0);
    // Never narrower than the longest tile-server name, which would otherwise be cut.
    map_selection_dropdown_->setMinimumWidth(
        std::max(map_selection_dropdown_->minimumWidth(),
                 map_selection_dropdown_->minimumSizeHint().width()));
}

void BottomStripe::name_fields() {
    const std::pair<QWidget*, const char*> fields[] = {
        {connection_status_, "connection_status"},
        {map_selection_dropdown_, "map_selection_dropdown"},
        {follow_checkbox_, "follow_checkbox"},
        {proximity_filter_checkbox_, "proximity_filter_checkbox"},
        {trails_checkbox_, "trails_checkbox"},
        {multiplayer_frame_, "multiplayer_frame"},
        {api_server_url_entry_, "api_server_url_entry"},
        {api_key_entry_, "api_key_entry"},
        {callsign_entry_, "callsign_entry"},
        {udp_radio_, "udp_radio"},
        {fswidget_radio_, "fswidget_radio"},
        {auto_detect_checkbox_, "auto_detect_checkbox"},
        {fswidget_ip_entry_, "fswidget_ip_entry"},
        {traffic_radius_entry_, "traffic_radius_entry"},
        {poll_interval_entry_, "poll_interval_entry"},
        {obs_lat_entry_, "obs_lat_entry"},
        {obs_lon_entry_, "obs_lon_entry"},
        {api_status_label_, "api_status_label"},
        {api_connect_button_, "api_connect_button"},
        {traffic_list_button_, "traffic_list_button"},
        {rings_button_, "rings_button"},
        {close_button_, "close_button"},
    };
    for (const auto& [widget, name] : fields) {
        if (widget) {
            widget->setObjectName(name);
        }
    }
}

void BottomStripe::build_standalone() {
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(8, 4, 8, 4);
    columns->setSpacing(12);
    columns->addLayout(build_status_column());
    columns->addWidget(build_service_group(), 1);
    columns->addLayout(build_buttons_column());

    set_api_status("Not connected", "gray");
    connect(udp_radio_, &QRadioButton::toggled, this, [this] { update_fswidget_field_state(); });
    connect(auto_detect_checkbox_, &QCheckBox::toggled, this,
            [this] { update_fswidget_field_state(); });
    update_fswidget_field_state();
}

// Left column: indicator, tile server, "Follow" and "Filter".
QLayout* BottomStripe::build_status_column() {
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    connection_status_ = new QLabel(this);
    QFont bold = connection_status_->font();
    bold.setBold(true);
    connection_status_->setFont(bold);
    left->addWidget(connection_status_);
    auto* map_row = tight_row();
    map_row->addWidget(new QLabel("Map:", this));
    map_selection_dropdown_ = new QComboBox(this);
    map_selection_dropdown_->setMinimumWidth(chars_width(map_selection_dropdown_, 15) + 24);
    map_row->addWidget(map_selection_dropdown_);
    map_row->addStretch(1);
    left->addLayout(map_row);
    auto* boxes_row = tight_row();
    follow_checkbox_ = new QCheckBox("Follow", this);
    proximity_filter_checkbox_ = new QCheckBox("Filter", this);
    boxes_row->addWidget(follow_checkbox_);
    boxes_row->addSpacing(8);
    boxes_row->addWidget(proximity_filter_checkbox_);
    boxes_row->addSpacing(8);
    trails_checkbox_ = new QCheckBox("Trails", this);
    boxes_row->addWidget(trails_checkbox_);
    boxes_row->addStretch(1);
    left->addLayout(boxes_row);
    left->addStretch(1);
    return left;
}

// Middle: the service settings.
QGroupBox* BottomStripe::build_service_group() {
    multiplayer_frame_ = new QGroupBox("Multiplayer", this);
    auto* rows = new QVBoxLayout(multiplayer_frame_);
    rows->setContentsMargins(8, 4, 8, 4);
    rows->setSpacing(4);
    rows->addLayout(build_credentials_row(multiplayer_frame_));
    rows->addLayout(build_source_row(multiplayer_frame_));
    rows->addLayout(build_poll_row(multiplayer_frame_));
    return multiplayer_frame_;
}

QHBoxLayout* BottomStripe::build_credentials_row(QWidget* frame) {
    auto* row = tight_row();
    row->addWidget(new QLabel("URL:", frame));
    api_server_url_entry_ = make_entry(frame, 18, QString::fromStdString(get_server_url()));
    row->addWidget(api_server_url_entry_);
    row->addSpacing(8);
    row->addWidget(new QLabel("Key:", frame));
    api_key_entry_ = make_entry(frame, 15);
    api_key_entry_->setEchoMode(QLineEdit::Password);
    // One "*" per character, whatever the platform's style would show.
    api_key_entry_->setStyleSheet("lineedit-password-character: 42;");
    if (const std::optional<std::string> key = get_pondro_api_key()) {
        api_key_entry_->setText(QString::fromStdString(*key));
    }
    row->addWidget(api_key_entry_);
    row->addStretch(1);
    return row;
}

QHBoxLayout* BottomStripe::build_source_row(QWidget* frame) {
    auto* row = tight_row();
    row->addWidget(new QLabel("Callsign:", frame));
    callsign_entry_ = make_entry(frame, CALLSIGN_CHARS);
    show_as_read_only(callsign_entry_);
    row->addWidget(callsign_entry_);
    row->addSpacing(8);
    row->addWidget(new QLabel("Source:", frame));
    udp_radio_ = new QRadioButton("UDP", frame);
    fswidget_radio_ = new QRadioButton("FSW", frame);
    auto* sources = new QButtonGroup(frame);
    sources->addButton(udp_radio_);
    sources->addButton(fswidget_radio_);
    udp_radio_->setChecked(true);
    row->addWidget(udp_radio_);
    row->addWidget(fswidget_radio_);
    auto_detect_checkbox_ = new QCheckBox("Auto", frame);
    row->addWidget(auto_detect_checkbox_);
    row->addSpacing(8);
    row->addWidget(new QLabel("IP:", frame));
    fswidget_ip_entry_ = make_entry(frame, 12, "localhost");
    row->addWidget(fswidget_ip_entry_);
    row->addStretch(1);
    return row;
}

QHBoxLayout* BottomStripe::build_poll_row(QWidget* frame) {
    auto* row = tight_row();
    row->addWidget(new QLabel("R:", frame));
    // Seven characters rather than five, so that the default value shows whole.
    traffic_radius_entry_ = make_entry(frame, 7, "12500.0");
    row->addWidget(traffic_radius_entry_);
    row->addSpacing(6);
    row->addWidget(new QLabel("P:", frame));
    poll_interval_entry_ = make_entry(frame, 4, "2.0");
    row->addWidget(poll_interval_entry_);
    row->addSpacing(6);
    row->addWidget(new QLabel("Obs:", frame));
    row->addWidget(new QLabel("Lat", frame));
    obs_lat_entry_ = make_entry(frame, 6);
    row->addWidget(obs_lat_entry_);
    row->addWidget(new QLabel("Lon", frame));
    obs_lon_entry_ = make_entry(frame, 6);
    row->addWidget(obs_lon_entry_);
    row->addSpacing(8);
    api_status_label_ = new QLabel(frame);
    api_status_label_->setFont(small_font(api_status_label_));
    row->addWidget(api_status_label_, 1);
    api_connect_button_ = make_button(frame, "Connect", 15);
    row->addWidget(api_connect_button_);
    return row;
}

// Right column: the windows' buttons and "Close".
void BottomStripe::add_right_group(QWidget* group) {
    auto* columns = qobject_cast<QHBoxLayout*>(layout());
    if (!close_button_ || !columns) {
        return;
    }
    group->setParent(this);
    // Before the column of the windows' buttons, which is the last item.
    columns->insertWidget(columns->count() - 1, group, 0, Qt::AlignTop);
}

QLayout* BottomStripe::build_buttons_column() {
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    traffic_list_button_ = make_button(this, "Traffic List", 15);
    rings_button_ = make_button(this, "Rings", 15);
    close_button_ = make_button(this, "Close", 15);
    right->addWidget(traffic_list_button_);
    right->addWidget(rings_button_);
    right->addWidget(close_button_);
    right->addStretch(1);
    return right;
}

void BottomStripe::build_embedded() {
    setFont(small_font(this));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 1, 6, 1);
    row->setSpacing(6);

    connection_status_ = new QLabel(this);
    row->addWidget(connection_status_);
    row->addSpacing(6);
    row->addWidget(new QLabel("Radius (mi):", this));
    traffic_radius_entry_ = make_entry(this, 7, "12500");
    row->addWidget(traffic_radius_entry_);
    map_selection_dropdown_ = new QComboBox(this);
    map_selection_dropdown_->setMinimumWidth(chars_width(map_selection_dropdown_, 12) + 24);
    row->addWidget(map_selection_dropdown_);
    follow_checkbox_ = new QCheckBox("Follow", this);
    proximity_filter_checkbox_ = new QCheckBox("Filter", this);
    row->addWidget(follow_checkbox_);
    row->addWidget(proximity_filter_checkbox_);
    trails_checkbox_ = new QCheckBox("Trails", this);
    row->addWidget(trails_checkbox_);
    row->addSpacing(6);
    row->addWidget(new QLabel("Callsign:", this));
    callsign_entry_ = make_entry(this, CALLSIGN_CHARS);
    show_as_read_only(callsign_entry_);
    row->addWidget(callsign_entry_);
    api_status_label_ = new QLabel(this);
    row->addWidget(api_status_label_, 1);
    traffic_list_button_ = make_button(this, "Traffic List", 12);
    rings_button_ = make_button(this, "Rings", 8);
    row->addWidget(traffic_list_button_);
    row->addWidget(rings_button_);

    // The interval is never shown here; the hand-over from the Connect tab reads it.
    poll_interval_entry_ = new QLineEdit("2.0", this);
    poll_interval_entry_->hide();

    set_api_status("Use Connect tab", "gray");
}

void BottomStripe::set_connection_status(bool connected, bool service_failing) {
    connection_status_->setText(connected ? "Connected" : "Disconnected");
    connection_status_color_ = !connected ? "red" : service_failing ? "orange" : "green";
    connection_status_->setStyleSheet("color: " + connection_status_color_ + ";");
}

std::string BottomStripe::data_source_value() const {
    return fswidget_radio_ && fswidget_radio_->isChecked() ? "fswidget" : "udp";
}

void BottomStripe::update_fswidget_field_state() {
    if (!fswidget_ip_entry_) {
        return;
    }
    const bool auto_ticked = auto_detect_checkbox_->isChecked();
    fswidget_ip_entry_->setEnabled(data_source_value() == "fswidget" && !auto_ticked);
    // The address is not used while auto-detection searches for it; the hint says so without
    // losing what the user typed.
    fswidget_ip_entry_->setPlaceholderText(auto_ticked ? "auto..." : QString());
}

void BottomStripe::set_api_status(const QString& text, const QString& colour) {
    api_status_color_ = colour;
    api_status_label_->setText(text);
    api_status_label_->setStyleSheet("color: " + colour + ";");
}

void BottomStripe::set_callsign_text(const QString& text) {
    if (callsign_entry_->text() != text) {
        callsign_entry_->setText(text);
    }
}

void BottomStripe::set_connect_button_mode(bool connected) {
    if (api_connect_button_) {
        api_connect_button_->setText(connected ? "Disconnect" : "Connect");
    }
}

}  // namespace tarvel::kestrow
