// The Connect panel's widgets: what they are, their texts, defaults, sizes and fonts, and which
// command each one runs.
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

#include "connect/elided_label.h"
#include "connect/scroll_column.h"
#include "connect/status_indicator.h"
#include "connect/tarvel_client_gui.h"
#include "support/config_utils.h"
#include "support/gui/read_only_entry.h"

namespace tarvel {
namespace {

constexpr int PADDING = 10;
constexpr int CALLSIGN_CHARACTERS = 16;

QFont panel_font(const char* family, int point_size, QFont::StyleHint fallback, bool bold = false) {
    QFont font(QString::fromUtf8(family), point_size, bold ? QFont::Bold : QFont::Normal);
    // Where the family is missing (it ships with Windows) the nearest of its kind stands in.
    font.setStyleHint(fallback);
    return font;
}

// Width of `chars` average characters ("0") of the widget's font, the way entry and button
// widths are given.
int chars_width(const QWidget* widget, int chars) {
    return QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char('0')) * chars;
}

// An entry `chars` characters wide; with `stretch` it may grow wider with its column.
QLineEdit* make_entry(int chars, bool stretch, const QString& text = {}) {
    auto* entry = new QLineEdit(text);
    const int width = chars_width(entry, chars) + 12;
    if (stretch) {
        entry->setMinimumWidth(width);
    } else {
        entry->setFixedWidth(width);
    }
    return entry;
}

QPushButton* make_button(const QString& text, int chars) {
    auto* button = new QPushButton(text);
    button->setMinimumWidth(chars_width(button, chars) + 12);
    return button;
}

QGroupBox* make_frame(const QString& title) {
    auto* frame = new QGroupBox(title);
    return frame;
}

// The grid inside a labelled frame: padded by 10, rows kept close so that the whole column
// fits the standalone window's height.
QGridLayout* frame_grid(QGroupBox* frame) {
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(PADDING, PADDING, PADDING, PADDING);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    return grid;
}

// A multi-line text box that asks for `lines` by `chars` in the log font and wraps at word
// boundaries. It may grow, but a layout with room to spare gives it no more than that.
class TextBox : public QPlainTextEdit {
  public:
    TextBox(int lines, int chars) {
        setFont(panel_font("Consolas", 9, QFont::TypeWriter));
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        const QFontMetrics metrics(font());
        const int frame = 2 * frameWidth() + 2 * static_cast<int>(document()->documentMargin());
        size_ = QSize(metrics.horizontalAdvance(QLatin1Char('0')) * chars + frame,
                      metrics.lineSpacing() * lines + frame);
        setMinimumSize(size_);
    }
    QSize sizeHint() const override { return size_; }

  private:
    QSize size_;
};

// A dot and a one-line text label side by side.
QHBoxLayout* indicator_row(StatusDot* dot, QLabel* label) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(dot);
    row->addWidget(label, 1);
    return row;
}

}  // namespace

void TarvelClientGUI::setup_ui() {
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(PADDING, PADDING, PADDING, PADDING);
    main->setSpacing(PADDING);

    title_label = new QLabel(QString::fromUtf8(APP_NAME) + " v" + QString::fromUtf8(APP_VERSION));
    title_label->setFont(panel_font("Arial", 16, QFont::SansSerif, true));
    main->addWidget(title_label);

    // Left: the scrollable column of settings; right: the flight plan at its natural width.
    auto* content = new QHBoxLayout;
    content->setSpacing(PADDING);
    left_column = new QWidget;
    auto* column = new QVBoxLayout(left_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PADDING);
    column->addWidget(build_server_frame());
    column->addWidget(build_simulator_frame());
    column->addWidget(build_atc_frame());
    column->addWidget(build_squawk_frame());
    column->addWidget(build_ledger_frame());
    column->addStretch(1);
    left_canvas = new ScrollableColumn(left_column);
    content->addWidget(left_canvas, 1);
    content->addWidget(build_flightplan_frame(), 0);
    // The settings get the height first; the log keeps its eight lines below them.
    main->addLayout(content, 1);
    main->addWidget(build_status_frame(), 0);

    _name_widgets();
    connect_signals();

    // Starting states: the simulator IP rule and the ATC entries follow the defaults above.
    apply_input_states(input_states_for(ConnectionState::idle, false, simulator_source(),
                                        auto_detect_checkbox->isChecked()));
    update_sim_status(false, "Waiting for data...");
    update_server_status_left(false, "Not connected");
    // The key itself is never shown, only whether the configuration supplied one.
    if (api_key_entry->text().trimmed().isEmpty()) {
        add_status_message("Ready. Enter API key and click Connect to start.");
    } else {
        add_status_message("Ready. API key loaded from the configuration; click Connect to start.");
    }
}

