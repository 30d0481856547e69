#include "tracker/window/aircraft_info_panel.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include "tracker/window/kestrow_constants.h"

namespace tarvel::kestrow {

namespace {

constexpr const char* PANEL_HINT = "NO DATA\n\nSelect an aircraft\nby clicking on\na marker";
constexpr int HINT_PADDING_PX = 50;

QString or_default(const std::string& value, const char* fallback) {
    return QString::fromStdString(value.empty() ? std::string(fallback) : value);
}

}  // namespace

AircraftInfoPanel::AircraftInfoPanel(QWidget* parent) : QFrame(parent) {
    setObjectName("aircraft_info_frame");
    setFrameShape(QFrame::NoFrame);
    setFixedWidth(DEFAULT_RIGHT_PANEL_WIDTH);
    // A click on a marker hands it the keyboard focus.
    setFocusPolicy(Qt::ClickFocus);
    auto* panel_layout = new QVBoxLayout(this);
    panel_layout->setContentsMargins(0, 0, 0, 0);
}

// Takes everything out of the panel. The widgets go once the current event is done, since a
// key or click that leads here may have been aimed at one of them.
void AircraftInfoPanel::clear() {
    while (QLayoutItem* item = layout()->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    widgets_.clear();
    content_ = nullptr;
}

void AircraftInfoPanel::show_hint() {
    clear();
    auto* hint = new QLabel(PANEL_HINT, this);
    hint->setObjectName("aircraft_info_hint");
    QFont font("Arial", 14);
    font.setStyleHint(QFont::SansSerif);
    hint->setFont(font);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet("color: gray;");
    hint->setContentsMargins(0, HINT_PADDING_PX, 0, HINT_PADDING_PX);
    layout()->addWidget(hint);
}

void AircraftInfoPanel::show_details(const AirTrafficData& record) {
    clear();
    auto* content = new QWidget(this);
    content->setObjectName("aircraft_info_content");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(5, 5, 5, 5);
    auto* identification = new QGroupBox("Aircraft Identification", content);
    auto* lines = new QVBoxLayout(identification);
    for (const char* key : {"callsign_label", "icao_label", "squawk_label"}) {
        auto* label = new QLabel(identification);
        label->setObjectName(key);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(label);
        widgets_[key] = label;
    }
    column->addWidget(identification);
    column->addStretch(1);
    layout()->addWidget(content);
    content_ = content;
    update_values(record);
}

void AircraftInfoPanel::update_values(const AirTrafficData& record) {
    const auto set = [this](const char* key, const QString& text) {
        const auto found = widgets_.find(key);
        if (found != widgets_.end()) {
            found->second->setText(text);
        }
    };
    set("callsign_label", "Callsign: " + or_default(record.callsign, "N/A"));
    set("icao_label", "ICAO: " + QString::fromStdString(record.icao_address));
    set("squawk_label", "Squawk: " + or_default(record.squawk_code, "0000"));
}

}  // namespace tarvel::kestrow
