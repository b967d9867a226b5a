// The blocks found in the loader's allocations and in the data, against the
// loader's own table of old pointers, on every file of the fixtures, of each
// Bullet version and of the kept inputs.
#include "bullet_reading/loader_blocks.h"

#include <BulletFileLoader/btBulletFile.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "../check/bullet_bytes.h"
#include "bullet_check/record_length_repair.h"
#include "scene/axis_footer.h"

namespace morvex {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> bullet_files() {
    std::vector<fs::path> files;
    for (const fs::path& folder : {fs::path(MORVEX_FIXTURE_DIR), fs::path(MORVEX_SOURCE_DIR) / "tests/corpus",
                                   fs::path(MORVEX_SOURCE_DIR) / "tests/fixtures/bullet-versions/corpus"})
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().extension() == ".bullet") files.push_back(entry.path());
    return files;
}

// The data as reading hands it to the loader.
std::vector<char> loader_buffer(std::vector<unsigned char> data) {
    if (has_axis_footer(data.data(), data.size())) data.resize(data.size() - FOOTER_SIZE);
    std::vector<unsigned char> repaired;
    if (repair_record_lengths(data.data(), data.size(), repaired)) data = repaired;
    std::vector<char> buffer(data.size() + 1, '\0');
    std::memcpy(buffer.data(), data.data(), data.size());
    return buffer;
}

std::vector<unsigned char> file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// False when the data fails the check or the loader.
bool expect_blocks_of_pointer_table(std::vector<char> buffer) {
    const std::size_t length = buffer.size() - 1;
    LoaderPlan plan;
    if (!check_bullet_data(reinterpret_cast<const unsigned char*>(buffer.data()), length, plan)) return false;
    bParse::btBulletFile file(buffer.data(), static_cast<int>(length));
    if (plan.native_layout) file.setFileDNAisMemoryDNA();
    file.parse(0);
    if (!file.ok()) return false;
    const std::vector<LoaderChunk> chunks = plan.chunks;
    LoaderBlocks blocks;
    EXPECT_TRUE(collect_loader_blocks(file, buffer.data(), plan.chunks, blocks));
    std::set<const void*> addresses;
    for (const LoaderChunk& chunk : chunks) {
        const void* address = file.findLibPointer(reinterpret_cast<void*>(chunk.old_pointer));
        EXPECT_NE(address, nullptr);
        addresses.insert(address);
        const LoaderBlock* block = find_block(blocks, address);
        if (!block) {
            ADD_FAILURE() << "no block for old pointer " << chunk.old_pointer;
            continue;
        }
        EXPECT_EQ(block->type, chunk.type);
        EXPECT_EQ(block->size, chunk.size);
        EXPECT_EQ(block->old_pointer, chunk.old_pointer);
    }
    EXPECT_EQ(blocks.addresses.keys, addresses.size()) << "blocks no pointer leads to";
    return true;
}

TEST(LoaderBlocks, AreWhereTheLoadersPointerTableLeadsInEveryFile) {
    int loaded = 0;
    for (const fs::path& path : bullet_files()) {
        SCOPED_TRACE(path.string());
        if (expect_blocks_of_pointer_table(loader_buffer(file_bytes(path)))) ++loaded;
    }
    EXPECT_GT(loaded, 200);
}

// The box a world writes twice, and names written three times, which stay
// in the data: each old pointer leads to its last chunk.
TEST(LoaderBlocks, ChunksOfOneOldPointerLeadToTheLastOne) {
    const Bytes data = world_with_shape_serialized_twice();
    EXPECT_TRUE(expect_blocks_of_pointer_table(loader_buffer(data)));

    TestFile names;
    names.chunks = read_test_chunks(data);
    for (const TestChunk& chunk : std::vector<TestChunk>(names.chunks))
        if (chunk.dna_index < 0) names.chunks.insert(names.chunks.end(), 2, chunk);
    EXPECT_TRUE(expect_blocks_of_pointer_table(loader_buffer(names.write())));
}

}  // namespace
}  // namespace morvex
