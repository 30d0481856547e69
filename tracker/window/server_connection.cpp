// The map's connection to the service's traffic: the standalone Connect/Disconnect button, the
// hand-over from the unified program's Connect tab, and the embedded radius field.
//
// The receiver's feed hand-over waits for the previous feed thread, and a rebuilt receiver may
// search the network for the simulator, so both run as receiver tasks off the user-interface
// thread. What the user sees keeps its order: input errors at once, then, when the task is
// done, the status text and the button.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

#include "support/text.h"
#include "tracker/window/aircraft_tracker_app.h"
#include "tracker/window/stripe_settings.h"
#include "uplink/server_address.h"

namespace tarvel::kestrow {

namespace {

std::string entry_text(const QLineEdit* entry) {
    return entry ? trim(entry->text().toStdString()) : std::string();
}

}  // namespace

void AircraftTrackerApp::show_polling_status(const ReceiverSnapshot& snapshot) {
    if (snapshot.gps) {
        set_api_status("Connected (GPS Mode)", "green");
    } else if (receiver_view_.has_observer()) {
        set_api_status("Connected (Observer Mode)", "orange");
    } else {
        set_api_status("Connected (Waiting for position)", "gray");
    }
}

void AircraftTrackerApp::connect_http_api() {
    if (!api_server_url_entry || !udp_receiver || closed_ || receiver_busy()) {
        return;
    }
    const std::string url = entry_text(api_server_url_entry);
    const std::string key = entry_text(api_key_entry);
    if (url.empty()) {
        set_api_status("Error: No server URL", "red");
        return;
    }
    if (key.empty()) {
        set_api_status("Error: No API key", "red");
        return;
    }

    ReceiverChoice choice;
    choice.kind =
        data_source_value() == "fswidget" ? DataSourceType::FSWIDGET : DataSourceType::UDP;
    choice.auto_detect = auto_detect_checkbox->isChecked();
    const std::string typed_ip = entry_text(fswidget_ip_entry);
    choice.fswidget_ip = choice.auto_detect || typed_ip.empty() ? "localhost" : typed_ip;

    const std::shared_ptr<SimulatorDataSource> source = udp_receiver->simulator_data_source();
    const bool source_changed = !source || source->source_type() != choice.kind ||
                                choice.auto_detect != auto_detect ||
                                (choice.kind == DataSourceType::FSWIDGET && !choice.auto_detect &&
                                 choice.fswidget_ip != fswidget_ip);
    // A receiver that could not start is built anew as well, so that Connect tries again.
    const bool rebuild = !shared_data_source && (source_changed || !udp_receiver->running());

    const double radius = read_traffic_radius(entry_text(traffic_radius_entry));
    const PollIntervalReading interval = read_poll_interval(entry_text(poll_interval_entry));
    if (interval.rewrite_entry) {
        poll_interval_entry->setText("1.0");
    }
    const ObserverReading observer =
        read_observer_position(entry_text(obs_lat_entry), entry_text(obs_lon_entry));
    const std::string server_url = normalize_server_url(url, "http://");

    if (!rebuild && observer.error) {
        set_api_status(QString::fromStdString(*observer.error), "red");
        return;
    }

    struct Outcome {
        std::shared_ptr<UDPReceiver> rebuilt;
        std::optional<std::string> start_error;
        bool polling = false;
        bool has_gps = false;
    };
    auto outcome = std::make_shared<Outcome>();
    std::shared_ptr<UDPReceiver> current = udp_receiver;
    ReceiverFactory make_receiver = options_.make_receiver;

    set_api_status(
        rebuild && choice.auto_detect ? "Searching for the simulator..." : "Connecting...", "gray");
    api_connect_button->setEnabled(false);

    receiver_tasks_.post(
        [current, make_receiver, choice, rebuild, outcome, observer, server_url, key, radius,
         interval](ReceiverTaskRunner::Control& control) {
            std::shared_ptr<UDPReceiver> receiver = current;
            if (rebuild) {
                current->stop();
                std::shared_ptr<UDPReceiver> fresh = make_receiver(choice);
                outcome->rebuilt = fresh;
                // Closing the window makes a search for the simulator give up.
                control.set_cancel_hook([source = fresh->simulator_data_source()] {
                    if (source) {
                        source->stop();
                    }
                });
                try {
                    fresh->start_receiving();
                } catch (const std::exception& error) {
                    outcome->start_error = error.what();
                }
                control.clear_cancel_hook();
                if (control.cancelled()) {
                    fresh->stop();
                    return;
                }
                receiver = fresh;
            }
            if (outcome->start_error || observer.error) {
                return;
            }
            receiver->set_http_api(server_url, key, radius, interval.seconds, observer.lat,
                                   observer.lon);
            outcome->polling = true;
            outcome->has_gps = receiver->latest_gps_data() != nullptr;
        },
        [this, outcome, choice, observer] {
            api_connect_button->setEnabled(true);
            if (outcome->rebuilt) {
                set_receiver(outcome->rebuilt);
                data_source_type = choice.kind;
                fswidget_ip = choice.fswidget_ip;
                auto_detect = choice.auto_detect;
            }
            refresh_receiver_view();
            if (outcome->start_error) {
                set_api_status(QString::fromStdString("Error: " + *outcome->start_error), "red");
                return;
            }
            if (observer.error) {
                set_api_status(QString::fromStdString(*observer.error), "red");
                return;
            }
            if (!outcome->polling) {
                return;
            }
            if (outcome->has_gps) {
                set_api_status("Connected (GPS Mode)", "green");
            } else if (observer.lat && observer.lon) {
                set_api_status("Connected (Observer Mode)", "orange");
            } else {
                set_api_status("Connected (Waiting for GPS)", "gray");
            }
            set_connect_button_mode(true);
        });
}

void AircraftTrackerApp::disconnect_http_api() {
    if (!udp_receiver || closed_ || receiver_busy()) {
        return;
    }
    if (api_connect_button) {
        api_connect_button->setEnabled(false);
    }
    std::shared_ptr<UDPReceiver> receiver = udp_receiver;
    receiver_tasks_.post([receiver](ReceiverTaskRunner::Control&) { receiver->disable_http_api(); },
                         [this] {
                             refresh_receiver_view();
                             set_api_status("Not connected", "gray");
                             set_connect_button_mode(false);
                             if (api_connect_button) {
                                 api_connect_button->setEnabled(true);
                             }
                             set_callsign_text(QString());
                         });
}

void AircraftTrackerApp::set_http_api_from_client(const std::string& server_url,
                                                  const std::string& api_key,
                                                  std::optional<double> manual_lat,
                                                  std::optional<double> manual_lon) {
    if (trim(server_url).empty() || trim(api_key).empty() || !udp_receiver || closed_) {
        return;
    }
    const std::string url = normalize_server_url(trim(server_url), "https://");
    const double radius = read_traffic_radius(entry_text(traffic_radius_entry));
    const double interval = read_poll_interval(entry_text(poll_interval_entry)).seconds;
    const bool observer = manual_lat && manual_lon;
    // Queued behind any task under way, so that the receiver sees the settings in order.
    std::shared_ptr<UDPReceiver> receiver = udp_receiver;
    receiver_tasks_.post(
        [receiver, url, api_key, radius, interval, manual_lat,
         manual_lon](ReceiverTaskRunner::Control&) {
            receiver->set_http_api(url, api_key, radius, interval, manual_lat, manual_lon);
        },
        [this, observer] {
            refresh_receiver_view();
            if (observer) {
                set_api_status("Connected (Observer Mode)", "orange");
            } else {
                set_api_status("Connected (GPS Mode)", "green");
            }
        });
}

void AircraftTrackerApp::_apply_embedded_traffic_radius() {
    if (!embedded_in_unified || !traffic_radius_entry || !udp_receiver) {
        return;
    }
    const std::string text = entry_text(traffic_radius_entry);
    const std::optional<double> radius = read_embedded_radius(text);
    if (!radius) {
        traffic_radius_entry->setText(
            QString::fromStdString(radius_display_text(udp_receiver->traffic_radius())));
        return;
    }
    udp_receiver->set_traffic_radius(*radius);
    const std::string display = radius_display_text(*radius);
    if (text != display) {
        traffic_radius_entry->setText(QString::fromStdString(display));
    }
}

void AircraftTrackerApp::_on_embedded_radius_return() {
    _apply_embedded_traffic_radius();
}

}  // namespace tarvel::kestrow
