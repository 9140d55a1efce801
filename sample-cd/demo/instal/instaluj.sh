#!/bin/sh
# A harmless stand-in program of the sample CD: says it ran, and notes its folder and arguments.
echo "Instalace dema běží: $*"
printf '%s | %s | %s\n' "Instalace dema běží" "$(pwd)" "$*" >> "${TMPDIR:-/tmp}/orvana-sample-cd.log"
