#!/usr/bin/env bash
# Installs the Debian packages the build, the checks, the tests and the window test need, when missing.
# Sourced by run.sh and test.sh.
zv_packages=(g++ cmake ninja-build ccache pkg-config libsdl2-dev libfreetype-dev fonts-arphic-uming
             libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xdotool x11-apps imagemagick
             clang-format)
zv_missing=()
for p in "${zv_packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || zv_missing+=("$p")
done
if [ ${#zv_missing[@]} -gt 0 ]; then
    echo "Installing: ${zv_missing[*]}"
    zv_sudo=""
    [ "$(id -u)" -ne 0 ] && zv_sudo="sudo"
    $zv_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $zv_sudo apt-get install -y -qq --no-install-recommends "${zv_missing[@]}"
fi
