#pragma once
// The median wall time of several runs of a piece of work, in milliseconds, for the benchmarks
// that time whole scenarios with a plain main().

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

inline double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
