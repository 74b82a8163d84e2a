// The 20 menu pictures, 16 x 16 pixels, drawn by the program itself.
#pragma once

#include <QIcon>

// Index as the menu uses it: 0 clear now, 1 clear every time, 2 exit, 3 fonts,
// 4 about, 5 the file menu, 6 save, 7 settings, 8 pause, 9 choose files,
// 10 CRC-32 mode, 11 MD5 mode, 12 show paths, 13 SHA-256 mode, 14 SHA-1 mode,
// 15 SHA-512 mode, 16 verify a check file, 17 BLAKE3 mode, 18 XXH128 mode,
// 19 SHA3-256 mode.
QIcon MenuGlyph(int index);
constexpr int MenuGlyphCount = 20;
