/*
 * Converts text between CP950, UTF-8 and UCS-4 through iconv, opening one descriptor per call; a
 * single template serves both byte and 32-bit output.
 */
#include "host/Charset.h"

#include <cerrno>
#include <iconv.h>

namespace host {
namespace {

// One-shot conversion; unconvertible input is skipped a byte at a time and marked '?'.
template <typename Out>
Out Convert(const char* to, const char* from, std::string_view in, typename Out::value_type bad) {
    Out out;
    iconv_t cd = iconv_open(to, from);
    // An encoding pair that iconv does not know gives an empty string.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof(buffer);
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(reinterpret_cast<const typename Out::value_type*>(buffer),
                   (sizeof(buffer) - dstLeft) / sizeof(typename Out::value_type));
        // E2BIG only means the buffer filled up: its contents are already appended, and the loop
        // goes on with the remaining input.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL: drop one byte and go on.
            out.push_back(bad);
            ++src;
            --srcLeft;
            // Puts the descriptor back in its initial state before the next byte is tried.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string Cp950ToUtf8(std::string_view cp950) {
    return Convert<std::string>("UTF-8", "CP950", cp950, '?');
}

std::string Utf8ToCp950(std::string_view utf8) {
    return Convert<std::string>("CP950", "UTF-8", utf8, '?');
}

std::u32string Cp950ToUcs4(std::string_view cp950) {
    // The byte order is named so that the units can be copied straight into char32_t on a
    // little-endian machine.
    return Convert<std::u32string>("UCS-4LE", "CP950", cp950, U'?');
}

} // namespace host
