#!/bin/sh
# A harmless stand-in program of the sample CD: says it ran, and notes its folder and arguments.
echo "Informace o systému: $*"
printf '%s | %s | %s\n' "Informace o systému" "$(pwd)" "$*" >> "${TMPDIR:-/tmp}/orvana-sample-cd.log"
