# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the sanitizer scripts: how AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer report. An ASan or UBSan report aborts the
# program (abort_on_error), so the test or the monkey sees a crash. A leak
# does not end the program with an error (exitcode=0): leak reports are read
# by scripts/sanitizer-reports.sh, which fails on every leak but the foreign
# ones it names by their shape; lsan.supp names those LSan can match.
# intercept_tls_get_addr=0: this compiler's runtime takes some blocks of
# thread-local storage for an old glibc layout and reads a wrong address from
# them; LeakSanitizer's tracer then crashed at exit in about one window test
# of ten ("Tracer caught signal 11"). Not intercepting that call avoids it.
# DBUS_SESSION_BUS_ADDRESS: Qt's accessibility bridge asks for the session bus
# at the first window. With no address at all, libdbus "autolaunches" one on a
# machine with an X display and a machine id: it forks from Qt's D-Bus thread
# to run dbus-launch, and under AddressSanitizer that child sometimes hangs
# before its exec (1 start of the game in 8, seen), so the window never shows.
# An abstract socket nobody listens on is "no session bus" without the fork.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export DBUS_SESSION_BUS_ADDRESS=unix:abstract=trilliqube-no-session-bus
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0:halt_on_error=1:abort_on_error=1:exitcode=0:disable_coredump=1:check_initialization_order=1:strict_init_order=1${SANITIZER_LOG:+:log_path=$SANITIZER_LOG}"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1${SANITIZER_LOG:+:log_path=$SANITIZER_LOG}"
