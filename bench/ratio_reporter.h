// SPDX-License-Identifier: GPL-3.0-or-later
// A console reporter that, after the usual table, prints how many times its
// memory floor each measured piece of work costs, in CPU time (steadier than
// wall time on a shared machine). With repetitions the medians are compared.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string label; ///< printed before the ratio
        std::string work;  ///< benchmark function measuring the work
        std::string floor; ///< benchmark function measuring its memory floor
        /// The goal for this pair; 0 takes the reporter's.
        double goal = 0;
        /// Instead: how many times faster work runs than floor (the other way
        /// of doing it), with goal as the least.
        bool speedup = false;
        /// What floor is, in the printed line.
        std::string per = "memory floor";
    };

    /// One figure of a benchmark set against its goal: its CPU time per
    /// iteration (in the benchmark's unit) or one of its counters, times scale.
    struct Figure {
        std::string label;   ///< printed before the figure
        std::string work;    ///< benchmark function
        std::string counter; ///< counter to report; empty: the CPU time
        double scale = 1;    ///< e.g. 1/151 for the time of one of 151 pieces
        std::string unit;    ///< printed after the figure
        double goal = 0;     ///< the most the figure may be
    };

    explicit RatioReporter(std::vector<Pair> pairs, double goal = 3.0,
                           std::vector<Figure> figures = {})
        : pairs_(std::move(pairs)), figures_(std::move(figures)), goal_(goal) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median") {
                times_[r.run_name.function_name] = r.GetAdjustedCPUTime();
                for (const auto& [name, c] : r.counters) {
                    counters_[r.run_name.function_name + "/" + name] = c.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Pair& p : pairs_) {
            const auto work = times_.find(p.work);
            const auto floor = times_.find(p.floor);
            if (work == times_.end() || floor == times_.end() || floor->second <= 0 ||
                work->second <= 0) {
                continue;
            }
            const double goal = p.goal > 0 ? p.goal : goal_;
            if (p.speedup) {
                std::printf("%s: %.2f times faster (CPU time; goal: at least %.0f)\n",
                            p.label.c_str(), floor->second / work->second, goal);
            } else {
                std::printf("%s / %s (CPU time) = %.2f (goal: at most %g)\n", p.label.c_str(),
                            p.per.c_str(), work->second / floor->second, goal);
            }
        }
        for (const Figure& f : figures_) {
            const auto& values = f.counter.empty() ? times_ : counters_;
            const auto v = values.find(f.counter.empty() ? f.work : f.work + "/" + f.counter);
            if (v == values.end()) {
                continue;
            }
            std::printf("%s = %.3g%s (goal: at most %g%s)\n", f.label.c_str(), v->second * f.scale,
                        f.unit.c_str(), f.goal, f.unit.c_str());
        }
    }

private:
    std::vector<Pair> pairs_;
    std::vector<Figure> figures_;
    double goal_;
    std::map<std::string, double> times_;
    std::map<std::string, double> counters_; ///< "function/counter"
};

/// Runs the benchmarks named on the command line with a RatioReporter.
inline int RunWithRatios(int argc, char** argv, std::vector<RatioReporter::Pair> pairs,
                         std::vector<RatioReporter::Figure> figures = {}) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter(std::move(pairs), 3.0, std::move(figures));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
