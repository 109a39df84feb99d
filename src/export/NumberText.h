#pragma once

// Numbers of the CSV for analysis, as printf's "%.12g" prints them in the C locale, minus
// zero as "0", at a fraction of its cost: every export prints a dozen a record. Reentrant:
// nothing is kept between calls.
class NumberText
{
public:
    // The longest text g12() writes, "-2.22507385851e-308" and the like, with room to spare.
    static constexpr int MaxChars = 24;

    // Writes v at `at` (at least MaxChars free) and returns the end.
    static char *g12(char *at, double v);
};
