#!/bin/sh
# Stands in for the crash reporter of the application folder: records the
# arguments it was started with, one a line, beside itself.
printf '%s\n' "$@" > "$(dirname "$0")/reporter-args.txt.part"
mv "$(dirname "$0")/reporter-args.txt.part" "$(dirname "$0")/reporter-args.txt"
