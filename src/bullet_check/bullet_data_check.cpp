#include "bullet_check/bullet_data_check.h"

#include <LinearMath/btSerializer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "bullet_check/bullet_chunks.h"
#include "bullet_check/bullet_dna.h"
#include "bullet_check/check_refusal.h"
#include "bullet_check/dna_type_tables.h"
#include "bullet_check/loader_dna_search.h"
#include "bullet_check/old_pointer_tables.h"
#include "bullet_check/pointer_index.h"
#include "bullet_check/pointer_list_check.h"
#include "bullet_check/record_conversion.h"

namespace morvex {
namespace {

// Bullet writes a shape that is both a compound's child and a body's own
// twice under one old pointer; the loader maps the pointer to the later
// block. Such a copy is the same chunk byte for byte.
bool same_chunk(const ByteRange& data, const Chunk& a, const Chunk& b) {
    return a.old_pointer == b.old_pointer && std::memcmp(a.code, b.code, 4) == 0 && a.length == b.length &&
           a.dna_index == b.dna_index && a.count == b.count &&
           std::memcmp(data.data + a.body, data.data + b.body, a.length) == 0;
}

// The chunks read so far of each old pointer.
struct ChunksOfPointers {
    std::vector<std::uint32_t> read_of_planned;  // the position among the chunks read of each planned one
    PointerIndex first_dropped;                  // of chunks the loader makes no block for
};

// Where the blocks of old pointers are entered as the chunks are planned: in
// the loader's tables, their chains followed as the loader fills them, or,
// for reading the chunks, in the index the blocks are found by.
struct BlockTables {
    bool for_loader;
    OldPointerTables loader;
    std::vector<std::uint32_t> latest_of_loader_entry;  // the planned chunk of each keyed entry of the loader's blocks
    PointerIndex& index;                                // old pointer -> its latest planned chunk
};

// Whether a block is entered under the old pointer.
bool holds_block(const BlockTables& tables, std::uint64_t old_pointer) {
    return tables.for_loader ? holds_block(tables.loader, old_pointer)
                             : find_position(tables.index, old_pointer) != nullptr;
}

// A chunk the loader makes no block for: a copy of the first of its pointer,
// under which no block is entered.
bool is_consistent_dropped(const ByteRange& data, const std::vector<Chunk>& read, std::size_t position,
                           const BlockTables& tables, ChunksOfPointers& of_pointers) {
    const Chunk& chunk = read[position];
    bool added;
    const std::uint32_t first =
        enter_key(of_pointers.first_dropped, chunk.old_pointer, static_cast<std::uint32_t>(position), added);
    return added ? !holds_block(tables, chunk.old_pointer) : same_chunk(data, read[first], chunk);
}

// A chunk the loader makes a block for, whose pointer's latest planned chunk
// is `latest` when `known`: a copy of the earlier chunks of its pointer,
// whose block it supersedes, and of no dropped one. `latest` becomes it.
bool is_consistent_block(const ByteRange& data, const std::vector<Chunk>& read, std::size_t position, bool known,
                         std::uint32_t& latest, ChunksOfPointers& of_pointers, std::vector<LoaderChunk>& chunks) {
    const Chunk& chunk = read[position];
    if (find_position(of_pointers.first_dropped, chunk.old_pointer)) return false;
    if (known) {
        if (!same_chunk(data, read[of_pointers.read_of_planned[latest]], chunk)) return false;
        chunks[latest].superseded = true;
    }
    latest = static_cast<std::uint32_t>(chunks.size());
    return true;
}

// Enters the chunk as the loader does, or in the index; `latest` is then
// the latest planned chunk of its pointer, `known` whether there was one.
bool enter_chunk(BlockTables& tables, const Chunk& chunk, const PlannedBlock& block, std::uint32_t*& latest,
                 bool& known) {
    if (!tables.for_loader) {
        if (!block.made) return true;
        bool added;
        latest = &enter_key(tables.index, chunk.old_pointer, 0, added);
        known = !added;
        return true;
    }
    KeyedEntry entry;
    if (!add_chunk(tables.loader, chunk, block, entry)) return false;
    if (!block.made) return true;
    known = entry.known;
    if (!known) tables.latest_of_loader_entry.push_back(0);
    latest = &tables.latest_of_loader_entry[entry.index];
    return true;
}

// The bytes of the first records of a chunk of records the loader copies as
// they are, whose pointers it resolves.
std::size_t resolved_bytes(const RecordConversion& conversion, const Chunk& chunk, const PlannedBlock& block) {
    if (chunk.dna_index < 0 || block.type.empty() || block.converted) return block.size;
    const Dna& file = conversion.file;
    const auto length = static_cast<std::size_t>(file.lengths[file.structs[chunk.dna_index].type]);
    return std::min(block.size, static_cast<std::size_t>(chunk.count) * length);
}

// How many chunks ahead the loader tables' memory is asked for.
constexpr std::size_t BUCKETS_AHEAD = 16;
constexpr std::size_t CHAINS_AHEAD = 8;

// The loader maps old pointers to blocks, the later of two chunks of one
// pointer winning: a null one would make every null pointer of the file lead
// to a block, and the decoder finds a block again by its pointer. Two chunks
// of one pointer must be copies of one chunk: the table of blocks finds the
// earlier chunk of a pointer a block is entered under, the few chunks the
// loader drops are indexed apart. For the loader, its tables' chains must
// stay short too.
bool plan_blocks(const ByteRange& data, const RecordConversion& conversion, const std::vector<Chunk>& read,
                 BlockTables& tables, std::vector<LoaderChunk>& chunks) {
    ChunksOfPointers of_pointers;
    of_pointers.read_of_planned.reserve(read.size());
    chunks.reserve(read.size());
    if (tables.for_loader) {
        reserve_chunks(tables.loader, read.size());
        tables.latest_of_loader_entry.reserve(read.size());
    } else {
        reserve_keys(tables.index, read.size());
    }
    for (std::size_t i = 0; i < read.size(); ++i) {
        const Chunk& chunk = read[i];
        if (chunk.old_pointer == 0) return false;
        if (tables.for_loader && i + BUCKETS_AHEAD < read.size()) prefetch_buckets(tables.loader, read[i + BUCKETS_AHEAD]);
        if (tables.for_loader && i + CHAINS_AHEAD < read.size()) prefetch_chains(tables.loader, read[i + CHAINS_AHEAD]);
        PlannedBlock block;
        std::uint32_t* latest = nullptr;
        bool known = false;
        if (!plan_block(conversion, chunk, block) || !enter_chunk(tables, chunk, block, latest, known)) return false;
        if (!block.made) {
            if (!is_consistent_dropped(data, read, i, tables, of_pointers)) return false;
            continue;
        }
        if (!is_consistent_block(data, read, i, known, *latest, of_pointers, chunks)) return false;
        of_pointers.read_of_planned.push_back(static_cast<std::uint32_t>(i));
        chunks.push_back({block.type, block.size, chunk.old_pointer, {}, chunk.dna_index >= 0,
                          static_cast<std::uint32_t>(chunk.body), resolved_bytes(conversion, chunk, block)});
        std::memcpy(chunks.back().code, chunk.code, 4);
    }
    return !tables.for_loader || has_short_chains(tables.loader);
}

// Given its own DNA for the file's, the loader reads the same structs as from
// a chunk that opens with its own DNA's bytes: it reads a DNA only up to the
// end of its structs, so what the chunk holds after them, such as padding, is
// never read. Little-endian is the machine's order, as the check assumes.
bool is_native_layout(const BulletHeader& header, const ByteRange& range, std::size_t dna_start,
                      std::size_t dna_length) {
    const auto native_length = static_cast<std::size_t>(sBulletDNAlen64);
    return header.pointer_size == 8 && !header.big_endian && header.version == BT_BULLET_VERSION &&
           dna_length >= native_length && std::memcmp(range.data + dna_start, sBulletDNAstr64, native_length) == 0;
}

// Always false, so that a check can end with it.
bool refuse(LoaderPlan& plan, std::string reason) {
    plan.refusal = std::move(reason);
    return false;
}

}  // namespace

bool check_bullet_data(const unsigned char* data, std::size_t length, LoaderPlan& plan,
                       OwnLayoutReader own_layout_reader) {
    BulletHeader header;
    if (!read_bullet_header(data, length, header)) return refuse(plan, header_refusal(data, length));
    const ByteRange range{data, length, header.big_endian};
    std::vector<Chunk> walked;
    DnaPlace dna_place;
    if (!walk_chunks(range, header, walked)) return refuse(plan, chunk_refusal(range, header, walked));
    if (!find_dna(walked, dna_place)) return refuse(plan, dna_place_refusal(walked));
    std::size_t loader_dna;
    if (!find_loader_dna(range, header, loader_dna) || loader_dna != dna_place.start)
        return refuse(plan, "Bullet's loader would take other bytes than the DNA chunk at byte " +
                                with_thousands(dna_place.start) + " for the DNA");
    Dna dna;
    if (!read_dna(range, dna_place.start, dna_place.start + dna_place.length, header.pointer_size, dna))
        return refuse(plan, "the DNA at byte " + with_thousands(dna_place.start) +
                                " does not hold together (its sections, counts, names, types or structs)");
    if (!has_short_type_chains(dna))
        return refuse(plan, "the DNA's type names fill one bucket of the loader's hash table beyond its limit");
    const RecordConversion conversion = compare_dna(dna, header, length);
    walked.resize(dna_place.chunk);
    plan.native_layout = is_native_layout(header, range, dna_place.start, dna_place.length);
    plan.reads_chunks = plan.native_layout && own_layout_reader == OwnLayoutReader::chunks;
    plan.version = header.version;
    plan.double_precision = header.double_precision;
    BlockTables tables{!plan.reads_chunks, {}, {}, plan.blocks_by_old_pointer};
    if (!plan_blocks(range, conversion, walked, tables, plan.chunks))
        return refuse(plan, "a chunk of records does not fit its struct, its old pointer or the loader's tables");
    if (!check_pointer_lists(range, header, conversion, walked) ||
        !check_converted_pointer_lists(range, header, conversion, walked))
        return refuse(plan, "a soft body's list of materials does not hold the pointers the loader reads");
    return true;
}

}  // namespace morvex
