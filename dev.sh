#!/usr/bin/env bash
# Project set-up, build and run.
#   ./dev.sh run    install what is missing, build, create the demo plant, run the host
#   ./dev.sh test   install what is missing, build, run every test (arguments go to ctest;
#                   TARGETS="a b" builds only those targets first)
#   ./dev.sh build [TARGET...]   build everything or the named targets only
#   ./dev.sh install  install the packages only
#   ./dev.sh format [--check]    format the C++ sources with clang-format, or only check them
#   ./dev.sh tour   the pictures of docs/tour/ made again: the end-to-end day, offscreen
# Options through the environment: BUILD_DIR (default build, build-sanitize with SANITIZE=1),
# SANITIZE=1 (ASan+UBSan build, leak reports of third-party libraries suppressed by
# tools/sanitizers/lsan.supp), JOBS (parallel build jobs, default: number of cores).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-serialport-dev libgl-dev qt6-translations-l10n
  libsqlite3-dev libcurl4-openssl-dev libssl-dev openssl nlohmann-json3-dev libcpp-httplib-dev
  socat xvfb xauth poppler-utils fonts-dejavu-core ccache
  clang-format
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "dev.sh: installing ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

if [ "${SANITIZE:-0}" = 1 ]; then
  BUILD_DIR=${BUILD_DIR:-build-sanitize}
  # Leaks inside the system's font, shaping and Qt font-cache libraries are theirs, not ours;
  # undefined behaviour stops the test that met it.
  export LSAN_OPTIONS="suppressions=$PWD/tools/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fi
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

# The C++ sources of the tree (tracked, and new files not ignored).
source_files() {
  git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u | while read -r f; do
    [ -f "$f" ] && printf '%s\n' "$f"
  done
}

format() {
  local check=0
  for a in "$@"; do
    case "$a" in
      --check) check=1 ;;
      *) echo "dev.sh format: opção desconhecida: $a (use --check)" >&2; exit 2 ;;
    esac
  done
  local files
  mapfile -t files < <(source_files)
  if [ "$check" = 1 ]; then
    # --Werror makes every file that would change an error; the diagnostics name them.
    if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/dev-format.$$; then
      grep -o '^[^:]*:[0-9]*:[0-9]*: error' /tmp/dev-format.$$ | cut -d: -f1 | sort -u |
        sed 's/^/dev.sh format: fora do formato: /' >&2
      rm -f /tmp/dev-format.$$
      echo "dev.sh format: rode ./dev.sh format para corrigir" >&2
      return 1
    fi
    rm -f /tmp/dev-format.$$
    echo "dev.sh format: ${#files[@]} arquivos no formato"
  else
    clang-format -i "${files[@]}"
  fi
}

usage() {
  echo "uso: ./dev.sh run|test|build [ALVO...]|format [--check]|tour|install"
}

build() {
  local args=(-S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo})
  [ "${SANITIZE:-0}" = 1 ] && args+=(-DVORNA_SANITIZE=ON)
  # ccache keeps rebuilds short; paths are taken relative to the checkout so that another
  # clone of the project on the same machine reuses the same cache.
  if command -v ccache >/dev/null 2>&1; then
    args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  fi
  cmake "${args[@]}" >/dev/null
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"
}

cmd=${1:-}
case "$cmd" in
  test)
    install_packages
    # TARGETS="a b": build only these (with ctest -L, the suites of those labels)
    # shellcheck disable=SC2086
    build ${TARGETS:-}
    export QT_QPA_PLATFORM=offscreen
    cd "$BUILD_DIR"
    ctest --output-on-failure -j "$JOBS" --timeout 300 "${@:2}"
    ;;
  run)
    install_packages
    build
    exec "$BUILD_DIR/tools/vorna-run.sh" "${@:2}"
    ;;
  tour)
    # The day at the plant of the end-to-end test, with a picture of each window as it goes.
    install_packages
    build e2e_day_test
    mkdir -p docs/tour
    rm -f docs/tour/*.png
    VORNA_TOUR_DIR="$PWD/docs/tour" QT_QPA_PLATFORM=offscreen \
      "$BUILD_DIR/tests/e2e/e2e_day_test" --gtest_filter='DayAtThePlant.*' >/dev/null
    echo "dev.sh tour: $(ls docs/tour/*.png | wc -l) imagens em docs/tour/ (veja docs/tour.md)"
    ;;
  build)
    # ./dev.sh build [TARGET...]: build everything, or only the named targets
    install_packages
    build "${@:2}"
    ;;
  format)
    install_packages
    format "${@:2}"
    ;;
  install)
    install_packages
    ;;
  -h|--help|help)
    usage
    ;;
  *)
    usage >&2
    exit 2
    ;;
esac