QGroupBox* TarvelClientGUI::build_server_frame() {
    server_frame = make_frame("Server Configuration");
    auto* grid = frame_grid(server_frame);

    server_status_dot_left = new StatusDot;
    server_status_label_left = new ElidedLabel("Not connected");
    grid->addWidget(new QLabel("Status:"), 0, 0);
    grid->addLayout(indicator_row(server_status_dot_left, server_status_label_left), 0, 1);

    server_url_entry = make_entry(30, true, QString::fromStdString(get_server_url()));
    grid->addWidget(new QLabel("Server URL:"), 1, 0);
    grid->addWidget(server_url_entry, 1, 1);

    api_key_entry = make_entry(30, true, QString::fromStdString(get_pondro_api_key().value_or("")));
    api_key_entry->setEchoMode(QLineEdit::Password);
    api_key_entry->setStyleSheet("lineedit-password-character: 42;");  // '*'
    grid->addWidget(new QLabel("API Key:"), 2, 0);
    grid->addWidget(api_key_entry, 2, 1);

    grid->setColumnStretch(1, 1);
    return server_frame;
}

QGroupBox* TarvelClientGUI::build_simulator_frame() {
    simulator_frame = make_frame("Simulator Data Source");
    auto* grid = frame_grid(simulator_frame);

    sim_status_dot = new StatusDot;
    sim_status_label = new ElidedLabel("Waiting for data...");
    grid->addWidget(new QLabel("Status:"), 0, 0);
    grid->addLayout(indicator_row(sim_status_dot, sim_status_label), 0, 1);

    auto_detect_checkbox = new QCheckBox("Autodetect simulator IP");
    grid->addWidget(auto_detect_checkbox, 1, 0, 1, 2);

    fswidget_radio = new QRadioButton("FSWidget TCP");
    fswidget_radio->setChecked(true);
    udp_radio = new QRadioButton("Aerofly UDP");
    grid->addWidget(fswidget_radio, 2, 0, 1, 2);
    grid->addWidget(udp_radio, 3, 0, 1, 2);

    fswidget_ip_entry = make_entry(20, false, "localhost");
    grid->addWidget(new QLabel("Simulator IP:"), 4, 0);
    grid->addWidget(fswidget_ip_entry, 4, 1, Qt::AlignLeft);

    grid->setColumnStretch(1, 1);
    return simulator_frame;
}

QGroupBox* TarvelClientGUI::build_atc_frame() {
    atc_frame = make_frame("ATC Mode - Fixed Position");
    auto* grid = frame_grid(atc_frame);

    atc_mode_checkbox = new QCheckBox("Enable ATC Mode (Fixed Position)");
    grid->addWidget(atc_mode_checkbox, 0, 0, 1, 2);

    struct Row {
        const char* label;
        QLineEdit** entry;
        const char* text;
    };
    const Row rows[] = {
        {"Latitude:", &atc_latitude_entry, "0.0"},
        {"Longitude:", &atc_longitude_entry, "0.0"},
        {"Altitude (ft):", &atc_altitude_entry, "0"},
        {"Heading (°):", &atc_heading_entry, "0"},
        {"Ground Speed (kts):", &atc_ground_speed_entry, "0"},
    };
    int row_index = 1;
    for (const Row& row : rows) {
        *row.entry = make_entry(20, false, QString::fromUtf8(row.text));
        (*row.entry)->setEnabled(false);
        grid->addWidget(new QLabel(QString::fromUtf8(row.label)), row_index, 0);
        grid->addWidget(*row.entry, row_index, 1, Qt::AlignLeft);
        ++row_index;
    }

    atc_note_label =
        new QLabel("Note: Use ATC_[ICAO]_[FUNCTION] format in callsign (e.g., ATC_EDDF_GROUND)");
    atc_note_label->setFont(panel_font("Arial", 8, QFont::SansSerif));
    atc_note_label->setStyleSheet("color: grey;");
    atc_note_label->setWordWrap(true);
    grid->addWidget(atc_note_label, row_index, 0, 1, 2);

    grid->setColumnStretch(1, 1);
    return atc_frame;
}

