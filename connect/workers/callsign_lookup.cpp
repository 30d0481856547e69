#include "connect/workers/callsign_lookup.h"

#include <nlohmann/json.hpp>

#include "connect/workers/query_number.h"
#include "support/text.h"
#include "uplink/tarvel_client.h"

namespace tarvel {

namespace {

// Where users are sent when the service answers with something that is not its API.
constexpr const char* SUPPORT_ADDRESS = "support@tarvel.net";
// Polls whose outcome is logged; later ones are silent, so a lasting fault does not flood the
// log.
constexpr int LOGGED_FAILED_POLLS = 2;
constexpr int LOGGED_MISSING_POLLS = 3;

}  // namespace

CallsignLookup::CallsignLookup(std::shared_ptr<TarvelClient> client, std::string own_icao,
                               PostToUi post, CallsignLookupEvents events, double interval_s)
    : client_(std::move(client)),
      own_icao_(std::move(own_icao)),
      post_(std::move(post)),
      events_(std::move(events)),
      interval_s_(interval_s) {}

CallsignLookup::~CallsignLookup() {
    stop();
    join();
}

void CallsignLookup::start() {
    if (thread_.joinable()) {
        return;
    }
    running_.store(true);
    thread_ = std::thread([this] { poll_loop(); });
}

void CallsignLookup::stop() {
    running_.store(false);
    wake_.set();
}

void CallsignLookup::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void CallsignLookup::log(std::string line) {
    // A service may quote the key back; no line of the panel's log shows it.
    line = client_->http_session().scrub(std::move(line));
    post_([log = events_.log, line = std::move(line)] { log(line); });
}

void CallsignLookup::poll_loop() {
    for (int poll = 1; running_.load(); ++poll) {
        if (poll_once(poll)) {
            return;
        }
        if (wake_.wait_for(interval_s_)) {
            break;
        }
    }
}

bool CallsignLookup::poll_once(int poll) {
    const auto& source = client_->data_source();
    const std::shared_ptr<const GPSData> gps = source ? source->get_latest_gps() : nullptr;
    const double latitude = gps ? gps->latitude : 0.0;
    const double longitude = gps ? gps->longitude : 0.0;
    if (poll == 1) {
        log(gps ? "Fetching callsign from server (using GPS position)..."
                : "Fetching callsign from server (using test coordinates 0,0)...");
        log("Making traffic API request (lat=" + format_fixed(latitude, 4) +
            ", lon=" + format_fixed(longitude, 4) + ")");
    }

    std::string failure;
    bool unexpected = false;
    try {
        const HttpReply reply = client_->http_session().get(
            client_->server_url() + "/api/traffic", {{"lat", query_number(latitude)},
                                                     {"lon", query_number(longitude)},
                                                     {"radius_miles", query_number(RADIUS_MILES)}});
        if (!reply.ok()) {
            failure = reply.error;
        } else {
            const auto body =
                nlohmann::json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
            if (body.is_discarded()) {
                const std::string head = first_characters(reply.body, 500);
                if (head.find("INFO:") != std::string::npos ||
                    head.find("HTTP") != std::string::npos) {
                    log(std::string("ERROR: GET /api/traffic returned unexpected data. Please "
                                    "contact ") +
                        SUPPORT_ADDRESS + " with the following information:");
                    log(" - Response preview: " +
                        first_characters(client_->http_session().scrub(reply.body), 200));
                }
                failure = "traffic reply is not JSON";
            } else {
                const nlohmann::json* traffic = nullptr;
                if (body.is_object()) {
                    auto it = body.find("traffic");
                    if (it != body.end() && it->is_array()) {
                        traffic = &*it;
                    }
                }
                const nlohmann::json* own = nullptr;
                const nlohmann::json none = nlohmann::json::array();
                for (const auto& entry : traffic ? *traffic : none) {
                    if (!entry.is_object()) {
                        continue;
                    }
                    auto icao = entry.find("icao_address");
                    if (icao != entry.end() && icao->is_string() && *icao == own_icao_) {
                        own = &entry;
                        break;
                    }
                }
                if (own) {
                    auto callsign = own->find("callsign");
                    if (callsign != own->end() && callsign->is_string()) {
                        const std::string text = callsign->get<std::string>();
                        if (!text.empty() && text != known_callsign_) {
                            known_callsign_ = text;
                            running_.store(false);
                            post_([events = events_, text] {
                                events.callsign_found(text);
                                events.log("Callsign from server: " + text);
                                events.log("Traffic polling stopped (callsign retrieved)");
                            });
                            return true;
                        }
                    }
                } else if (poll <= LOGGED_MISSING_POLLS) {
                    log("Traffic query successful but own aircraft not found yet (poll #" +
                        std::to_string(poll) + ")");
                }
            }
        }
    } catch (const std::exception& error) {
        failure = error.what();
        unexpected = true;
    }

    if (!failure.empty() && poll <= LOGGED_FAILED_POLLS) {
        log((unexpected ? "Unexpected error in traffic polling: " : "Traffic API error: ") +
            first_characters(failure, 100));
    }
    return false;
}

}  // namespace tarvel
