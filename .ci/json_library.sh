#!/usr/bin/env bash
# Makes sure nlohmann/json (Debian's nlohmann-json3-dev, header only) is there for dvojtazka-solve,
# installing it with apt-get when it is missing. dvojtazka itself does not need it.
set -euo pipefail

if [ -f /usr/include/nlohmann/json.hpp ] || dpkg -s nlohmann-json3-dev >/dev/null 2>&1; then
  exit 0
fi
echo "installing nlohmann-json3-dev for dvojtazka-solve"
sudo=""
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || { echo "nlohmann-json3-dev is missing; install it as root" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq nlohmann-json3-dev >/dev/null
