#pragma once

// Every record's Date/Time is a local time, converted by the C library. While TZ is unset,
// glibc looks at /etc/localtime on disk again for every conversion (two look-ups for each
// record read back from the store, each costing more than the rest of its decoding).
// Naming that file in TZ makes it read the zone once; the times stay exactly the same. The
// one difference: a change of the system's zone is seen at the program's next start.
class LocalZone
{
public:
    // Sets TZ to ":/etc/localtime" when TZ is unset and the file exists; true when it did.
    // First thing in main(), before any thread starts: the environment is not safe to
    // change once other threads may read it.
    static bool pinSystemZone();
};
