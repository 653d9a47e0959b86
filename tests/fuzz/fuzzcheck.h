#pragma once
// A failed check in a fuzz target aborts, so libFuzzer keeps the input as a crash.

#include <QString>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                                        \
    do {                                                                                                   \
        if (!(condition)) {                                                                                \
            std::fprintf(stderr, "check failed: %s\n  %s\n", #condition, qPrintable(QString(what)));   \
            std::abort();                                                                                  \
        }                                                                                                  \
    } while (false)
