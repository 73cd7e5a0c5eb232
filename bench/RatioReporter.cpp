/*
 * Stands between the benchmark library and one of its own reporters: each batch of runs is passed
 * on for printing, and its times are kept by benchmark name on the way. ReportRuns fills the two
 * maps, and the lookups and PrintRatio only read them, so ratios mean something only after the
 * benchmarks have run. The format chosen at construction also decides which stream the ratio lines
 * go to.
 */
#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <unistd.h>

RatioReporter::RatioReporter(const std::string& format) {
    if (format == "json") {
        report_ = std::make_unique<benchmark::JSONReporter>();
        console_ = false;
    } else if (format == "csv") {
        // The library marks its CSV report for removal; while it has it, its own flag keeps working here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        report_ = std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
        console_ = false;
    } else {
        // Colour only on a terminal, as the library's own console report does.
        using C = benchmark::ConsoleReporter;
        report_ = std::make_unique<C>(isatty(STDOUT_FILENO) ? C::OO_Defaults : C::OO_Tabular);
    }
}

bool RatioReporter::ReportContext(const Context& context) {
    // The library hands its streams to this reporter only.
    report_->SetOutputStream(&GetOutputStream());
    report_->SetErrorStream(&GetErrorStream());
    // The streams must be set by now, since the inner report may already write here.
    return report_->ReportContext(context);
}

void RatioReporter::Finalize() {
    report_->Finalize();
}

std::ostream& RatioReporter::RatioStream() const {
    return console_ ? GetOutputStream() : GetErrorStream();
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // A failed run leaves no time behind but still reaches the report below.
        if (run.error_occurred)
            continue;
        // The adjusted times are in the run's own unit, so dividing gives seconds: 5 ms is 5 /
        // 1000 = 0.005. Benchmarks of different units can then be compared.
        const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        const double cpu = run.GetAdjustedCPUTime() / unit, real = run.GetAdjustedRealTime() / unit;
        // A benchmark with arguments is also kept under its name with them ("BM_DevelopPass/1000"),
        // so that two of its sizes can be set against each other.
        std::vector<std::string> names{run.run_name.function_name};
        // The bare name gathers the runs of all argument sets, so a ratio for one size needs the
        // longer name.
        if (!run.run_name.args.empty())
            names.push_back(run.run_name.function_name + "/" + run.run_name.args);
        for (const std::string& name : names) {
            if (run.run_type == Run::RT_Iteration) {
                cpu_[name].runs.push_back(cpu);
                real_[name].runs.push_back(real);
            } else if (run.aggregate_name == "median") {
                cpu_[name].median = cpu;
                real_[name].median = real;
            }
        }
    }
    report_->ReportRuns(runs);
}

double RatioReporter::Median(const Times& t) {
    if (t.runs.empty())
        return t.median;
    // Sorts a copy, as the stored runs are const here. An even count averages the middle two: 1,
    // 2, 4, 9 gives 3.
    std::vector<double> times = t.runs;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

double RatioReporter::CpuSeconds(const std::string& name) const {
    auto it = cpu_.find(name);
    return it == cpu_.end() ? 0.0 : Median(it->second);
}

double RatioReporter::RealSeconds(const std::string& name) const {
    auto it = real_.find(name);
    return it == real_.end() ? 0.0 : Median(it->second);
}

bool RatioReporter::PrintRatio(const std::string& label, const std::string& a, const std::string& b,
                               double goal) const {
    const double ca = CpuSeconds(a), cb = CpuSeconds(b);
    const double ra = RealSeconds(a), rb = RealSeconds(b);
    std::ostream& out = RatioStream();
    // Zero stands for a missing result; leaving here also keeps the division below from a zero
    // divisor.
    if (ca <= 0.0 || cb <= 0.0) {
        out << label << ": not measured (run " << a << " and " << b << " together)\n";
        return false;
    }
    const double ratio = ca / cb;
    // Judged before rounding: 1.004 against a goal of 1 prints as 1.00 and is still missed.
    const bool met = ratio <= goal;
    char line[200];
    std::snprintf(line, sizeof line, "%s = %.2f (goal %.2f)%s  [real time %.2f]\n", label.c_str(), ratio,
                  goal, met ? "" : "  MISSED", rb > 0.0 ? ra / rb : 0.0);
    out << line;
    return met;
}
