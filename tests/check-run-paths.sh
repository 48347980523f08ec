#!/usr/bin/env bash
# Fails when a program or library built under the folder given has a run path (RUNPATH or RPATH)
# with an empty entry, which the dynamic loader reads as the current folder, or a relative one, read
# against it: a library of a wanted name in the folder a program is started from would be loaded.
# (The script is given to readelf too, which then names every file it reads, even a lone one.)
set -eu
find "$1" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) ! -name '*.o' -print0 |
    xargs -0 readelf -d "$0" 2> /dev/null |
    awk '
        /^File: / { file = substr($0, 7); next }
        /^Dynamic section|^There is no dynamic section/ { checked++ }
        /\((RPATH|RUNPATH)\)/ {
            paths = $0
            sub(/^[^[]*\[/, "", paths)
            sub(/\][^]]*$/, "", paths)
            count = split(paths, entries, ":")
            for (i = 1; i <= count; i++) {
                if (entries[i] !~ /^(\/|\$ORIGIN(\/|$)|\$\{ORIGIN\}(\/|$))/) {
                    printf "%s: run path [%s] has the entry \047%s\047\n", file, paths, entries[i]
                    faults++
                    break
                }
            }
        }
        END {
            printf "%d programs and libraries checked\n", checked
            exit !(checked > 0 && faults == 0)
        }'
