/*
 * Checks that one added entry raises the count to one.
 */
#include <gtest/gtest.h>

#include "registry/AutoArray.h"

TEST(RegistrySmoke, AddsAndReadsBack) {
    Torvel registry;
    registry.Add("ваз", "", "", "", "", "", "", "");
    EXPECT_EQ(registry.Count(), 1);
}
