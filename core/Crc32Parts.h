// CRC-32 over a message whose parts arrive in any order: some as bytes, some
// already digested elsewhere (their register fed from 0). Parts that follow
// on the ones before are joined at once; a part after a gap waits until the
// gap is filled, so memory grows with the number of gaps, not the length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class Crc32Parts {
public:
    // Bytes from `offset` on. Bytes that continue the ones fed last are
    // digested on, in place.
    void Feed(uint64_t offset, const void *data, size_t length);
    // A part digested elsewhere: `partReg` is Crc32Feed(0, its bytes, length).
    void Add(uint64_t offset, uint64_t length, uint32_t partReg);
    // Whether every part so far follows on from offset 0 without a gap.
    bool Whole() const { return waiting.empty() && !inRun; }
    // The register over the message, as Crc32Feed from Crc32Start gives it;
    // only once Whole().
    uint32_t Register() const { return reg; }

private:
    void CloseRun();
    void Join();

    // The register over the message's bytes [0, done).
    uint32_t reg = 0xFFFFFFFFu;
    uint64_t done = 0;
    // Bytes fed after a gap, [runStart, runEnd), their register fed from 0.
    bool inRun = false;
    uint64_t runStart = 0;
    uint64_t runEnd = 0;
    uint32_t runReg = 0;
    // Parts after a gap, by offset: length and register fed from 0.
    std::map<uint64_t, std::pair<uint64_t, uint32_t>> waiting;
};
