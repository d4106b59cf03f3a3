#!/bin/bash
# CTest fixture of the local test service.
#   service_fixture.sh start PORT TRUST_EXE   certificates (once), the service on
#                                             PORT (HTTPS) and PORT+1 (HTTP), the
#                                             test authority trusted in the prefix
#   service_fixture.sh stop                   ends the service this build started
# State lives in $TIRVO_BUILD_DIR/test-service: requests.jsonl (request log),
# scenario.json (answers), files/ (downloads), certs/, service.pid, service.log.
set -uo pipefail
SERVICE_DIR="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$SERVICE_DIR/../.." && pwd)"
BUILD_DIR="${TIRVO_BUILD_DIR:?TIRVO_BUILD_DIR must name the build folder}"
STATE="$BUILD_DIR/test-service"
PID_FILE="$STATE/service.pid"

stop_service() {
    if [ -f "$PID_FILE" ]; then
        pid="$(cat "$PID_FILE")"
        # Only our own service: the recorded process must still run our script.
        if [ -n "$pid" ] && grep -q "test_service.py" "/proc/$pid/cmdline" 2>/dev/null; then
            kill "$pid" 2>/dev/null
            for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        fi
        rm -f "$PID_FILE"
    fi
}

case "${1:-}" in
start)
    PORT="${2:?port}"
    TRUST_EXE="${3:?trust program}"
    stop_service
    mkdir -p "$STATE/files"
    bash "$SERVICE_DIR/make_certs.sh" "$STATE/certs" || { echo "certificates failed" >&2; exit 1; }
    : >"$STATE/requests.jsonl"
    rm -f "$STATE/scenario.json" "$STATE/ready"
    setsid python3 "$SERVICE_DIR/test_service.py" "$STATE" "$STATE/certs" "$PORT" \
        >"$STATE/service.log" 2>&1 </dev/null &
    echo $! >"$PID_FILE"
    for _ in $(seq 100); do
        [ -f "$STATE/ready" ] && break
        kill -0 "$(cat "$PID_FILE")" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -f "$STATE/ready" ]; then
        echo "test service did not start:" >&2
        cat "$STATE/service.log" >&2
        exit 1
    fi
    # The prefix trusts the test authority (LOCAL_MACHINE Root store).
    bash "$ROOT/scripts/wine-run.sh" "$TRUST_EXE" "$(echo "Z:$STATE/certs/ca.der" | tr / '\\')" || {
        echo "trusting the test authority failed" >&2
        exit 1
    }
    echo "test service on ports $PORT (https) and $((PORT + 1)) (http)"
    ;;
stop)
    stop_service
    ;;
*)
    echo "usage: service_fixture.sh start PORT TRUST_EXE | stop" >&2
    exit 2
    ;;
esac
