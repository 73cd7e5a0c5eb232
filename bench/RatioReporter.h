// The library's report in the format asked for (console, json or csv), plus the CPU and the real time
// per iteration of each benchmark, so that the program can set the results of one run against each
// other once all have run. Goals are judged on CPU time, which a loaded machine bends far less than the
// clock on the wall.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class RatioReporter : public benchmark::BenchmarkReporter {
public:
    // format as --benchmark_format takes it.
    explicit RatioReporter(const std::string& format);
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // Seconds per iteration, the median of the repetitions (or the library's median when only
    // aggregates are reported); 0 when the benchmark did not run.
    double CpuSeconds(const std::string& name) const;
    double RealSeconds(const std::string& name) const;
    // Prints "label = r (goal g), real time r'" with r = CPU time of a / CPU time of b and tells whether
    // the goal was met; a missing result fails. Beside the console report the lines go to its output,
    // else to the error stream, so that a json or csv report stays whole.
    bool PrintRatio(const std::string& label, const std::string& a, const std::string& b, double goal) const;

private:
    struct Times {
        std::vector<double> runs;
        double median = 0.0; // the library's, when only aggregates are reported
    };
    static double Median(const Times& t);
    std::ostream& RatioStream() const;
    std::unique_ptr<benchmark::BenchmarkReporter> report_;
    bool console_ = true;
    std::map<std::string, Times> cpu_;
    std::map<std::string, Times> real_;
};
