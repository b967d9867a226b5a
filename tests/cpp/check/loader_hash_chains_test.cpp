// The simulation of the loader's hash tables against Bullet's own btHashMap.
#include "bullet_check/loader_hash_chains.h"

#include <LinearMath/btHashMap.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "loader_hashes.h"

namespace morvex {
namespace {

// btHashMap's chains, read through its protected tables.
template <class Key>
class OpenHashMap : public btHashMap<Key, int> {
public:
    std::size_t longest_chain() const {
        std::size_t longest = 0;
        for (int bucket = 0; bucket < this->m_hashTable.size(); ++bucket) {
            std::size_t chain = 0;
            for (int entry = this->m_hashTable[bucket]; entry != BT_HASH_NULL; entry = this->m_next[entry]) ++chain;
            if (chain > longest) longest = chain;
        }
        return longest;
    }
    int capacity() const { return this->m_hashTable.size(); }
};

TEST(LoaderHashChains, HashesAreBulletsOwn) {
    for (const std::uint64_t pointer : {0x1ull, 0x7f12345678ull, 0x0000000100000002ull, 0xffffffff00000001ull}) {
        SCOPED_TRACE(pointer);
        EXPECT_EQ(loader_pointer_hash(pointer), btHashPtr(reinterpret_cast<const void*>(pointer)).getHash());
    }
    for (const int value : {0, 7, 88, 32767, -1}) EXPECT_EQ(loader_int_hash(value), btHashInt(value).getHash());
    for (const char* text : {"", "btRigidBodyFloatData", "\xc3\xa9t\xff"})
        EXPECT_EQ(loader_string_hash(text), btHashString(text).getHash()) << text;
}

TEST(LoaderHashChains, PreimagesHaveTheirHash) {
    for (const std::uint32_t hash : {0u, 1u, 0x10000u, 0xdeadbeefu, 0xffffffffu})
        EXPECT_EQ(loader_pointer_hash(pointer_of_hash(hash)), hash);
}

// Spread keys as Bullet writes them, keys eight to a hash, duplicates, and
// keys of one bucket, which the simulation refuses once their chain is longer
// than the loader's may get: the chains are those of Bullet's table.
TEST(LoaderHashChains, ChainsAreThoseOfBulletsTable) {
    struct KeySet {
        const char* what;
        std::function<std::uint64_t(std::uint32_t)> key;
        bool refused;
    };
    const std::vector<KeySet> sets = {
        {"spread", [](std::uint32_t i) { return (i + 1) * 0x100000001ull; }, false},
        {"eight to a hash", [](std::uint32_t i) { return pointer_of_hash(i / 8, i % 8); }, false},
        {"duplicates", [](std::uint32_t i) { return std::uint64_t(i % 100 + 1); }, false},
        {"one bucket", [](std::uint32_t i) { return pointer_of_hash(i << 12); }, true},
    };
    for (const KeySet& set : sets) {
        SCOPED_TRACE(set.what);
        OpenHashMap<btHashPtr> bullet;
        LoaderHashTable table;
        bool refused = false;
        for (std::uint32_t i = 0; i < 3000 && !refused; ++i) {
            const std::uint64_t key = set.key(i);
            refused = !insert_key(table, loader_pointer_hash(key), key);
            if (!refused) bullet.insert(reinterpret_cast<const void*>(key), 0);
        }
        EXPECT_EQ(refused, set.refused);
        EXPECT_EQ(table.capacity, static_cast<std::size_t>(bullet.capacity()));
        EXPECT_EQ(table.entries, static_cast<std::size_t>(bullet.size()));
        EXPECT_EQ(longest_chain(table), bullet.longest_chain());
        EXPECT_EQ(has_short_chains(table), !set.refused);
    }
}

// Entries only counted grow the table as keyed ones do.
TEST(LoaderHashChains, CountedEntriesGrowTheTable) {
    OpenHashMap<btHashPtr> bullet;
    LoaderHashTable table;
    for (std::uint64_t i = 1; i <= 700; ++i) bullet.insert(reinterpret_cast<const void*>(i), 0);
    count_entries(table, 699);
    insert_key(table, loader_pointer_hash(700), 700);
    EXPECT_EQ(table.capacity, static_cast<std::size_t>(bullet.capacity()));
    EXPECT_EQ(table.capacity, 1024u);
}

}  // namespace
}  // namespace morvex
