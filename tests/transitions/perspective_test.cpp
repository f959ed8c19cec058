#include <gtest/gtest.h>

#include "tests/transitions/transition_harness.h"
#include "transitions/transition_routines.h"

TEST(PerspectiveTransitions, Placeholder) { SUCCEED(); }
