// The tables the loader's DNA builds over its structs: by type index
// (mStructReverse) and by type name (mTypeLookup). It searches them for the
// struct of a member's type, once per member of every record it converts,
// swaps or resolves.
#pragma once

#include "bullet_check/bullet_dna.h"
#include "bullet_check/loader_hash_chains.h"

namespace morvex {

struct TypeTables {
    LoaderHashTable by_index;
    LoaderHashTable by_name;
};

// Filled in the DNA's order of structs, as the loader fills them; false when
// a chain gets too long on the way. Type names are unique in a DNA that was
// read, so a name is keyed by its type's index.
bool fill_type_tables(const Dna& dna, TypeTables& tables);

bool has_short_type_chains(const Dna& dna);

}  // namespace morvex
