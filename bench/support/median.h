#pragma once

#include <algorithm>
#include <vector>

namespace bench_support {

// The middle of values (the mean of the two middle ones for an even count):
// one slow round of a benchmark must not decide its verdict. values must not
// be empty.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace bench_support
