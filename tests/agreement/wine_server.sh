#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts or stops the wine server of the Windows build that windows_agreement
# compares with, as that build's own tests have theirs:
#   wine_server.sh WINDOWS_BUILD_DIR start|stop
# Without that build there is nothing to start: windows_agreement is skipped.
set -eu
server=$1/wine-server
if [ ! -x "$server" ]; then
  echo "no Windows build in $1: no wine server to $2"
  exit 0
fi
exec "$server" "$2"
