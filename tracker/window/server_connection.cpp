// The receiver's feed hand-over waits for the previous feed thread, and a rebuilt receiver may
// search the network for the simulator, so both run as receiver tasks off the user-interface
// thread. What the user sees keeps its order: input errors at once, then, when the task is
// done, the status text and the button.
#include "tracker/window/server_connection.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

#include "support/text.h"
#include "uplink/server_address.h"

namespace tarvel::kestrow {

namespace {

std::string entry_text(const QLineEdit* entry) {
    return entry ? trim(entry->text().toStdString()) : std::string();
}

}  // namespace

ServerConnection::ServerConnection(BottomStripe& stripe, TrackerReceiver& receiver,
                                   ReceiverFactory make_receiver,
                                   std::shared_ptr<SimulatorDataSource> shared_data_source,
                                   bool embedded)
    : stripe_(stripe),
      receiver_(receiver),
      make_receiver_(std::move(make_receiver)),
      shared_data_source_(std::move(shared_data_source)),
      embedded_(embedded) {}

void ServerConnection::show_polling_status(const ReceiverSnapshot& snapshot) {
    // While the service takes none of the polls nothing here is green, whatever the simulator
    // delivers: the status tells why (key, reachability) or how old the last answer is.
    const std::shared_ptr<UDPReceiver> receiver = receiver_.current();
    const std::optional<PollStatusText> failing =
        receiver ? receiver->poll_failure_status() : std::nullopt;
    if (failing) {
        stripe_.set_connection_status(true, /*service_failing=*/true);
        stripe_.set_api_status(QString::fromStdString(failing->text),
                               QString::fromStdString(failing->colour));
        return;
    }
    if (snapshot.gps) {
        stripe_.set_api_status("Connected (GPS Mode)", "green");
    } else if (receiver_.view().has_observer()) {
        stripe_.set_api_status("Connected (Observer Mode)", "orange");
    } else {
        stripe_.set_api_status("Connected (Waiting for position)", "gray");
    }
}

void ServerConnection::on_connect_button() {
    if (api_connected_) {
        disconnect_http_api();
    } else {
        connect_http_api();
    }
}

void ServerConnection::connect_http_api() {
    const std::shared_ptr<UDPReceiver> current = receiver_.current();
    if (!stripe_.api_server_url_entry() || !current || closed_ || receiver_.busy()) {
        return;
    }
    std::optional<ConnectRequest> request = read_connect_request(*current);
    if (!request) {
        return;
    }
    stripe_.set_api_status(request->rebuild && request->choice.auto_detect
                               ? "Searching for the simulator..."
                               : "Connecting...",
                           "gray");
    stripe_.api_connect_button()->setEnabled(false);

    auto outcome = std::make_shared<ConnectOutcome>();
    receiver_.post(
        [request = *request, current, make_receiver = make_receiver_,
         outcome](ReceiverTaskRunner::Control& control) {
            run_connect(request, current, make_receiver, *outcome, control);
        },
        [this, request = *request, outcome] { show_connect_outcome(request, *outcome); });
}

std::optional<ServerConnection::ConnectRequest> ServerConnection::read_connect_request(
    const UDPReceiver& receiver) {
    const std::string url = entry_text(stripe_.api_server_url_entry());
    ConnectRequest request;
    request.key = entry_text(stripe_.api_key_entry());
    if (url.empty()) {
        stripe_.set_api_status("Error: No server URL", "red");
        return std::nullopt;
    }
    if (request.key.empty()) {
        stripe_.set_api_status("Error: No API key", "red");
        return std::nullopt;
    }
    request.choice = read_source_choice();
    request.rebuild = needs_rebuild(request.choice, receiver);
    request.radius = read_traffic_radius(entry_text(stripe_.traffic_radius_entry()));
    const PollIntervalReading interval =
        read_poll_interval(entry_text(stripe_.poll_interval_entry()));
    if (interval.rewrite_entry) {
        stripe_.poll_interval_entry()->setText("1.0");
    }
    request.interval_s = interval.seconds;
    request.observer = read_observer_position(entry_text(stripe_.obs_lat_entry()),
                                              entry_text(stripe_.obs_lon_entry()));
    request.server_url = normalize_server_url(url, "http://");
    // A rebuild goes ahead with a bad observer position, so that the new source is in place;
    // the error shows when it is done.
    if (!request.rebuild && request.observer.error) {
        stripe_.set_api_status(QString::fromStdString(*request.observer.error), "red");
        return std::nullopt;
    }
    return request;
}

ReceiverChoice ServerConnection::read_source_choice() const {
    ReceiverChoice choice;
    choice.kind =
        stripe_.data_source_value() == "fswidget" ? DataSourceType::FSWIDGET : DataSourceType::UDP;
    choice.auto_detect = stripe_.auto_detect_checkbox()->isChecked();
    const std::string typed_ip = entry_text(stripe_.fswidget_ip_entry());
    choice.fswidget_ip = choice.auto_detect || typed_ip.empty() ? "localhost" : typed_ip;
    return choice;
}

bool ServerConnection::needs_rebuild(const ReceiverChoice& choice,
                                     const UDPReceiver& receiver) const {
    const OwnSourceSettings& own = receiver_.own_source();
    const std::shared_ptr<SimulatorDataSource> source = receiver.simulator_data_source();
    const bool source_changed = !source || source->source_type() != choice.kind ||
                                choice.auto_detect != own.auto_detect ||
                                (choice.kind == DataSourceType::FSWIDGET && !choice.auto_detect &&
                                 choice.fswidget_ip != own.fswidget_ip);
    // A receiver that could not start is built anew as well, so that Connect tries again.
    return !shared_data_source_ && (source_changed || !receiver.running());
}

void ServerConnection::run_connect(const ConnectRequest& request,
                                   std::shared_ptr<UDPReceiver> current,
                                   const ReceiverFactory& make_receiver, ConnectOutcome& outcome,
                                   ReceiverTaskRunner::Control& control) {
    std::shared_ptr<UDPReceiver> receiver = current;
    if (request.rebuild) {
        current->stop();
        std::shared_ptr<UDPReceiver> fresh = make_receiver(request.choice);
        outcome.rebuilt = fresh;
        // Closing the window makes a search for the simulator give up.
        control.set_cancel_hook([source = fresh->simulator_data_source()] {
            if (source) {
                source->stop();
            }
        });
        try {
            fresh->start_receiving();
        } catch (const std::exception& error) {
            outcome.start_error = error.what();
        }
        control.clear_cancel_hook();
        if (control.cancelled()) {
            fresh->stop();
            return;
        }
        receiver = fresh;
    }
    if (outcome.start_error || request.observer.error) {
        return;
    }
    receiver->set_http_api(request.server_url, request.key, request.radius, request.interval_s,
                           request.observer.lat, request.observer.lon);
    outcome.polling = true;
    outcome.has_gps = receiver->latest_gps_data() != nullptr;
}

void ServerConnection::show_connect_outcome(const ConnectRequest& request,
                                            const ConnectOutcome& outcome) {
    stripe_.api_connect_button()->setEnabled(true);
    if (outcome.rebuilt) {
        receiver_.replace(outcome.rebuilt);
        receiver_.set_own_source({.data_source_type = request.choice.kind,
                                  .fswidget_ip = request.choice.fswidget_ip,
                                  .auto_detect = request.choice.auto_detect});
    }
    receiver_.refresh_view();
    if (outcome.start_error) {
        stripe_.set_api_status(QString::fromStdString("Error: " + *outcome.start_error), "red");
        return;
    }
    if (request.observer.error) {
        stripe_.set_api_status(QString::fromStdString(*request.observer.error), "red");
        return;
    }
    if (!outcome.polling) {
        return;
    }
    if (outcome.has_gps) {
        stripe_.set_api_status("Connected (GPS Mode)", "green");
    } else if (request.observer.lat && request.observer.lon) {
        stripe_.set_api_status("Connected (Observer Mode)", "orange");
    } else {
        stripe_.set_api_status("Connected (Waiting for GPS)", "gray");
    }
    set_connected(true);
}

void ServerConnection::set_connected(bool connected) {
    api_connected_ = connected;
    stripe_.set_connect_button_mode(connected);
}

void ServerConnection::disconnect_http_api() {
    std::shared_ptr<UDPReceiver> receiver = receiver_.current();
    if (!receiver || closed_ || receiver_.busy()) {
        return;
    }
    if (QPushButton* button = stripe_.api_connect_button()) {
        button->setEnabled(false);
    }
    receiver_.post([receiver](ReceiverTaskRunner::Control&) { receiver->disable_http_api(); },
                   [this] {
                       receiver_.refresh_view();
                       stripe_.set_api_status("Not connected", "gray");
                       set_connected(false);
                       if (QPushButton* button = stripe_.api_connect_button()) {
                           button->setEnabled(true);
                       }
                       stripe_.set_callsign_text(QString());
                   });
}

void ServerConnection::set_http_api_from_client(const std::string& server_url,
                                                const std::string& api_key,
                                                std::optional<double> manual_lat,
                                                std::optional<double> manual_lon) {
    std::shared_ptr<UDPReceiver> receiver = receiver_.current();
    if (trim(server_url).empty() || trim(api_key).empty() || !receiver || closed_) {
        return;
    }
    const std::string url = normalize_server_url(trim(server_url), "https://");
    const double radius = read_traffic_radius(entry_text(stripe_.traffic_radius_entry()));
    const double interval = read_poll_interval(entry_text(stripe_.poll_interval_entry())).seconds;
    const bool observer = manual_lat && manual_lon;
    // Queued behind any task under way, so that the receiver sees the settings in order.
    receiver_.post(
        [receiver, url, api_key, radius, interval, manual_lat,
         manual_lon](ReceiverTaskRunner::Control&) {
            receiver->set_http_api(url, api_key, radius, interval, manual_lat, manual_lon);
        },
        [this, observer] {
            receiver_.refresh_view();
            if (observer) {
                stripe_.set_api_status("Connected (Observer Mode)", "orange");
            } else {
                stripe_.set_api_status("Connected (GPS Mode)", "green");
            }
        });
}

void ServerConnection::apply_embedded_traffic_radius() {
    QLineEdit* entry = stripe_.traffic_radius_entry();
    const std::shared_ptr<UDPReceiver> receiver = receiver_.current();
    if (!embedded_ || !entry || !receiver) {
        return;
    }
    const std::string text = entry_text(entry);
    const std::optional<double> radius = read_embedded_radius(text);
    if (!radius) {
        entry->setText(QString::fromStdString(radius_display_text(receiver->traffic_radius())));
        return;
    }
    receiver->set_traffic_radius(*radius);
    const std::string display = radius_display_text(*radius);
    if (text != display) {
        entry->setText(QString::fromStdString(display));
    }
}

}  // namespace tarvel::kestrow
