/*
 * Looks up each byte's two halves in a digit table: 0xA7 gives "A7".
 */
#include "HexText.h"

std::string BytesToHex(const unsigned char *bytes, size_t count)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string hex(2 * count, '0');
    for (size_t i = 0; i < count; ++i) {
        hex[2 * i] = Digits[bytes[i] >> 4];
        hex[2 * i + 1] = Digits[bytes[i] & 0xF];
    }
    return hex;
}
