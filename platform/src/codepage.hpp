// Internal seam of the code pages: what the string routines need to know
// about the process code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxb::codepage {

// 0 for a code page whose characters a plain byte search finds correctly
// (single-byte code pages and UTF-8); for a double-byte code page its class:
// 11 Shift-JIS (CP932), 12 EUC-JP, 13 Korean (CP949, EUC-KR), 21 simplified
// Chinese (CP936, GBK, GB2312), 22 traditional Chinese (CP950, Big5).
int32_t double_byte_class();

// Bytes of the character that starts at s[0] in the process code page
// (1 for single-byte code pages; UTF-8 lead bytes give their length).
std::size_t char_length(std::string_view s);

// The process code page's name ("UTF-8" unless a test sets another).
const std::string &process();

}  // namespace qxb::codepage
