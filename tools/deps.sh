# Shared by tools/play and tools/test: installs the Debian packages the build needs.
# Sourced, not run.
EW_PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev libepoxy-dev
  libbullet-dev libsqlite3-dev sqlite3 nlohmann-json3-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev
  xvfb xauth xdotool libgl1-mesa-dri fonts-dejavu-core libfontconfig-dev
  clang-14 libclang-rt-14-dev strace python3 libx11-dev linux-perf)

ew_install_deps() {
  local missing=()
  local p
  for p in "${EW_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing system packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

ew_jobs() { nproc 2>/dev/null || echo 2; }
