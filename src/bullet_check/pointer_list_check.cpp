/*
 * Checks the pointers in records' "**" members against the blocks the loader would make for their
 * targets. check_pointer_lists takes the records copied as they are, check_converted_pointer_lists
 * the converted ones; conversion.equal decides which of the two a chunk falls to. Each builds its
 * map from old pointers to targets when the first such chunk turns up, then reads the members
 * record by record from the file's bytes. Both refuse big-endian data, but only when it has such a
 * chunk.
 */
#include "bullet_check/pointer_list_check.h"

#include <cstdint>
#include <unordered_map>

namespace morvex {
namespace {

constexpr std::size_t POINTER_SIZE = 8;

bool walks_pointer_list(const RecordConversion& conversion, const Chunk& chunk) {
    // Only a negative index is ruled out here, so a chunk's index must already lie within the
    // file's structs.
    return chunk.dna_index >= 0 && conversion.equal[chunk.dna_index] &&
           conversion.file.holds_double_pointer[chunk.dna_index];
}

bool is_list_block(const RecordConversion& conversion, const Chunk& target) {
    PlannedBlock block;
    // A block of 24 bytes ends on a whole pointer; in one of 20, the third pointer read would
    // straddle the end.
    return target.dna_index >= 0 && plan_block(conversion, target, block) && block.made &&
           block.size % POINTER_SIZE == 0;
}

// The two sizes can differ when records are converted to a struct of another length, so a read by
// the chunk's length can pass the block's end.
struct ListTarget {
    std::size_t length;      // of the chunk, which the loader divides into pointers
    std::size_t block_size;  // of the block it made
};

// Chunks of records, which the loader finds "**" targets among, by old pointer.
std::unordered_map<std::uint64_t, ListTarget> list_targets(const RecordConversion& conversion,
                                                           const std::vector<Chunk>& chunks) {
    // emplace keeps the first chunk of a repeated old pointer, as insert_key keeps the first
    // entry.
    std::unordered_map<std::uint64_t, ListTarget> targets;
    for (const Chunk& chunk : chunks) {
        PlannedBlock block;
        if (chunk.dna_index >= 0 && plan_block(conversion, chunk, block) && block.made)
            targets.emplace(chunk.old_pointer, ListTarget{chunk.length, block.size});
    }
    return targets;
}

// A file pointer as the loader widens it: a 4-byte one followed by its own
// copy (as Bullet writes its ids) is taken unsigned, any other sign-extended.
bool read_file_pointer(const ByteRange& data, std::size_t offset, int pointer_size, std::uint64_t& value) {
    if (pointer_size == 8) return read_machine_pointer(data, offset, 8, value);
    std::uint64_t low, high;
    // The four bytes after the pointer are needed too, so failing to read them fails the check.
    if (!read_machine_pointer(data, offset, 4, low) || !read_machine_pointer(data, offset + 4, 4, high)) return false;
    // 0xFFFFFFF0 followed by the same four bytes stays 0xFFFFFFF0; followed by others it becomes
    // 0xFFFFFFFFFFFFFFF0.
    value = low == high ? low : static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(low)));
    return true;
}

}  // namespace

bool check_converted_pointer_lists(const ByteRange& data, const BulletHeader& header,
                                   const RecordConversion& conversion, const std::vector<Chunk>& chunks) {
    std::unordered_map<std::uint64_t, ListTarget> targets;
    std::size_t listed = 0;
    for (const Chunk& chunk : chunks) {
        const int memory_struct = converted_struct(conversion, chunk);
        // The memory struct decides whether the chunk matters, since its members are the ones
        // filled; the offsets below come from the file's struct, which is how the bytes are laid
        // out.
        if (memory_struct < 0 || !memory_dna().holds_double_pointer[memory_struct]) continue;
        if (header.big_endian) return false;
        if (targets.empty()) targets = list_targets(conversion, chunks);
        std::vector<std::size_t> offsets;
        double_pointer_offsets(conversion.file, chunk.dna_index, 0, offsets);
        const auto length =
            static_cast<std::size_t>(conversion.file.lengths[conversion.file.structs[chunk.dna_index].type]);
        for (int record = 0; record < chunk.count; ++record)
            for (std::size_t offset : offsets) {
                std::uint64_t pointer;
                if (!read_file_pointer(data, chunk.body + record * length + offset, header.pointer_size, pointer))
                    return false;
                const auto found = targets.find(pointer);
                if (found == targets.end()) continue;
                const ListTarget& target = found->second;
                // With 8-byte pointers a length of 20 is rounded down to 16 bytes read, which the
                // block must hold.
                const std::size_t read = target.length / header.pointer_size * header.pointer_size;
                // The whole length counts each time a pointer names the target: three pointers to
                // 400 bytes make 1200 and fail in data of 1000.
                listed += target.length;
                if (read > target.block_size || listed > data.size) return false;
            }
    }
    return true;
}

bool check_pointer_lists(const ByteRange& data, const BulletHeader& header, const RecordConversion& conversion,
                         const std::vector<Chunk>& chunks) {
    std::unordered_map<std::uint64_t, const Chunk*> by_pointer;
    for (const Chunk& chunk : chunks) {
        if (!walks_pointer_list(conversion, chunk)) continue;
        // The loader swaps some pointers of a big-endian record as numbers
        // before it walks them.
        if (header.big_endian) return false;
        // Unlike list_targets, this map takes in chunks that are not records, so a pointer to one
        // is found and then refused by is_list_block.
        if (by_pointer.empty())
            for (const Chunk& other : chunks) by_pointer.emplace(other.old_pointer, &other);
        std::vector<std::size_t> offsets;
        double_pointer_offsets(conversion.file, chunk.dna_index, 0, offsets);
        const auto length =
            static_cast<std::size_t>(conversion.file.lengths[conversion.file.structs[chunk.dna_index].type]);
        const std::size_t body = chunk.offset + chunk_header_size(header);
        for (int record = 0; record < chunk.count; ++record)
            for (std::size_t offset : offsets) {
                std::uint64_t target;
                if (!read_machine_pointer(data, body + record * length + offset, POINTER_SIZE, target)) return false;
                const auto found = by_pointer.find(target);
                // A pointer that names no chunk passes, as there is no target to walk.
                if (found != by_pointer.end() && !is_list_block(conversion, *found->second)) return false;
            }
    }
    return true;
}

}  // namespace morvex
