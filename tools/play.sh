#!/usr/bin/env bash
# Starts a game against bots: the server on a free loopback port, then the hall seated at it.
set -euo pipefail
build=${1:-build/release}
"$build/vexo-hall" --auto-seat
