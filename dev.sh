#!/usr/bin/env bash
# Project set-up, build and run.
#   ./dev.sh run    install what is missing, build, create the demo plant, run the host
#   ./dev.sh test   install what is missing, build, run every test (arguments go to ctest)
#   ./dev.sh build [TARGET...]   build everything or the named targets only
#   ./dev.sh install  install the packages only
# Options through the environment: BUILD_DIR (default build), SANITIZE=1 (ASan+UBSan build),
# JOBS (parallel build jobs, default: number of cores).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-serialport-dev libgl-dev qt6-translations-l10n
  libsqlite3-dev libcurl4-openssl-dev libssl-dev openssl nlohmann-json3-dev libcpp-httplib-dev
  socat xvfb xauth poppler-utils fonts-dejavu-core ccache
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

BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}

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
    build
    export QT_QPA_PLATFORM=offscreen
    cd "$BUILD_DIR"
    ctest --output-on-failure -j "$JOBS" --timeout 300 "${@:2}"
    ;;
  run)
    install_packages
    build
    exec "$BUILD_DIR/tools/vorna-run.sh" "${@:2}"
    ;;
  build)
    # ./dev.sh build [TARGET...]: build everything, or only the named targets
    install_packages
    build "${@:2}"
    ;;
  install)
    install_packages
    ;;
  -h|--help|help)
    sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
    ;;
  *)
    echo "uso: ./dev.sh run|test|build|install (./dev.sh --help)" >&2
    exit 2
    ;;
esac
