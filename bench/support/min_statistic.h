// The statistic Google Benchmark lacks, for --benchmark_repetitions:
//   ->ComputeStatistics("min", bench::minimum)
#pragma once

#include <algorithm>
#include <vector>

namespace bench {
inline double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
} // namespace bench
