#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

// For a test that cannot run because a tool or a right is missing here: it
// is skipped on a developer's machine, and fails under CI (CI=true), where
// everything a test needs is installed on purpose.
#define QUILLO_MISSING(what)                                                                       \
    do {                                                                                           \
        if (qgetenv("CI") == "true")                                                               \
            GTEST_FAIL() << "missing under CI: " << (what);                                        \
        GTEST_SKIP() << "missing: " << (what);                                                     \
    } while (false)
