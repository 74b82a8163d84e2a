// Digest bytes as text: two upper-case hexadecimal digits a byte, byte 0
// first, high digit first, no separators.
#pragma once

#include <cstddef>
#include <string>

std::string BytesToHex(const unsigned char *bytes, size_t count);
