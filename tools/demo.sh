#!/usr/bin/env bash
# The demo behind `make demo`: a stand-in service and a stand-in simulator on this machine, and
# the uplink reporting the simulated flight to the service once a second. Everything runs from
# build/demo/, so configuration files beside the real programs are neither read nor written;
# everything talks to 127.0.0.1 only.
#
#   tools/demo.sh [BUILD_DIR]     (DEMO_FLIGHT_S=seconds for a longer or shorter flight)
set -euo pipefail

build=${1:-build}
bin="$build/bin"
demo="$build/demo"
port=${DEMO_PORT:-18765}
flight_s=${DEMO_FLIGHT_S:-90}
key="demo-key"

mkdir -p "$demo"
cp -f "$bin/tarvel_client_web" "$bin/tarvel_standin" "$bin/tarvel_simfeed" "$demo/"
cp -f "$bin/airports.csv" "$demo/" 2>/dev/null || true

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

echo "== Stand-in Tarvel service on http://127.0.0.1:$port (demo key: $key)"
"$demo/tarvel_standin" --port "$port" --api-key "$key" --simulated-traffic 40 --quiet &
pids+=($!)
for _ in $(seq 50); do
    (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

echo "== Uplink: tarvel_client_web (logbook CSV on; it lands in $demo/)"
# Only the lines that tell the story: each report, each flight phase, the logbook.
show_story() {
    grep --line-buffered -E 'Sending position update|sm_ret=|Trigger|CSV|Flight plan registered|Server health|Initial position|Sent disconnect|^[A-Z][a-z]+ ' |
        sed -u -E 's/^\[DEBUG ATC\] Sending position update #[0-9]+: /  report: /; s/^\[DEBUG LEDGER\] sm_ret=[^a-z]*([a-z]+).*/  phase: \1/'
}
(cd "$demo" && exec ./tarvel_client_web --api-key "$key" --server "127.0.0.1:$port" \
    --callsign DEMO1 --departure-airport EDDH --arrival-airport EKCH \
    --airplane-model "Airbus A320" --airplane-livery "Tarvel Demo" \
    --flightplan-route "EDDH DCT LUB DCT EKCH" --squawk-code 2000 --wendra-ledger) \
    > >(show_story) 2>&1 &
client=$!
pids+=($client)
sleep 1

echo "== Simulator: tarvel_simfeed flies EDDH -> EKCH in about $flight_s s"
"$demo/tarvel_simfeed" --flight-duration-s "$flight_s" --exit-at-end | sed -u 's/^/  simulator: /'

echo "== Flight over; stopping the uplink (it withdraws the position)"
kill -INT "$client" 2>/dev/null || true
wait "$client" 2>/dev/null || true
sleep 0.5
ls -1 "$demo"/WendraLedger_*.csv 2>/dev/null | sed 's/^/== Logbook file: /' || true
