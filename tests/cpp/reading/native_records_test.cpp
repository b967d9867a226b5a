// Records read straight from the chunks of data in this build's own layout,
// wherever the data lies in memory: aligned for their records, the bytes of
// their chunk, and found by their old pointers.
#include "bullet_reading/native_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "scene/axis_footer.h"

namespace morvex {
namespace {

std::vector<unsigned char> fixture_data(const char* name) {
    std::ifstream in(std::string(MORVEX_FIXTURE_DIR) + "/" + name, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (has_axis_footer(data.data(), data.size())) data.resize(data.size() - FOOTER_SIZE);
    return data;
}

bool is_aligned(const void* address) { return reinterpret_cast<std::uintptr_t>(address) % alignof(std::max_align_t) == 0; }

TEST(NativeRecords, AreAlignedCopiesOfTheirChunksOrTheChunksInPlace) {
    const std::vector<unsigned char> file = fixture_data("all_shapes.bullet");
    ASSERT_FALSE(file.empty());
    const std::size_t room = file.size() + 2 * alignof(std::max_align_t);
    const std::unique_ptr<std::max_align_t[]> memory(new std::max_align_t[room / sizeof(std::max_align_t) + 1]);
    for (std::size_t shift = 0; shift < alignof(std::max_align_t); ++shift) {
        SCOPED_TRACE(shift);
        unsigned char* data = reinterpret_cast<unsigned char*>(memory.get()) + shift;
        std::memcpy(data, file.data(), file.size());
        LoaderPlan plan;
        ASSERT_TRUE(check_bullet_data(data, file.size(), plan, OwnLayoutReader::chunks));
        ASSERT_TRUE(plan.reads_chunks);
        FileRecords records;
        read_native_records(data, plan, records);
        ASSERT_EQ(records.blocks.blocks.size(), plan.chunks.size());
        std::size_t copies = 0;
        for (const LoaderBlock& block : records.blocks.blocks) {
            const unsigned char* chunk = data + block.body;
            if (block.type.empty() || is_aligned(chunk)) {
                EXPECT_EQ(block.data, chunk) << block.type;
            } else {
                EXPECT_TRUE(is_aligned(block.data)) << block.type;
                EXPECT_EQ(std::memcmp(block.data, chunk, block.size), 0) << block.type;
                ++copies;
            }
            if (!block.superseded) {
                EXPECT_EQ(find_block(records.blocks, reinterpret_cast<const void*>(block.old_pointer)), &block);
            }
        }
        EXPECT_EQ(records.aligned_copies == nullptr, copies == 0);
        EXPECT_EQ(records.rigid_bodies.size(), 13u) << "the bodies of all_shapes.expected.json";
    }
}

}  // namespace
}  // namespace morvex
