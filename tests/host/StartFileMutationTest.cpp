// The string table under a few hundred fixed-seed mutations of the generated one: every line the table
// cannot take is logged, and lines left whole keep their texts.
#include "host/StringTable.h"

#include "support/Mutator.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Splits the file so that index n holds line n + 1: blank lines are kept, a leading byte order
// mark and the carriage returns before line breaks are dropped, and a final line break adds no
// extra line.
std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    size_t at = file.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < file.size()) {
        size_t end = file.find('\n', at);
        if (end == std::string::npos)
            end = file.size();
        std::string line = file.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

bool HasNumberAndTab(const std::string& line, unsigned* number) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0)
        return false;
    unsigned long v = 0;
    for (size_t i = 0; i < tab; ++i) {
        // Testing v before it grows keeps long digit runs from overflowing: it never gets past
        // 65535 * 10 + 9. A value such as 65536 leaves the loop and is turned down by the last
        // check.
        if (line[i] < '0' || line[i] > '9' || v > 65535)
            return false;
        v = v * 10 + static_cast<unsigned>(line[i] - '0');
    }
    *number = static_cast<unsigned>(v);
    return v <= 65535;
}

// Checks on each call that the text fits and ends with a zero at the returned length; a number
// without a text gives an empty string.
std::string Text(UINT id) {
    char buffer[2048];
    const int n = LoadStringA(nullptr, id, buffer, sizeof buffer);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, static_cast<int>(sizeof buffer));
    EXPECT_EQ('\0', buffer[n]);
    return std::string(buffer, static_cast<size_t>(n));
}

} // namespace

TEST(StartFileMutation, StringTable) {
    const std::string original = mutate::ReadFile(std::string(ZV_TEST_DATA_DIR) + "/Strings.txt");
    ASSERT_GT(original.size(), 1000u);
    TempDir dir;
    const std::vector<std::string> originalLines = Lines(original);
    mutate::WriteStamped("Strings.txt", original, 1000);
    std::map<std::string, std::string> textOfLine; // whole original line -> its text
    for (const std::string& line : originalLines) {
        unsigned number = 0;
        if (HasNumberAndTab(line, &number) && !textOfLine.count(line))
            textOfLine[line] = Text(number);
    }
    mutate::Mutator m(11);
    for (int i = 0; i < mutate::kMutations; ++i) {
        std::string what;
        const std::string bytes = m.Mutate(original, 64, true, &what);
        SCOPED_TRACE(std::to_string(i) + ": " + what);
        // Starts the log afresh, so a message from an earlier round cannot pass for one from this
        // round.
        std::remove("error.lst");
        mutate::WriteStamped("Strings.txt", bytes, 1001 + i);
        Text(3002); // the first look-up reads the file
        const std::string log = dir.Log();
        const std::vector<std::string> lines = Lines(bytes);
        // A number used by several lines has no single right text, so its lines are left out of
        // the comparison below.
        std::map<unsigned, int> uses;
        for (const std::string& line : lines) {
            unsigned number = 0;
            if (HasNumberAndTab(line, &number))
                ++uses[number];
        }
        for (size_t n = 0; n < lines.size(); ++n) {
            const std::string& line = lines[n];
            if (line.empty() || line[0] == '#')
                continue;
            unsigned number = 0;
            if (!HasNumberAndTab(line, &number)) {
                const std::string want = "Strings.txt line " + std::to_string(n + 1) + ":";
                ASSERT_NE(std::string::npos, log.find(want)) << "line " << n + 1 << " skipped without a word";
            } else if (uses[number] == 1 && textOfLine.count(line)) {
                // The line is unchanged and its number unique, so damage elsewhere in the file
                // must not alter its text.
                ASSERT_EQ(textOfLine[line], Text(number)) << "a whole line lost its text: " << n + 1;
            }
        }
    }
}
