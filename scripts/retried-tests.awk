# Reads the log ctest keeps of every run of a suite (Testing/Temporary/LastTest.log, each run of a test
# in the order it ran, a retry after the run it repeats) and prints, for each test whose first run
# failed though a later run passed, its name and what its first run said: the QtTest failures and the
# memory reports of the sanitizers or of valgrind's memcheck. Exits with 2 when one of those first
# runs holds a memory report: a retry that passes does not make that report untrue.
#
# awk -v suite=NAME [-v status=CTEST-OUTPUT] -f retried-tests.awk LastTest.log
# `status`: ctest's own output for the same runs, whose first status line for the test says how the
# first run ended (***Failed, ***Timeout, ***Exception).

function isMemoryReport(line)
{
    # A bound that holds is no fault: the tests of hostile input drive a child process past the memory
    # it allows itself, and under AddressSanitizer that child ends with a report of it.
    if (line ~ /AddressSanitizer: (allocator is out of memory|requested allocation size|out-of-memory|allocation-size-too-big|rss-limit-exceeded)/)
        return 0
    return line ~ /ERROR: (AddressSanitizer|LeakSanitizer)|: runtime error: |==[0-9]+== (Invalid (read|write|free)|Mismatched free|Conditional jump|Use of uninitialised|Syscall param|Source and destination overlap)|==[0-9]+== ERROR SUMMARY: [1-9]/
}

function isTold(line)
{
    return isMemoryReport(line) || line ~ /^FAIL!|^   Loc:|^   Actual|^   Expected|^QFATAL|^SUMMARY: |^(READ|WRITE) of size|definitely lost/
}

BEGIN {
    if (status != "") {
        while ((getline line < status) > 0) {
            if (line !~ /\*\*\*/ || line !~ /Test +#[0-9]+: /)
                continue
            name = line
            sub(/^.*Test +#[0-9]+: /, "", name)
            sub(/ .*$/, "", name)
            if (!(name in ending)) {
                ending[name] = line
                sub(/^.*\*\*\*/, "", ending[name])
                sub(/ +[0-9.]+ sec$/, "", ending[name])
            }
        }
        close(status)
    }
}

/^[0-9]+\/[0-9]+ Testing: / {
    name = $0
    sub(/^[0-9]+\/[0-9]+ Testing: /, "", name)
    ++runs[name]
    said = ""
    memory = 0
    next
}

/^Output:$/ {
    # The line of dashes below it.
    getline
    reading = 1
    next
}

/^<end of output>$/ {
    reading = 0
    next
}

reading {
    if (isTold($0))
        said = said "      " $0 "\n"
    if (isMemoryReport($0))
        memory = 1
    next
}

/^Test Failed\.$/ {
    if (runs[name] == 1) {
        firstSaid[name] = said
        firstMemory[name] = memory
        order[++failedFirst] = name
    }
    next
}

/^Test Passed\.$/ {
    if (name in firstSaid)
        passedLater[name] = 1
    next
}

END {
    count = 0
    for (i = 1; i <= failedFirst; ++i)
        if (order[i] in passedLater)
            ++count
    if (count == 0)
        exit 0
    bar = "################################################################################"
    print bar
    printf "## %s: %d test%s failed the first time and passed only when run again:\n", suite, count,
        count == 1 ? "" : "s"
    reported = 0
    for (i = 1; i <= failedFirst; ++i) {
        name = order[i]
        if (!(name in passedLater))
            continue
        how = name in ending ? ending[name] : "Failed"
        if (firstMemory[name]) {
            how = how ", with a memory report: this fails the suite"
            reported = 1
        }
        printf "##   %s (%s)\n", name, how
    }
    print bar
    for (i = 1; i <= failedFirst; ++i) {
        name = order[i]
        if (!(name in passedLater))
            continue
        printf "   %s, its first run:\n", name
        printf "%s", firstSaid[name] != "" ? firstSaid[name] : "      (nothing from QtTest or a sanitizer: see its output above)\n"
    }
    exit reported ? 2 : 0
}
