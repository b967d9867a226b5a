// The index of positions by old pointer or address.
#include "bullet_check/pointer_index.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace morvex {
namespace {

// Key i is (i + 1) * 0x1000: 0 gives 0x1000 and 9999 gives 0x2710000. Adding one first keeps null
// out of the keys, so the lookup of 0 further down must miss.
std::uint64_t key_of(std::uint32_t i) { return (std::uint64_t(i) + 1) * 0x1000; }

TEST(PointerIndex, AKeyKeepsItsFirstPositionThroughGrowth) {
    PointerIndex index;
    EXPECT_EQ(find_position(index, 0x1000), nullptr) << "an empty index";
    const std::uint32_t keys = 10000;
    for (std::uint32_t i = 0; i < keys; ++i) {
        bool added = false;
        EXPECT_EQ(enter_key(index, key_of(i), i, added), i);
        EXPECT_TRUE(added);
    }
    for (std::uint32_t i = 0; i < keys; ++i) {
        // Set to the opposite of what is expected, so a call that left the flag untouched would
        // fail.
        bool added = true;
        // The offered position differs from the stored one: for i = 0 it is 10000, and 0 must come
        // back.
        EXPECT_EQ(enter_key(index, key_of(i), keys + i, added), i) << "a known key keeps its position";
        EXPECT_FALSE(added);
    }
    for (std::uint32_t i = 0; i < keys; ++i) {
        const std::uint32_t* position = find_position(index, key_of(i));
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(*position, i);
    }
    EXPECT_EQ(index.keys, keys);
    EXPECT_EQ(find_position(index, key_of(keys)), nullptr);
    EXPECT_EQ(find_position(index, 0), nullptr) << "null is never a key";
}

// The slot is the caller's to overwrite.
TEST(PointerIndex, EnteredPositionCanBeReplaced) {
    PointerIndex index;
    bool added;
    // The call returns a reference into the index, so the assignment replaces the 1 just entered.
    enter_key(index, 0x42, 1, added) = 7;
    EXPECT_EQ(*find_position(index, 0x42), 7u);
}

// A reserved index takes its keys without moving them.
TEST(PointerIndex, ReservedIndexDoesNotGrow) {
    PointerIndex index;
    reserve_keys(index, 1000);
    // Taken after reserving: a reallocation during the thousand entries would show as another
    // address.
    const auto* slots = index.slots.data();
    bool added;
    for (std::uint32_t i = 0; i < 1000; ++i) enter_key(index, key_of(i), i, added);
    EXPECT_EQ(index.slots.data(), slots);
}

}  // namespace
}  // namespace morvex
