// Fixed-seed damage for the start-up file tests: each call gives one mutation of a file's bytes, the
// same sequence on every run, with a short description for the failure message.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace mutate {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Mutator {
public:
    explicit Mutator(uint32_t seed) : state_(seed * 2654435761u + 1) {}

    uint32_t Next() {
        // xorshift32: small, and the same everywhere.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }

    // Bytes at the start of a file hold the headers and counts, so a third of the damage lands there.
    size_t Offset(const std::string& bytes, size_t head) {
        if (bytes.empty())
            return 0;
        const size_t span = Below(3) == 0 ? std::min(head, bytes.size()) : bytes.size();
        return Below(static_cast<uint32_t>(span));
    }

    // One mutation of `bytes`; `head` is the size of the part that holds headers and counts. Text files
    // also get number words replaced.
    std::string Mutate(const std::string& original, size_t head, bool text, std::string* what) {
        std::string b = original;
        static const uint32_t counts[] = {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x40000000u,
                                          0x0000FFFFu, 0x00010000u, 0u,          0xFFFFFFFEu};
        static const char* const numbers[] = {
            "-1",    "-2147483649", "2147483648", "4294967297", "99999999999999999999999", "0", "-0",
            "65536", "+",           "1e9",        "383"};
        const uint32_t kind = Below(text ? 6 : 5);
        switch (kind) {
        case 0: { // flipped bytes
            const uint32_t n = 1 + Below(4);
            for (uint32_t i = 0; i < n && !b.empty(); ++i) {
                const size_t at = Offset(b, head);
                b[at] = static_cast<char>(b[at] ^ static_cast<char>(1 + Below(255)));
            }
            *what = "flipped " + std::to_string(n) + " bytes";
            break;
        }
        case 1: { // truncation
            const size_t at = Offset(b, head);
            b.resize(at);
            *what = "cut at " + std::to_string(at);
            break;
        }
        case 2: { // a huge or negative count over four bytes
            const uint32_t v = counts[Below(sizeof counts / sizeof counts[0])];
            const size_t at = Offset(b, head);
            for (int i = 0; i < 4 && at + i < b.size(); ++i)
                b[at + i] = static_cast<char>(v >> (8 * i));
            *what = "count " + std::to_string(v) + " at " + std::to_string(at);
            break;
        }
        case 3: { // a byte set to 0 or 255
            const size_t at = Offset(b, head);
            if (!b.empty())
                b[at] = Below(2) ? '\0' : '\xFF';
            *what = "byte 0/255 at " + std::to_string(at);
            break;
        }
        case 4: { // a stretch repeated, as a doubled record would be
            const size_t at = Offset(b, head);
            const size_t n = std::min<size_t>(1 + Below(64), b.size() - std::min(at, b.size()));
            b.insert(at, b.substr(at, n));
            *what = "repeated " + std::to_string(n) + " bytes at " + std::to_string(at);
            break;
        }
        default: { // a number word replaced
            std::vector<std::pair<size_t, size_t>> words;
            for (size_t i = 0; i < b.size();) {
                if ((b[i] >= '0' && b[i] <= '9') ||
                    (b[i] == '-' && i + 1 < b.size() && b[i + 1] >= '0' && b[i + 1] <= '9')) {
                    size_t j = i + 1;
                    while (j < b.size() && b[j] >= '0' && b[j] <= '9')
                        ++j;
                    words.emplace_back(i, j - i);
                    i = j;
                } else {
                    ++i;
                }
            }
            const char* number = numbers[Below(sizeof numbers / sizeof numbers[0])];
            if (!words.empty()) {
                const auto [at, n] = words[Below(static_cast<uint32_t>(words.size()))];
                b.replace(at, n, number);
                *what = std::string("number at ") + std::to_string(at) + " -> " + number;
            } else {
                *what = "no number to replace";
            }
            break;
        }
        }
        return b;
    }

private:
    uint32_t state_;
};

// Writes a mutation over `path` and gives it the modification time `stamp` seconds after the epoch, so
// readers that reread a file only when it changed see every mutation, even one of the same size.
inline void WriteStamped(const std::string& path, const std::string& bytes, int stamp) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const timespec times[2] = {{stamp, 0}, {stamp, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// How many mutations each start-up file gets.
constexpr int kMutations = 300;

} // namespace mutate
