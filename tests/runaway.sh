#!/bin/sh
# Stands in for a build of biascalc that writes without end: 10 MB, far past
# the bound of any test that runs the program, and then it stops, so that
# a bound that is missing shows as a failure instead of a full disk.
exec head -c 10000000 /dev/zero
