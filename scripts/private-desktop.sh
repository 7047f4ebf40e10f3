# Sourced, not run: a private desktop for starting the program as a screen reader meets it.
# Xvfb, a session bus of its own and an accessibility bus on it, in a throwaway folder
# ($work, with home/, runtime/ and register/ holding the sample register); nothing of the
# caller's desktop session leaks in. `start` runs a helper in a process group of its own,
# so that stopping it also stops what it started in turn; everything stops on exit.
# Before that it installs what is missing and builds the program. After sourcing: $program,
# $work, $DISPLAY, $DBUS_SESSION_BUS_ADDRESS.

scripts/install-deps.sh
build=build
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target orvel
program=$PWD/$build/src/app/orvel

work=$(mktemp -d)
mkdir -m 700 "$work/home" "$work/runtime" "$work/register"
cp data/sample/baza.txt "$work/register/"

groups=()
start() {
    setsid "$@" &
    groups+=("$!")
}
stop_all() {
    local i
    for ((i = ${#groups[@]} - 1; i >= 0; i--)); do
        kill -TERM -- "-${groups[i]}" 2>/dev/null || true
    done
    for ((i = ${#groups[@]} - 1; i >= 0; i--)); do
        wait "${groups[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap stop_all EXIT

# Waits up to the given seconds for a file that a helper writes once it is ready.
wait_for() {
    local file=$1 what=$2 seconds=$3 tenths
    for ((tenths = 0; tenths < seconds * 10; tenths++)); do
        [ -s "$file" ] && return 0
        sleep 0.1
    done
    echo "FAIL: $what did not start within $seconds seconds"
    exit 1
}

unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime GSETTINGS_BACKEND=memory
export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache

echo "-- Xvfb, session bus, accessibility bus"
start Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log"
wait_for "$work/display" "Xvfb" 10
display=$(head -n1 "$work/display")
DISPLAY=:$display
export DISPLAY
# The number comes as the server starts; its socket may follow a moment later, and a program
# started before it fails with "could not connect to display".
for ((tenths = 0; tenths < 100; tenths++)); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
[ -S "/tmp/.X11-unix/X$display" ] || { echo "FAIL: Xvfb made no socket for display $DISPLAY"; exit 1; }

start dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/dbus.log"
wait_for "$work/bus" "the session bus" 10
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

start /usr/libexec/at-spi-bus-launcher --launch-immediately 2>"$work/atspi.log"

# Starts the program in the register folder, on the accessibility bus; its process group
# is $orvel_pid.
start_program() {
    start env -C "$work/register" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb \
        "$1" >"$work/orvel.log" 2>&1
    orvel_pid=${groups[-1]}
}
