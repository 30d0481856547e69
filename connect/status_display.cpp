// The two status indicators and the status log of the Connect panel.
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "connect/status_indicator.h"
#include "connect/status_line.h"
#include "connect/tarvel_client_gui.h"
#include "support/clock.h"

namespace tarvel {
namespace {

void show_indicator(StatusDot* dot, QLabel* label, const IndicatorLook& look,
                    std::string_view message) {
    if (!dot || !label) {
        return;
    }
    dot->set_colors(QColor(look.fill), QColor(look.outline));
    const QString text =
        message.empty() ? QString::fromUtf8(look.default_text)
                        : QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    // The label shows what fits on its line; the tooltip always has the whole text.
    label->setText(text);
    label->setToolTip(text);
}

}  // namespace

void TarvelClientGUI::update_server_status_left(bool connected, std::string_view message) {
    show_indicator(server_status_dot_left, server_status_label_left,
                   server_indicator_look(connected), message);
}

void TarvelClientGUI::update_server_status_warning(std::string_view message) {
    show_indicator(server_status_dot_left, server_status_label_left,
                   server_indicator_warning_look(), message);
}

void TarvelClientGUI::update_sim_status(bool receiving, std::string_view message) {
    show_indicator(sim_status_dot, sim_status_label, simulator_indicator_look(receiving), message);
}

void TarvelClientGUI::add_status_message(std::string_view message) {
    if (!status_text) {
        return;
    }
    const std::string line = format_status_line(system_clock().now(), message);
    status_text->appendPlainText(QString::fromStdString(line));
    QScrollBar* bar = status_text->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TarvelClientGUI::clear_status() {
    if (status_text) {
        status_text->clear();
    }
}

}  // namespace tarvel
