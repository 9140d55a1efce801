#!/bin/sh
# A harmless stand-in program of the sample CD: says it ran, and notes its folder and arguments.
echo "Hra Šipky běží: $*"
printf '%s | %s | %s\n' "Hra Šipky běží" "$(pwd)" "$*" >> "${TMPDIR:-/tmp}/orvana-sample-cd.log"
