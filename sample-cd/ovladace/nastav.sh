#!/bin/sh
# A harmless stand-in program of the sample CD: says it ran, and notes its folder and arguments.
echo "Nastavení ovladačů běží: $*"
printf '%s | %s | %s\n' "Nastavení ovladačů běží" "$(pwd)" "$*" >> "${TMPDIR:-/tmp}/orvana-sample-cd.log"
