#include "tracker/window/aircraft_info_panel.h"

#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "support/text.h"
#include "tracker/aircraft_info_text.h"
#include "tracker/emergency_squawk.h"
#include "tracker/window/kestrow_constants.h"
#include "tracker/window/target_settings_section.h"

namespace tarvel::kestrow {

namespace {

constexpr const char* PANEL_HINT = "NO DATA\n\nSelect an aircraft\nby clicking on\na marker";
constexpr int HINT_PADDING_PX = 50;
constexpr int SECTION_MARGIN_PX = 5;
// The route box: 6 lines of Courier 8, as wide as the panel (about 30 characters at its
// default width); the payload box: 8 lines of Courier 7.
constexpr int ROUTE_POINT_SIZE = 8;
constexpr int ROUTE_LINES = 6;
constexpr int PAYLOAD_POINT_SIZE = 7;
constexpr int PAYLOAD_LINES = 8;

QFont courier(int point_size) {
    QFont font("Courier", point_size);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

QLabel* value_label(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The height of `lines` lines of the box's font, with the frame around them.
int text_box_height(const QPlainTextEdit* box, int lines) {
    const QFontMetrics metrics(box->font());
    const double margin = box->document()->documentMargin();
    return metrics.lineSpacing() * lines + int(std::ceil(2 * margin)) + 2 * box->frameWidth() + 2;
}

}  // namespace

AircraftInfoPanel::AircraftInfoPanel(QWidget* parent, Sources sources)
    : QFrame(parent), sources_(std::move(sources)) {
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
    scroll_ = nullptr;
    target_section_ = nullptr;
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
    // Focus memory: only the same aircraft's field is given the focus back.
    std::optional<TargetKey> focused_key;
    if (target_section_ && target_section_->icao_address() == record.icao_address) {
        focused_key = target_section_->focused_entry();
    }
    clear();

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("aircraft_info_scroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    // Sideways scrolling only when the panel is dragged narrower than the sections can go.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The inner frame takes the panel's width and its own height; the scroll range follows
    // its size whenever that changes.
    scroll_->setWidgetResizable(true);
    content_ = new QWidget(scroll_);
    content_->setObjectName("aircraft_info_content");
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(SECTION_MARGIN_PX, SECTION_MARGIN_PX, SECTION_MARGIN_PX,
                               SECTION_MARGIN_PX);
    column->setSpacing(SECTION_MARGIN_PX);

    // An emergency squawk heads the details in red; hidden while the squawk is ordinary.
    QLabel* emergency = value_label(content_, "emergency_label");
    emergency->setStyleSheet("color: white; background: #C62828; font-weight: bold; padding: 4px;");
    emergency->setWordWrap(true);
    column->addWidget(emergency);
    widgets_["emergency_label"] = emergency;
    add_section("Aircraft Identification", {"callsign_label", "icao_label", "squawk_label"});
    add_section("Current Position", {"lat_label", "lon_label", "dist_label", "alt_label"});
    add_section("Current State", {"heading_label", "speed_label", "vs_label"});
    std::vector<QString> plan;
    for (const std::string& line : flight_plan_lines(record)) {
        plan.push_back(QString::fromStdString(line));
    }
    add_section("Flight Plan", {}, plan);
    QPlainTextEdit* route =
        add_text_box("SimBrief Route", "route_text", ROUTE_POINT_SIZE, ROUTE_LINES, true);
    route->setPlainText(QString::fromStdString(route_box_text(record)));
    widgets_["payload_text"] =
        add_text_box("Traffic Payload", "payload_text", PAYLOAD_POINT_SIZE, PAYLOAD_LINES, false);
    if (sources_.target_section) {
        target_section_ = sources_.target_section(content_, record.icao_address);
        if (target_section_) {
            column->addWidget(target_section_);
        }
    }

    scroll_->setWidget(content_);
    layout()->addWidget(scroll_);
    update_values(record);

    if (focused_key && target_section_) {
        // Once the new widgets are shown; the field may be gone by then.
        QPointer<QLineEdit> field = target_section_->entry(*focused_key);
        QTimer::singleShot(0, this, [field] {
            if (field) {
                field->setFocus(Qt::OtherFocusReason);
                field->selectAll();
            }
        });
    }
}

void AircraftInfoPanel::add_section(const char* title, const std::vector<std::string>& keys,
                                    const std::vector<QString>& fixed_lines) {
    auto* section = new QGroupBox(title, content_);
    auto* lines = new QVBoxLayout(section);
    lines->setContentsMargins(SECTION_MARGIN_PX, SECTION_MARGIN_PX, SECTION_MARGIN_PX,
                              SECTION_MARGIN_PX);
    for (const std::string& key : keys) {
        QLabel* label = value_label(section, QString::fromStdString(key));
        lines->addWidget(label);
        widgets_[key] = label;
    }
    for (const QString& text : fixed_lines) {
        QLabel* label = value_label(section, {});
        label->setText(text);
        lines->addWidget(label);
    }
    content_->layout()->addWidget(section);
}

QPlainTextEdit* AircraftInfoPanel::add_text_box(const char* title, const char* name, int point_size,
                                                int lines, bool wrap) {
    auto* section = new QGroupBox(title, content_);
    auto* box_layout = new QVBoxLayout(section);
    box_layout->setContentsMargins(SECTION_MARGIN_PX, SECTION_MARGIN_PX, SECTION_MARGIN_PX,
                                   SECTION_MARGIN_PX);
    auto* box = new QPlainTextEdit(section);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFont(courier(point_size));
    if (wrap) {
        box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        box->setWordWrapMode(QTextOption::WordWrap);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setMinimumHeight(text_box_height(box, lines));
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setFixedHeight(text_box_height(box, lines));
    }
    box_layout->addWidget(box);
    // The route's section grows with the panel; the others keep their height.
    static_cast<QVBoxLayout*>(content_->layout())->addWidget(section, wrap ? 1 : 0);
    return box;
}

void AircraftInfoPanel::update_values(const AirTrafficData& record) {
    if (!content_) {
        return;
    }
    std::optional<int> distance_nm;
    if (sources_.distance_nm) {
        distance_nm = sources_.distance_nm(record.latitude, record.longitude);
    }
    for (const InfoLine& line : aircraft_info_lines(record, distance_nm)) {
        const auto found = widgets_.find(line.key);
        if (found != widgets_.end()) {
            if (auto* label = qobject_cast<QLabel*>(found->second)) {
                label->setText(QString::fromStdString(line.text));
            }
        }
    }
    const auto emergency = widgets_.find("emergency_label");
    if (emergency != widgets_.end()) {
        const std::optional<Emergency> kind = emergency_for_squawk(record.squawk_code);
        emergency->second->setVisible(kind.has_value());
        if (auto* label = qobject_cast<QLabel*>(emergency->second); label && kind) {
            label->setText(
                QString("%1: squawk %2")
                    .arg(emergency_tag(*kind), QString::fromStdString(trim(record.squawk_code))));
        }
    }
    const auto payload = widgets_.find("payload_text");
    if (payload != widgets_.end()) {
        if (auto* box = qobject_cast<QPlainTextEdit*>(payload->second)) {
            const QString text = QString::fromStdString(format_traffic_payload(record));
            // Rewriting the same text would only move the reader back to the top.
            if (box->toPlainText() != text) {
                box->setPlainText(text);
            }
        }
    }
}

}  // namespace tarvel::kestrow
