#!/usr/bin/env bash
# Makes sure Debian's stockfish is there as the independent perft oracle of the orthodox rules,
# installing it with apt-get when it is missing. Optional: its test is skipped without it.
set -euo pipefail

if [ -x /usr/games/stockfish ] || [ -x /usr/bin/stockfish ]; then
  exit 0
fi
echo "installing stockfish for the perft oracle test"
sudo=""
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || { echo "stockfish is missing; install it as root" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends stockfish >/dev/null
