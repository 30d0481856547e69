#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tracker/udp_receiver.h"
#include "tracker/window/bottom_stripe.h"
#include "tracker/window/stripe_settings.h"
#include "tracker/window/tracker_receiver.h"

namespace tarvel {
class SimulatorDataSource;
}

namespace tarvel::kestrow {

// What a traffic receiver is built from: the kind of data source it makes for itself, the
// FSWidget address and auto-detection, or a data source that the caller owns.
struct ReceiverChoice {
    DataSourceType kind = DataSourceType::UDP;
    std::string fswidget_ip = "localhost";
    bool auto_detect = false;
    std::shared_ptr<SimulatorDataSource> shared_data_source;
};
using ReceiverFactory = std::function<std::shared_ptr<UDPReceiver>(const ReceiverChoice&)>;

// The map's connection to the service's traffic: the standalone Connect/Disconnect button, the
// hand-over from the unified program's Connect tab, and the embedded radius field. It reads the
// stripe's entries and writes its status text and button; the receiver's slow operations run
// as receiver tasks. User-interface thread only.
class ServerConnection {
  public:
    ServerConnection(BottomStripe& stripe, TrackerReceiver& receiver, ReceiverFactory make_receiver,
                     std::shared_ptr<SimulatorDataSource> shared_data_source, bool embedded);
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // The standalone button: Connect or Disconnect, by what it reads now.
    void on_connect_button();
    // Checks the entries, rebuilds the receiver when the simulator source changed, and starts
    // polling the service.
    void connect_http_api();
    // Back to the UDP traffic feed.
    void disconnect_http_api();
    // Polls the service that the Connect tab connected to (around the observer position when
    // both coordinates are given). Empty URL or key: nothing happens.
    void set_http_api_from_client(const std::string& server_url, const std::string& api_key,
                                  std::optional<double> manual_lat,
                                  std::optional<double> manual_lon);
    // Embedded: the radius field's value goes to the receiver, or the field shows the
    // receiver's radius again when it holds no valid value.
    void apply_embedded_traffic_radius();
    // Status while polling, from a refresh.
    void show_polling_status(const ReceiverSnapshot& snapshot);
    // The window closes: nothing starts from here any more.
    void close() { closed_ = true; }

  private:
    // What one press of Connect asks for, read from the stripe.
    struct ConnectRequest {
        std::string key;
        std::string server_url;
        ReceiverChoice choice;
        bool rebuild = false;
        double radius = 0.0;
        double interval_s = 0.0;
        ObserverReading observer;
    };
    // What the connect task found, for the user-interface thread.
    struct ConnectOutcome {
        std::shared_ptr<UDPReceiver> rebuilt;
        std::optional<std::string> start_error;
        bool polling = false;
        bool has_gps = false;
    };

    // Reads and checks the entries; nothing (after showing the error) when they cannot be used.
    std::optional<ConnectRequest> read_connect_request(const UDPReceiver& receiver);
    ReceiverChoice read_source_choice() const;
    bool needs_rebuild(const ReceiverChoice& choice, const UDPReceiver& receiver) const;
    // Runs on the task worker: rebuilds the receiver if asked and starts the poll.
    static void run_connect(const ConnectRequest& request, std::shared_ptr<UDPReceiver> current,
                            const ReceiverFactory& make_receiver, ConnectOutcome& outcome,
                            ReceiverTaskRunner::Control& control);
    void show_connect_outcome(const ConnectRequest& request, const ConnectOutcome& outcome);
    void set_connected(bool connected);

    BottomStripe& stripe_;
    TrackerReceiver& receiver_;
    ReceiverFactory make_receiver_;
    std::shared_ptr<SimulatorDataSource> shared_data_source_;
    bool embedded_ = false;
    bool api_connected_ = false;  // the standalone button reads "Disconnect"
    bool closed_ = false;
};

}  // namespace tarvel::kestrow
