#include "bullet_check/dna_type_tables.h"

namespace morvex {

bool fill_type_tables(const Dna& dna, TypeTables& tables) {
    for (const DnaStruct& record : dna.structs) {
        const auto type = static_cast<std::uint64_t>(record.type);
        if (!insert_key(tables.by_index, loader_int_hash(record.type), type) ||
            !insert_key(tables.by_name, loader_string_hash(dna.types[record.type]), type))
            return false;
    }
    return true;
}

bool has_short_type_chains(const Dna& dna) {
    TypeTables tables;
    return fill_type_tables(dna, tables) && has_short_chains(tables.by_index) && has_short_chains(tables.by_name);
}

}  // namespace morvex
