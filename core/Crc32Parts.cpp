/*
 * Builds one CRC register from parts that may arrive out of order. reg covers the bytes before
 * done; later parts wait as registers of their own, in waiting or in one open run, until Join can
 * append them.
 */
#include "Crc32Parts.h"

#include "Crc32.h"

void Crc32Parts::Feed(uint64_t offset, const void *data, size_t length)
{
    if (offset == done) {
        reg = Crc32Feed(reg, data, length);
        done += length;
        Join();
        return;
    }
    if (inRun && offset == runEnd) {
        runReg = Crc32Feed(runReg, data, length);
        runEnd += length;
        return;
    }
    CloseRun();
    inRun = true;
    runStart = offset;
    runEnd = offset + length;
    // Starts from 0, not from reg, so that Crc32Combine can append it later.
    runReg = Crc32Feed(0, data, length);
}

void Crc32Parts::Add(uint64_t offset, uint64_t length, uint32_t partReg)
{
    if (offset == done) {
        reg = Crc32Combine(reg, partReg, length);
        done += length;
        Join();
    } else {
        waiting[offset] = {length, partReg};
    }
}

void Crc32Parts::CloseRun()
{
    if (inRun)
        waiting[runStart] = {runEnd - runStart, runReg};
    inRun = false;
}

// Joins the waiting parts, and the run, that now follow on `done`.
void Crc32Parts::Join()
{
    // Loops because each join may expose another: with done at 100, a part of 50 bytes at 100
    // moves it to 150, where the next may start.
    for (;;) {
        if (inRun && runStart == done) {
            reg = Crc32Combine(reg, runReg, runEnd - runStart);
            done = runEnd;
            inRun = false; // bytes that continue it are fed straight on
        } else if (!waiting.empty() && waiting.begin()->first == done) {
            const auto part = waiting.begin()->second;
            reg = Crc32Combine(reg, part.second, part.first);
            done += part.first;
            waiting.erase(waiting.begin());
        } else {
            return;
        }
    }
}
