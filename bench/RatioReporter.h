// The console report, plus the real time per iteration of each benchmark, so that the program can
// set the results of one run against each other once all have run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter();
    void ReportRuns(const std::vector<Run>& runs) override;

    // Seconds per iteration, the median of the repetitions (or the library's median when only
    // aggregates are reported); 0 when the benchmark did not run.
    double Seconds(const std::string& name) const;
    // Prints "label = r (goal g)" with r = time of a / time of b and tells whether the goal was met; a
    // missing result fails.
    bool PrintRatio(const std::string& label, const std::string& a, const std::string& b, double goal) const;

private:
    std::map<std::string, std::vector<double>> seconds_;
    std::map<std::string, double> medians_;
};
