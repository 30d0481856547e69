#pragma once

#include <atomic>
#include <memory>

// Finding the simulator on the local IPv4 network. FSWidget is found by probing the own
// address and then the own /24 network for a TCP listener that answers like FSWidget; Aerofly
// FS by listening on its UDP position port for the first "XGPS" datagram. Every function runs
// on the caller's thread, blocks it until done, prints nothing and never throws: any network
// failure means "not found".
//
// The overloads with settings exist so that tools and tests can say which addresses and ports
// to use; the plain forms use the machine's own address and the simulator's ports.

#include <optional>
#include <string>

#include "intake/gps_data.h"

namespace tarvel {

// The machine's own IPv4 address on its default route, or "127.0.0.1" without one. Asks the
// system which interface it would use for a public address; no packet is sent.
std::string get_local_ip();

// Probes one host for FSWidget: connects to `port`, sends the request line and reads once, at
// most 128 bytes; the host answers when that text holds at least seven "|". Connect, send and
// read each get `timeout_per_host`. Every failure gives false.
bool try_host(const std::string& host, double timeout_per_host = 0.2, int port = FSWIDGET_PORT);

struct FswidgetScanSettings {
    // The machine's own IPv4 address; empty: get_local_ip().
    std::string own_address;
    // The /24 network to scan, as its first three parts ("192.168.1"); empty: the own
    // address's. Given explicitly, it is scanned even when the own address is a loopback one.
    std::string network_prefix;
    int probe_port = FSWIDGET_PORT;
    double timeout_per_host = 0.2;
    // Probes running at once; the answer does not depend on it, only the time taken does.
    int max_parallel_probes = 64;
    // Set from another thread to give up early (the data source's stop); nothing is found then.
    std::shared_ptr<const std::atomic<bool>> cancel;
};

// The address where FSWidget answers: the own address when it answers there, else the lowest
// answering address prefix.1 to prefix.254; "localhost" when the own address is a loopback
// address or not a dotted IPv4 address (and no prefix was given); nothing when none answers.
// The hosts are probed many at a time: a network where nothing answers takes about
// 254 / max_parallel_probes times one probe (one time-out, or two for a host that accepts the
// connection but stays silent), under a second by default instead of about 50 s one host after
// the other. The result is the one that probing one host after the other would give.
std::optional<std::string> discover_fswidget_ip(double timeout_per_host = 0.2);
std::optional<std::string> discover_fswidget_ip(const FswidgetScanSettings& settings);

struct UdpListenSettings {
    // The machine's own IPv4 address; empty: get_local_ip(). Only decides between the two
    // cases below; nothing is sent to it.
    std::string own_address;
    int udp_port = DEFAULT_AEROFLY_PORT;
    double scan_duration = 2.0;
    double receive_timeout_s = 0.5;
    // Set from another thread to give up early (the data source's stop); nothing is found then.
    std::shared_ptr<const std::atomic<bool>> cancel;
};

// The sender of the first "XGPS" datagram heard on the port. With a loopback own address only
// one datagram is examined, within one receive time-out, and the answer is "127.0.0.1" when it
// is an XGPS datagram. Otherwise datagrams are read until `scan_duration` has passed (checked
// before each receive, so the listen may last one receive time-out longer); datagrams of other
// types and undecodable ones are skipped. Nothing when none was heard or the port cannot be
// bound. Listens through the process's shared socket of the port, beside its other listeners.
std::optional<std::string> discover_udp_ip(int udp_port = DEFAULT_AEROFLY_PORT,
                                           double scan_duration = 2.0);
std::optional<std::string> discover_udp_ip(const UdpListenSettings& settings);

}  // namespace tarvel
