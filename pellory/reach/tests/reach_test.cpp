// SPDX-License-Identifier: GPL-3.0-or-later
#include "reach.h"
#include <gtest/gtest.h>
TEST(Reach, Builds) {}
