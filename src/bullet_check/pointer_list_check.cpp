#include "bullet_check/pointer_list_check.h"

#include <cstdint>
#include <unordered_map>

namespace morvex {
namespace {

constexpr std::size_t POINTER_SIZE = 8;

bool walks_pointer_list(const RecordConversion& conversion, const Chunk& chunk) {
    return chunk.dna_index >= 0 && conversion.equal[chunk.dna_index] &&
           conversion.file.holds_double_pointer[chunk.dna_index];
}

bool is_list_block(const RecordConversion& conversion, const Chunk& target) {
    PlannedBlock block;
    return target.dna_index >= 0 && plan_block(conversion, target, block) && block.made &&
           block.size % POINTER_SIZE == 0;
}

}  // namespace

bool check_pointer_lists(const ByteRange& data, const BulletHeader& header, const RecordConversion& conversion,
                         const std::vector<Chunk>& chunks) {
    std::unordered_map<std::uint64_t, const Chunk*> by_pointer;
    for (const Chunk& chunk : chunks) {
        if (!walks_pointer_list(conversion, chunk)) continue;
        // The loader swaps some pointers of a big-endian record as numbers
        // before it walks them.
        if (header.big_endian) return false;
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
                if (found != by_pointer.end() && !is_list_block(conversion, *found->second)) return false;
            }
    }
    return true;
}

}  // namespace morvex