QGroupBox* TarvelClientGUI::build_squawk_frame() {
    squawk_frame = make_frame("Squawk Code");
    auto* grid = frame_grid(squawk_frame);

    squawk_code_input = make_entry(15, false);
    squawk_apply_button = make_button("Apply", 10);
    grid->addWidget(new QLabel("Squawk Code:"), 0, 0);
    grid->addWidget(squawk_code_input, 0, 1);
    grid->addWidget(squawk_apply_button, 0, 2, Qt::AlignLeft);

    transponder_display = make_entry(15, false, QString::fromStdString(current_squawk_code_));
    show_as_read_only(transponder_display);
    QFont readout = panel_font("Consolas", 10, QFont::TypeWriter, true);
    transponder_display->setFont(readout);
    grid->addWidget(new QLabel("Transponder:"), 1, 0);
    grid->addWidget(transponder_display, 1, 1);

    grid->setColumnStretch(2, 1);
    return squawk_frame;
}

QGroupBox* TarvelClientGUI::build_ledger_frame() {
    ledger_frame = make_frame("Wendra Ledger");
    auto* layout = new QVBoxLayout(ledger_frame);
    layout->setContentsMargins(PADDING, PADDING, PADDING, PADDING);
    wendra_ledger_checkbox =
        new QCheckBox("Create Wendra ledger import file (CSV on depart / land)");
    layout->addWidget(wendra_ledger_checkbox);
    return ledger_frame;
}

QGroupBox* TarvelClientGUI::build_flightplan_frame() {
    flightplan_frame = make_frame("Flight Plan");
    auto* layout = new QVBoxLayout(flightplan_frame);
    layout->setContentsMargins(PADDING, PADDING, PADDING, PADDING);

    auto* grid = new QGridLayout;
    struct Row {
        const char* left_label;
        QLineEdit** left_entry;
        const char* right_label;
        QLineEdit** right_entry;
    };
    const Row rows[] = {
        {"Departure ARPT:", &departure_airport_entry, "Arrival ARPT:", &arrival_airport_entry},
        {"Aircraft model:", &airplane_model_entry, "Airline:", &airplane_livery_entry},
        {"Callsign:", &callsign_entry, "Cruise Alt:", &cruise_altitude_entry},
    };
    int row_index = 0;
    for (const Row& row : rows) {
        *row.left_entry = make_entry(12, false);
        *row.right_entry = make_entry(12, false);
        auto* left = new QLabel(QString::fromUtf8(row.left_label));
        auto* right = new QLabel(QString::fromUtf8(row.right_label));
        left->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(left, row_index, 0);
        grid->addWidget(*row.left_entry, row_index, 1);
        grid->addWidget(right, row_index, 2);
        grid->addWidget(*row.right_entry, row_index, 3);
        ++row_index;
    }
    // Callsigns run to 16 characters, mostly capitals ("ATC_EDDF_TOWER"), wider than digits.
    callsign_entry->setFixedWidth(
        QFontMetrics(callsign_entry->font())
            .horizontalAdvance(QString(CALLSIGN_CHARACTERS, QLatin1Char('N'))) +
        12);
    grid->setColumnMinimumWidth(0, 120);
    grid->setColumnMinimumWidth(2, 120);
    layout->addLayout(grid);

    layout->addSpacing(PADDING);
    layout->addWidget(new QLabel("Flight plan route:"));
    flightplan_route_text = new TextBox(6, 40);
    layout->addWidget(flightplan_route_text, 1);

    auto* buttons = new QHBoxLayout;
    save_button = make_button("Save", 15);
    connect_button = make_button("Connect", 15);
    clear_log_button = make_button("Clear Log", 15);
    buttons->addWidget(save_button);
    buttons->addWidget(connect_button);
    buttons->addWidget(clear_log_button);
    layout->addLayout(buttons);
    return flightplan_frame;
}

