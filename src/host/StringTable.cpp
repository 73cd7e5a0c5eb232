#include "host/StringTable.h"

#include "host/BoundedNumber.h"
#include "host/Charset.h"
#include "host/FileSystem.h"
#include "host/Log.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>

namespace {

struct Table {
    std::map<UINT, std::string> texts; // CP950
    bool loaded = false;
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
};

// "Strings.txt" is UTF-8 text, one entry a line: <number><TAB><text>. In the text "\n" stands for a line
// break, "\t" for a tab and "\\" for a backslash; any other backslash stays as it is. Blank lines and lines
// starting with '#' are skipped. A line without a number from 0 to 65535 and a tab is logged and skipped;
// a number given twice keeps its first text and the duplicate is logged.
void Parse(const std::string& file, Table& table) {
    size_t at = file.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    int lineNumber = 0;
    while (at < file.size()) {
        size_t end = file.find('\n', at);
        if (end == std::string::npos)
            end = file.size();
        std::string line = file.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab = line.find('\t');
        int64_t number = 0;
        const bool ok = tab != std::string::npos && tab > 0 &&
                        std::isdigit(static_cast<unsigned char>(line[0])) &&
                        host::ParseBoundedNumber(std::string_view(line).substr(0, tab), 0, 0xFFFF, number) ==
                            host::NumberRead::Ok;
        if (!ok) {
            host::Log("Strings.txt line %d: no number and tab, skipped\n", lineNumber);
            continue;
        }
        std::string text;
        for (size_t i = tab + 1; i < line.size(); ++i) {
            char c = line[i];
            if (c == '\\' && i + 1 < line.size()) {
                char e = line[i + 1];
                if (e == 'n' || e == 't' || e == '\\') {
                    text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : '\\');
                    ++i;
                    continue;
                }
            }
            text.push_back(c);
        }
        if (!table.texts.emplace(static_cast<UINT>(number), host::Utf8ToCp950(text)).second)
            host::Log("Strings.txt line %d: number %lld given again, first text kept\n", lineNumber,
                      static_cast<long long>(number));
    }
}

// The table, read again whenever the file has changed (or appeared or gone) since it was read.
const Table& Current() {
    static Table table;
    std::string path = host::ResolvePath("Strings.txt");
    struct stat st {};
    bool present = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (table.loaded && present == table.present &&
        (!present ||
         (st.st_dev == table.device && st.st_ino == table.inode && st.st_size == table.size &&
          st.st_mtim.tv_sec == table.modified.tv_sec && st.st_mtim.tv_nsec == table.modified.tv_nsec)))
        return table;
    table = Table{};
    table.loaded = true;
    table.present = present;
    if (!present) {
        host::Log("Strings.txt not found: no texts\n");
        return table;
    }
    table.device = st.st_dev;
    table.inode = st.st_ino;
    table.size = st.st_size;
    table.modified = st.st_mtim;
    std::string file;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[8192];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && file.size() < (size_t(16) << 20))
            file.append(buffer, n);
        std::fclose(f);
    } else {
        host::Log("Strings.txt cannot be read: no texts\n");
        return table;
    }
    Parse(file, table);
    return table;
}

bool IsCp950Lead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

} // namespace

int LoadStringA(HINSTANCE, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    const Table& table = Current();
    auto it = table.texts.find(id);
    if (it == table.texts.end())
        return 0;
    const std::string& text = it->second;
    size_t room = static_cast<size_t>(size - 1);
    size_t n = 0;
    while (n < text.size()) {
        size_t step = IsCp950Lead(static_cast<unsigned char>(text[n])) && n + 1 < text.size() ? 2 : 1;
        if (n + step > room)
            break;
        n += step;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
