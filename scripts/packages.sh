# Sourced by the build scripts: installs the Debian packages given that are missing.
# Another apt (unattended upgrades, a second build) may hold its locks: apt waits for them
# up to ten minutes instead of failing at once.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  local sudo="" wait=(-o DPkg::Lock::Timeout=600)
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # The package lists' lock is not covered by that timeout: update is tried again.
  local tries=0
  until $sudo apt-get "${wait[@]}" update -qq; do
    ((++tries < 60)) || return 1
    echo "apt is busy; waiting" >&2
    sleep 10
  done
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}
