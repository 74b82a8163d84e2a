// The lanes' steps on arrays of words: built for the baseline instruction
// set, so that every lane count runs the same schedule (masks, stand-in
// lanes, stores) on any processor. The compiler is free to vectorise the
// loops; nothing here depends on it.
#include "Md5LanesPaths.h"

#include "Md5LanesSteps.h"

#include <cstring>

namespace {

template <int N>
struct Words {
    // The array sits in a struct so that a Reg can be returned and assigned by value, which a bare
    // array cannot; the steps rely on both.
    struct Reg {
        uint32_t w[N];
    };
    static constexpr int Lanes = N;

    // Builds a vector by calling op once per lane index. The result is a separate Reg, so an
    // operand may also be the destination, as in a = Add(a, b).
    template <class Op>
    static Reg Each(Op op)
    {
        Reg r;
        for (int i = 0; i < N; ++i)
            r.w[i] = op(i);
        return r;
    }
    static Reg Add(Reg a, Reg b) { return Each([&](int i) { return a.w[i] + b.w[i]; }); }
    static Reg Word(uint32_t t) { return Each([&](int) { return t; }); }
    template <int S>
    static Reg Rotl(Reg a)
    {
        // S must stay within 1 to 31, since shifting a 32-bit word by 32 is undefined; the steps
        // use 4 to 23. With S = 7, 0x80000001 gives 0x80 | 0x40 = 0xC0.
        return Each([&](int i) { return (a.w[i] << S) | (a.w[i] >> (32 - S)); });
    }
    static Reg F(Reg b, Reg c, Reg d) { return Each([&](int i) { return d.w[i] ^ (b.w[i] & (c.w[i] ^ d.w[i])); }); }
    static Reg AndNot(Reg d, Reg c) { return Each([&](int i) { return c.w[i] & ~d.w[i]; }); }
    static Reg And(Reg b, Reg d) { return Each([&](int i) { return b.w[i] & d.w[i]; }); }
    static Reg H(Reg b, Reg c, Reg d) { return Each([&](int i) { return b.w[i] ^ c.w[i] ^ d.w[i]; }); }
    static Reg I(Reg b, Reg c, Reg d) { return Each([&](int i) { return c.w[i] ^ (b.w[i] | ~d.w[i]); }); }
    static Reg Load(const uint32_t *words) { return Each([&](int i) { return words[i]; }); }
    static void StoreLanes(uint32_t *words, Reg r, unsigned lanes)
    {
        for (int i = 0; i < N; ++i) {
            if (lanes & (1u << i))
                words[i] = r.w[i];
        }
    }
    static void LoadWords(const unsigned char *const p[N], size_t at, Reg x[16])
    {
        for (int k = 0; k < 16; ++k) {
            for (int i = 0; i < N; ++i) {
                const unsigned char *b = p[i] + at + 4 * k;
                // Assembling the word from bytes works at any alignment and byte order: 01 02 03
                // 04 gives 0x04030201. The casts keep a top byte of 0x80 or more from being
                // shifted into the sign of an int.
                x[k].w[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
            }
        }
    }
};

} // namespace

void Md5LanesBlocksGeneric8(Md5LaneStatesOf<8> &state, const unsigned char *const data[8], unsigned lanes,
                            size_t blocks)
{
    md5lanes::Blocks<Words<8>>(state, data, lanes, blocks);
}

void Md5LanesBlocksGeneric16(Md5LaneStatesOf<16> &state, const unsigned char *const data[16], unsigned lanes,
                             size_t blocks)
{
    md5lanes::Blocks<Words<16>>(state, data, lanes, blocks);
}
