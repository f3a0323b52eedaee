/*
 * Checks that MemoryPropertyStore finds keys in either case and stores no value equal to its
 * default.
 */
#include "platform/property_store.h"

#include <gtest/gtest.h>

namespace {

TEST(MemoryPropertyStore, KeysIgnoreCaseAndDefaultsAreLeftOut) {
    platform::MemoryPropertyStore store;
    store.WriteProperty("BCOL", 15);
    EXPECT_EQ(store.ReadProperty("bcol", 0).toInt(), 15);
    EXPECT_EQ(store.ReadProperty("Missing", 7).toInt(), 7);

    store.WriteProperty("Value", 0, 0);
    EXPECT_FALSE(store.Contains("value"));
    store.WriteProperty("Value", 5, 0);
    EXPECT_TRUE(store.Contains("VALUE"));
    // Writing the default has to remove the stored 5, or the old value would come back on the next
    // read.
    store.WriteProperty("Value", 0, 0);
    EXPECT_FALSE(store.Contains("value"));
    EXPECT_EQ(store.Keys(), QStringList{"bcol"});
}

}  // namespace
