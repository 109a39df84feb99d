#pragma once

#include <cmath>
#include <limits>

// Lowest, highest and lowest positive of a set of values. Non-finite values are gaps: they
// never widen a span. The positive minimum is what a logarithmic axis fits to.
struct ValueSpan
{
    double lower = std::numeric_limits<double>::infinity();
    double upper = -std::numeric_limits<double>::infinity();
    double lowestPositive = std::numeric_limits<double>::infinity();

    // True until a finite value was added.
    bool isEmpty() const { return !(lower <= upper); }
    bool hasPositive() const { return lowestPositive <= upper; }

    void add(double value)
    {
        if (!std::isfinite(value))
            return;
        if (value < lower)
            lower = value;
        if (value > upper)
            upper = value;
        if (value > 0 && value < lowestPositive)
            lowestPositive = value;
    }

    void merge(const ValueSpan &other)
    {
        if (other.lower < lower)
            lower = other.lower;
        if (other.upper > upper)
            upper = other.upper;
        if (other.lowestPositive < lowestPositive)
            lowestPositive = other.lowestPositive;
    }
};
