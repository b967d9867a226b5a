#include "bullet_check/dna_writing.h"

#include <cstdint>

namespace morvex {
namespace {

struct DnaBytes {
    std::vector<unsigned char>& bytes;
    std::size_t start;
    bool big_endian;

    void number(std::uint32_t value, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t shift = 8 * (big_endian ? size - 1 - i : i);
            bytes.push_back(static_cast<unsigned char>(value >> shift));
        }
    }
    void text(const std::string& value) { bytes.insert(bytes.end(), value.begin(), value.end()); }
    void texts(const std::vector<std::string>& values) {
        number(static_cast<std::uint32_t>(values.size()), 4);
        for (const std::string& value : values) {
            text(value);
            bytes.push_back(0);
        }
        while ((start + bytes.size()) % 4) bytes.push_back(0);
    }
};

}  // namespace

EditableDna editable_dna(const Dna& dna) {
    EditableDna editable;
    for (const DnaName& name : dna.names) editable.names.emplace_back(name.text);
    for (std::string_view type : dna.types) editable.types.emplace_back(type);
    editable.lengths = dna.lengths;
    for (const DnaStruct& record : dna.structs) {
        editable.struct_types.push_back(record.type);
        editable.structs.emplace_back(dna.fields.begin() + static_cast<std::ptrdiff_t>(record.first_field),
                                      dna.fields.begin() + static_cast<std::ptrdiff_t>(record.first_field +
                                                                                        record.field_count));
    }
    return editable;
}

std::vector<unsigned char> write_dna(const EditableDna& dna, std::size_t start, bool big_endian) {
    std::vector<unsigned char> bytes;
    DnaBytes out{bytes, start, big_endian};
    out.text("SDNANAME");
    out.texts(dna.names);
    out.text("TYPE");
    out.texts(dna.types);
    out.text("TLEN");
    for (int length : dna.lengths) out.number(static_cast<std::uint32_t>(length), 2);
    if (dna.lengths.size() % 2) out.number(0, 2);
    out.text("STRC");
    out.number(static_cast<std::uint32_t>(dna.structs.size()), 4);
    for (std::size_t s = 0; s < dna.structs.size(); ++s) {
        out.number(static_cast<std::uint32_t>(dna.struct_types[s]), 2);
        out.number(static_cast<std::uint32_t>(dna.structs[s].size()), 2);
        for (const DnaField& field : dna.structs[s]) {
            out.number(static_cast<std::uint32_t>(field.type), 2);
            out.number(static_cast<std::uint32_t>(field.name), 2);
        }
    }
    return bytes;
}

}  // namespace morvex
