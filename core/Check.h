// A check of an invariant that stays in every build: when it fails, the
// program says where and stops, rather than go on with a state it cannot be in.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void CheckFailed(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define SUMCROW_CHECK(condition) ((condition) ? (void)0 : CheckFailed(#condition, __FILE__, __LINE__))