QGroupBox* TarvelClientGUI::build_status_frame() {
    status_frame = make_frame("Status Messages");
    auto* layout = new QVBoxLayout(status_frame);
    layout->setContentsMargins(PADDING, PADDING, PADDING, PADDING);
    status_text = new TextBox(8, 80);
    status_text->setReadOnly(true);
    layout->addWidget(status_text);
    return status_frame;
}

void TarvelClientGUI::_name_widgets() {
    const std::pair<QWidget*, const char*> widgets[] = {
        {title_label, "title_label"},
        {left_canvas, "left_canvas"},
        {left_column, "left_column"},
        {server_frame, "server_frame"},
        {server_status_dot_left, "server_status_dot_left"},
        {server_status_label_left, "server_status_label_left"},
        {server_url_entry, "server_url_entry"},
        {api_key_entry, "api_key_entry"},
        {simulator_frame, "simulator_frame"},
        {sim_status_dot, "sim_status_dot"},
        {sim_status_label, "sim_status_label"},
        {auto_detect_checkbox, "auto_detect_checkbox"},
        {fswidget_radio, "fswidget_radio"},
        {udp_radio, "udp_radio"},
        {fswidget_ip_entry, "fswidget_ip_entry"},
        {atc_frame, "atc_frame"},
        {atc_mode_checkbox, "atc_mode_checkbox"},
        {atc_latitude_entry, "atc_latitude_entry"},
        {atc_longitude_entry, "atc_longitude_entry"},
        {atc_altitude_entry, "atc_altitude_entry"},
        {atc_heading_entry, "atc_heading_entry"},
        {atc_ground_speed_entry, "atc_ground_speed_entry"},
        {atc_note_label, "atc_note_label"},
        {squawk_frame, "squawk_frame"},
        {squawk_code_input, "squawk_code_input"},
        {squawk_apply_button, "squawk_apply_button"},
        {transponder_display, "transponder_display"},
        {ledger_frame, "ledger_frame"},
        {wendra_ledger_checkbox, "wendra_ledger_checkbox"},
        {flightplan_frame, "flightplan_frame"},
        {departure_airport_entry, "departure_airport_entry"},
        {arrival_airport_entry, "arrival_airport_entry"},
        {airplane_model_entry, "airplane_model_entry"},
        {airplane_livery_entry, "airplane_livery_entry"},
        {callsign_entry, "callsign_entry"},
        {cruise_altitude_entry, "cruise_altitude_entry"},
        {flightplan_route_text, "flightplan_route_text"},
        {save_button, "save_button"},
        {connect_button, "connect_button"},
        {clear_log_button, "clear_log_button"},
        {status_frame, "status_frame"},
        {status_text, "status_text"},
    };
    for (const auto& [widget, name] : widgets) {
        widget->setObjectName(QString::fromLatin1(name));
    }
}

void TarvelClientGUI::connect_signals() {
    QObject::connect(fswidget_radio, &QRadioButton::toggled, this,
                     [this] { apply_simulator_ip_rule(); });
    QObject::connect(auto_detect_checkbox, &QCheckBox::toggled, this,
                     [this] { apply_simulator_ip_rule(); });
    QObject::connect(atc_mode_checkbox, &QCheckBox::clicked, this, [this] { toggle_atc_mode(); });
    QObject::connect(squawk_apply_button, &QPushButton::clicked, this,
                     [this] { apply_squawk_code(); });
    QObject::connect(squawk_code_input, &QLineEdit::returnPressed, this,
                     [this] { apply_squawk_code(); });
    QObject::connect(save_button, &QPushButton::clicked, this, [this] { save_flightplan_route(); });
    QObject::connect(connect_button, &QPushButton::clicked, this, [this] { toggle_connection(); });
    QObject::connect(clear_log_button, &QPushButton::clicked, this, [this] { clear_status(); });
}

}  // namespace tarvel
