#!/usr/bin/env bash
# The demo behind `make demo`: the suite as a user meets it, against a stand-in service and a
# stand-in simulator on this machine. Everything talks to 127.0.0.1 only and runs from folders
# of its own under build/demo/, so configuration files beside the real programs are neither
# read nor written.
#
# With a display (DISPLAY or WAYLAND_DISPLAY set) it opens the unified window `conmap`, whose
# "tarvel.json" points at the stand-in with a demo key: press Connect and watch the Connect tab
# report and the Map tab show the own aircraft among the traffic. Closing the window ends the
# demo and its stand-ins. The map's tiles come from a local demo tile server, never from the
# internet.
#
# Without a display it runs the console story: the uplink tarvel_client_web reports the
# simulated flight to the service once a second.
#
#   tools/demo.sh [BUILD_DIR]   DEMO_FLIGHT_S=seconds   DEMO_CONSOLE=1 (the console story anyway)
set -euo pipefail

build=${1:-build}
bin="$build/bin"
port=${DEMO_PORT:-18765}
tile_port=${DEMO_TILE_PORT:-18766}
key="demo-key"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

wait_for_port() {
    for _ in $(seq 50); do
        (echo >"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.1
    done
    echo "demo: nothing listens on 127.0.0.1:$1" >&2
    return 1
}

start_standin() {
    local folder=$1
    echo "== Stand-in Tarvel service on http://127.0.0.1:$port (demo key: $key), with other users and towers"
    "$folder/tarvel_standin" --port "$port" --api-key "$key" --simulated-traffic 30 \
        --simulated-towers 3 --quiet &
    pids+=($!)
    wait_for_port "$port"
}

window_story() {
    local demo="$build/demo/conmap"
    mkdir -p "$demo"
    cp -f "$bin/conmap" "$bin/tarvel_standin" "$bin/tarvel_simfeed" "$bin/tarvel_demotiles" \
        "$bin"/*.png "$demo/"
    cp -f "$bin/airports.csv" "$demo/" 2>/dev/null || true
    cat >"$demo/tarvel.json" <<JSON
{
  "server": "http://127.0.0.1:$port",
  "api_key": "$key",
  "terminal_debug": "none"
}
JSON

    start_standin "$demo"
    echo "== Demo map tiles on http://127.0.0.1:$tile_port (a plain grid; nothing is fetched from the internet)"
    "$demo/tarvel_demotiles" --port "$tile_port" >/dev/null &
    pids+=($!)
    wait_for_port "$tile_port"

    local flight_s=${DEMO_FLIGHT_S:-900}
    echo "== Simulator: tarvel_simfeed flies EDDH -> EKCH and back (about $flight_s s each way), FSWidget and Aerofly UDP"
    "$demo/tarvel_simfeed" --source both --loop --flight-duration-s "$flight_s" >/dev/null &
    pids+=($!)
    wait_for_port 58585

    echo "== Window: conmap. Press Connect on the Connect tab (FSWidget TCP at localhost is"
    echo "   already chosen); the Map tab opens with the first position. Close the window to end."
    (cd "$demo" && exec ./conmap --tile-url "http://127.0.0.1:$tile_port/tiles/{z}/{x}/{y}.png")
    echo "== Window closed; stopping the stand-ins"
}

console_story() {
    local demo="$build/demo"
    local flight_s=${DEMO_FLIGHT_S:-90}
    mkdir -p "$demo"
    cp -f "$bin/tarvel_client_web" "$bin/tarvel_standin" "$bin/tarvel_simfeed" "$demo/"
    cp -f "$bin/airports.csv" "$demo/" 2>/dev/null || true

    echo "== No display: the console story (the window opens when DISPLAY or WAYLAND_DISPLAY is set)"
    start_standin "$demo"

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
    local client=$!
    pids+=($client)
    sleep 1

    echo "== Simulator: tarvel_simfeed flies EDDH -> EKCH in about $flight_s s"
    "$demo/tarvel_simfeed" --flight-duration-s "$flight_s" --exit-at-end | sed -u 's/^/  simulator: /'

    echo "== Flight over; stopping the uplink (it withdraws the position)"
    kill -INT "$client" 2>/dev/null || true
    wait "$client" 2>/dev/null || true
    sleep 0.5
    ls -1 "$demo"/WendraLedger_*.csv 2>/dev/null | sed 's/^/== Logbook file: /' || true
}

if [[ "${DEMO_CONSOLE:-0}" != 1 && ( -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ) ]]; then
    window_story
else
    console_story
fi
