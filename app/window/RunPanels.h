// The texts and colour of the status bar for a file of a run.
#pragma once

#include <QString>

// Whole percent of the file read, truncated; never divides by zero and stays
// in range when the file grew after its size was measured. An empty file is
// wholly read.
int ProgressPercentOf(qint64 position, qint64 size);
// The percentage turns from red to yellow once past half of the file; a file
// that never showed a byte (an empty one) stays red.
bool PercentIsYellow(qint64 position, qint64 size);
// Panel 0: "歷時：N秒".
QString ElapsedText(qint64 seconds);
// Panel 2: "1048576 / 4194304".
QString ByteCountsText(qint64 position, qint64 size);
