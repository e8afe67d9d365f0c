#!/usr/bin/env bash
# Installs everything needed to build, run and test Orlix Write on Debian 12:
# the Debian packages (apt-get update only when one is missing), Node.js when
# no Node 20 or newer is on PATH, and the npm packages of package-lock.json.
# Quick and silent when everything is already there.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libssl-dev zlib1g-dev libbrotli-dev
  nlohmann-json3-dev libgtest-dev googletest libzip-dev openssl
  xvfb xauth webkit2gtk-driver
  hunspell-en-us hunspell-hr hunspell-sl hyphen-en-us hyphen-hr hyphen-sl
  # the spelling test of the Croatian and Slovenian interface texts
  hunspell
  # end-to-end tests: Debian's python with Xlib sends window close requests;
  # xdotool types into the native file dialogs
  python3 python3-xlib xdotool
  # package tests: independent ZIP readers and writers
  zip
  # spelling review: the native checker reading the same dictionaries
  libhunspell-dev
  # PDF tests: page counts, sizes and texts of exported files
  poppler-utils
  # system fonts: fontconfig for the host's font list, and the font catalog's
  # families that Debian packages, so a chosen font renders on screen and in
  # print (the others show as not installed). Inter, the fallback family of
  # every document, and Noto Sans/Serif (fonts-noto-core, which would become
  # the system's default sans-serif) are left out for now: the layout tests'
  # fixtures are measured in DejaVu, the default face without them.
  libfontconfig-dev
  fonts-roboto fonts-roboto-slab fonts-open-sans fonts-lato
  fonts-noto-mono fonts-liberation fonts-paratype
  fonts-cabin fonts-karla fonts-manrope fonts-quicksand fonts-sora
  fonts-comfortaa fonts-lobster fonts-bebas-neue fonts-dancingscript
  fonts-ebgaramond fonts-cardo fonts-vollkorn
  fonts-firacode fonts-jetbrains-mono fonts-inconsolata
)

node_major() {
  command -v node >/dev/null 2>&1 || { echo 0; return; }
  node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0
}
if [ "$(node_major)" -lt 20 ]; then
  packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)"
  [ "$status" = "installed" ] || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "install-deps: need root to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi

if [ "$(node_major)" -lt 20 ]; then
  echo "install-deps: warning: Node.js $(node --version 2>/dev/null || echo missing) is older than 20; the editor tests expect Node 20." >&2
fi

# npm packages: reinstall when node_modules is missing or older than the lock file.
lock="$repo/package-lock.json"
stamp="$repo/node_modules/.orlix-installed"
if [ -f "$lock" ] && { [ ! -f "$stamp" ] || [ "$lock" -nt "$stamp" ] || [ "$repo/package.json" -nt "$stamp" ]; }; then
  echo "install-deps: npm ci"
  (cd "$repo" && npm ci --no-audit --no-fund --loglevel=error)
  mkdir -p "$repo/node_modules"
  touch "$stamp"
fi
