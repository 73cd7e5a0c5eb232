#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <unistd.h>

// Colour only on a terminal, as the library's own console report does.
RatioReporter::RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (run.run_type == Run::RT_Iteration)
            seconds_[run.run_name.function_name].push_back(seconds);
        else if (run.aggregate_name == "median")
            medians_[run.run_name.function_name] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
}

double RatioReporter::Seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    if (it == seconds_.end() || it->second.empty()) {
        auto m = medians_.find(name);
        return m == medians_.end() ? 0.0 : m->second;
    }
    std::vector<double> times = it->second;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

bool RatioReporter::PrintRatio(const std::string& label, const std::string& a, const std::string& b,
                               double goal) const {
    const double ta = Seconds(a), tb = Seconds(b);
    std::ostream& out = GetOutputStream();
    if (ta <= 0.0 || tb <= 0.0) {
        out << label << ": not measured (run " << a << " and " << b << " together)\n";
        return false;
    }
    const double ratio = ta / tb;
    const bool met = ratio <= goal;
    char line[160];
    std::snprintf(line, sizeof line, "%s = %.2f (goal %.2f)%s\n", label.c_str(), ratio, goal,
                  met ? "" : "  MISSED");
    out << line;
    return met;
}
