#include "tracker/window/recording_controls.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "support/console.h"
#include "tracker/udp_receiver.h"

namespace tarvel::kestrow {

namespace {

constexpr int BUTTON_CHARS = 8;
// Room beside a button's text for its border and padding.
constexpr int BUTTON_PADDING_PX = 18;
constexpr int SMALL_FONT_PT = 7;
constexpr const char* RECORDING_RED = "#ff3333";

}  // namespace

RecordingControls::RecordingControls(QWidget* parent, ReceiverAccess receiver)
    : QGroupBox("Recording", parent), receiver_(std::move(receiver)) {
    setObjectName("recording_group");
    setStyleSheet(
        "QGroupBox#recording_group { border: 2px groove gray; margin-top: 1.1em; }"
        "QGroupBox#recording_group::title { subcontrol-origin: margin; left: 6px; }");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(1);
    arm_button_ = new QPushButton(this);
    arm_button_->setObjectName("recording_arm_button");
    rec_button_ = new QPushButton(this);
    rec_button_->setObjectName("recording_rec_button");
    // Small type, and wide enough for the longest text either button shows, so that the group
    // keeps its width in every state and the stripe around it never moves.
    QFont button_font = arm_button_->font();
    button_font.setPointSize(SMALL_FONT_PT + 1);
    const QFontMetrics metrics(button_font);
    const int width = std::max({metrics.horizontalAdvance(QLatin1Char('0')) * BUTTON_CHARS,
                                metrics.horizontalAdvance("START RECORDING"),
                                metrics.horizontalAdvance("STOP RECORDING"),
                                metrics.horizontalAdvance("ARM RECORDING")}) +
                      BUTTON_PADDING_PX;
    for (QPushButton* button : {arm_button_, rec_button_}) {
        button->setFont(button_font);
        button->setFixedWidth(width);
        column->addWidget(button);
    }
    connect(arm_button_, &QPushButton::clicked, this, [this] { toggle_arm_recording(); });
    connect(rec_button_, &QPushButton::clicked, this, [this] { toggle_csv_logging(); });
    status_label_ = new QLabel(this);
    status_label_->setObjectName("recording_status_label");
    QFont small = status_label_->font();
    small.setFamily("Arial");
    small.setPointSize(SMALL_FONT_PT);
    status_label_->setFont(small);
    column->addWidget(status_label_);

    set_look(arm_button_, {"#ff9900", "ARM", false, true});
    set_look(rec_button_, {"#cccccc", "REC", false, true});
    set_status("Ready", "black");
}

void RecordingControls::set_look(QPushButton* button, const Look& look) {
    button->setText(look.text);
    button->setEnabled(look.enabled);
    button->setProperty("sunken", look.sunken);
    button->setStyleSheet(QString("QPushButton { background-color: %1; color: black;"
                                  " border: 2px %2 #888888; padding: 2px 6px; }"
                                  "QPushButton:disabled { color: #777777; }")
                              .arg(look.background, look.sunken ? "inset" : "outset"));
}

void RecordingControls::set_status(const QString& text, const QString& colour) {
    status_label_->setText(text);
    status_color_ = colour;
    status_label_->setStyleSheet("color: " + colour + ";");
}

void RecordingControls::show_ready() {
    armed_ = false;
    recording_ = false;
    set_look(arm_button_, {"#dddddd", "ARM RECORDING", false, true});
    set_look(rec_button_, {"#dddddd", "START RECORDING", false, true});
    set_status("Status: Ready", "black");
}

void RecordingControls::show_armed() {
    armed_ = true;
    recording_ = false;
    set_look(arm_button_, {"#ff9900", "ARMED", true, true});
    set_look(rec_button_, {"#cccccc", "START RECORDING", false, false});
    set_status("Status: Armed for Recording", "orange");
}

void RecordingControls::show_recording(bool armed_start) {
    armed_ = false;
    recording_ = true;
    if (armed_start) {
        set_look(arm_button_, {"#dddddd", "ARM RECORDING", false, false});
    } else {
        arm_button_->setEnabled(false);
    }
    set_look(rec_button_, {RECORDING_RED, "STOP RECORDING", true, true});
    set_status("Status: Recording", RECORDING_RED);
}

void RecordingControls::toggle_arm_recording() {
    const std::shared_ptr<UDPReceiver> receiver = receiver_ ? receiver_() : nullptr;
    if (!receiver || recording_) {
        return;
    }
    if (!armed_) {
        receiver->arm_recording();
        show_armed();
    } else {
        // Ends the arming, and a recording the receiver may have just started by it.
        receiver->set_csv_logging(false);
        show_ready();
    }
}

void RecordingControls::toggle_csv_logging() {
    const std::shared_ptr<UDPReceiver> receiver = receiver_ ? receiver_() : nullptr;
    if (!receiver || armed_) {
        return;
    }
    if (recording_) {
        receiver->set_csv_logging(false);
        show_ready();
        return;
    }
    try {
        receiver->set_csv_logging(true);
    } catch (const std::exception& error) {
        receiver->set_csv_logging(false);
        console_line(std::string("Error starting the recording: ") + error.what());
        show_ready();
        set_status(QString("Error: ") + error.what(), "red");
        return;
    }
    show_recording(false);
}

void RecordingControls::sync_with_receiver() {
    const std::shared_ptr<UDPReceiver> receiver = receiver_ ? receiver_() : nullptr;
    if (!receiver) {
        return;
    }
    const bool receiver_armed = receiver->armed_for_recording();
    const bool receiver_recording = receiver->log_to_csv();
    if (armed_ && !receiver_armed && receiver_recording) {
        show_recording(true);
    } else if ((armed_ && !receiver_armed) || (recording_ && !receiver_recording)) {
        show_ready();
    }
}

}  // namespace tarvel::kestrow
