// Bullet data taken apart into its header, chunks and DNA, to be changed and
// written back: the hand-made inputs of the reading checks start from bytes
// that Bullet's own serializer wrote.
#pragma once

#include <LinearMath/btSerializer.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bullet_check/record_conversion.h"

namespace morvex {

using Bytes = std::vector<unsigned char>;

struct TestChunk {
    std::string code;
    std::uint64_t old_pointer;
    int dna_index;
    int count;
    Bytes body;
};

// A struct as the DNA stores it: type, member count, then type and name of
// each member. Raw numbers, so that a case can put any value there.
using TestStruct = std::vector<int>;

struct TestDna {
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::vector<int> lengths;
    std::vector<TestStruct> structs;
    int name_count = -1;  // written in place of the count of names when not -1

    int type(const std::string& name) const {
        for (std::size_t i = 0; i < types.size(); ++i)
            if (types[i] == name) return static_cast<int>(i);
        return -1;
    }
    int struct_of(const std::string& name) const {
        for (std::size_t i = 0; i < structs.size(); ++i)
            if (structs[i][0] == type(name)) return static_cast<int>(i);
        return -1;
    }
    int add_name(const std::string& name) {
        names.push_back(name);
        return static_cast<int>(names.size() - 1);
    }
    int add_type(const std::string& name, int length) {
        types.push_back(name);
        lengths.push_back(length);
        return static_cast<int>(types.size() - 1);
    }
};

inline TestDna test_dna_of(const Dna& dna) {
    TestDna test;
    for (const DnaName& name : dna.names) test.names.emplace_back(name.text);
    for (std::string_view type : dna.types) test.types.emplace_back(type);
    test.lengths = dna.lengths;
    for (const DnaStruct& record : dna.structs) {
        TestStruct written{record.type, static_cast<int>(record.field_count)};
        for (std::size_t f = 0; f < record.field_count; ++f) {
            written.push_back(dna.fields[record.first_field + f].type);
            written.push_back(dna.fields[record.first_field + f].name);
        }
        test.structs.push_back(written);
    }
    return test;
}

// The DNA compiled into Bullet: what its serializer writes into every file.
inline TestDna bullet_test_dna() { return test_dna_of(memory_dna()); }

// The DNA Bullet writes on machines of 32-bit pointers.
inline TestDna bullet_test_dna_32() {
    Dna dna;
    const ByteRange range{reinterpret_cast<const unsigned char*>(sBulletDNAstr),
                          static_cast<std::size_t>(sBulletDNAlen), false};
    EXPECT_TRUE(read_dna(range, 0, range.size, 4, dna));
    return test_dna_of(dna);
}

class ByteWriter {
public:
    explicit ByteWriter(bool big_endian) : big_endian_(big_endian) {}
    void number(std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) {
            const int shift = 8 * (big_endian_ ? size - 1 - i : i);
            bytes.push_back(static_cast<unsigned char>(value >> shift));
        }
    }
    void text(const std::string& value, bool terminated) {
        bytes.insert(bytes.end(), value.begin(), value.end());
        if (terminated) bytes.push_back(0);
    }
    // Aligned as Bullet aligns: relative to the start of the data.
    void align(std::size_t base) {
        while ((base + bytes.size()) % 4) bytes.push_back(0);
    }
    Bytes bytes;

private:
    bool big_endian_;
};

inline Bytes write_test_dna(const TestDna& dna, bool big_endian, std::size_t base) {
    ByteWriter out(big_endian);
    out.text("SDNANAME", false);
    out.number(dna.name_count == -1 ? dna.names.size() : static_cast<std::uint32_t>(dna.name_count), 4);
    for (const std::string& name : dna.names) out.text(name, true);
    out.align(base);
    out.text("TYPE", false);
    out.number(dna.types.size(), 4);
    for (const std::string& type : dna.types) out.text(type, true);
    out.align(base);
    out.text("TLEN", false);
    for (int length : dna.lengths) out.number(static_cast<std::uint16_t>(length), 2);
    out.align(base);
    out.text("STRC", false);
    out.number(dna.structs.size(), 4);
    for (const TestStruct& record : dna.structs)
        for (int value : record) out.number(static_cast<std::uint16_t>(value), 2);
    return out.bytes;
}

struct TestFile {
    std::string header = "BULLETf-v324";
    std::vector<TestChunk> chunks;  // those the loader reads, in front of the DNA
    TestDna dna = bullet_test_dna();
    std::vector<TestChunk> after_dna;
    std::uint64_t dna_old_pointer = 0x7777;
    std::size_t dna_cut = 0;  // when not 0, the DNA chunk holds only this many bytes of the DNA
    bool bare_dna = false;    // the DNA without a chunk header, last, as Bullet 2.76 wrote it

    int pointer_size() const { return header[7] == '-' ? 8 : 4; }
    bool big_endian() const { return header[8] == 'V'; }

    void write_chunk(ByteWriter& out, const TestChunk& chunk) const {
        out.text(chunk.code.substr(0, 4), false);
        out.number(static_cast<std::uint32_t>(chunk.body.size()), 4);
        // Old pointers travel in the machine's order, as the loader reads them.
        for (int i = 0; i < pointer_size(); ++i)
            out.bytes.push_back(static_cast<unsigned char>(chunk.old_pointer >> 8 * i));
        out.number(static_cast<std::uint32_t>(chunk.dna_index), 4);
        out.number(static_cast<std::uint32_t>(chunk.count), 4);
        out.bytes.insert(out.bytes.end(), chunk.body.begin(), chunk.body.end());
    }

    Bytes write() const {
        ByteWriter out(big_endian());
        out.text(header, false);
        for (const TestChunk& chunk : chunks) write_chunk(out, chunk);
        const std::size_t dna_start = out.bytes.size() + (bare_dna ? 0 : 16 + pointer_size());
        Bytes dna_bytes = write_test_dna(dna, big_endian(), dna_start);
        if (dna_cut) dna_bytes.resize(dna_cut);
        if (bare_dna) {
            out.bytes.insert(out.bytes.end(), dna_bytes.begin(), dna_bytes.end());
            return out.bytes;
        }
        write_chunk(out, {"DNA1", dna_old_pointer, 0, 1, dna_bytes});
        for (const TestChunk& chunk : after_dna) write_chunk(out, chunk);
        return out.bytes;
    }
};

// The chunks in front of the DNA of little-endian 64-bit data.
inline std::vector<TestChunk> read_test_chunks(const Bytes& data) {
    std::vector<TestChunk> chunks;
    std::size_t offset = 12;
    while (offset + 24 <= data.size()) {
        TestChunk chunk;
        chunk.code.assign(reinterpret_cast<const char*>(&data[offset]), 4);
        if (chunk.code == "DNA1") break;
        std::int32_t length;
        std::memcpy(&length, &data[offset + 4], 4);
        std::memcpy(&chunk.old_pointer, &data[offset + 8], 8);
        std::memcpy(&chunk.dna_index, &data[offset + 16], 4);
        std::memcpy(&chunk.count, &data[offset + 20], 4);
        chunk.body.assign(data.begin() + offset + 24, data.begin() + offset + 24 + length);
        chunks.push_back(chunk);
        offset += 24 + length;
    }
    return chunks;
}

// A world of two bodies, "holder" of a compound whose child is the box
// "crate" has as its own: the world writes that box twice, under one old
// pointer.
inline Bytes world_with_shape_serialized_twice() {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    btCompoundShape compound;
    compound.addChildShape(btTransform::getIdentity(), &box);
    btRigidBody holder(0.0f, nullptr, &compound);
    btRigidBody crate(0.0f, nullptr, &box);
    world.addRigidBody(&holder);
    world.addRigidBody(&crate);
    btDefaultSerializer serializer;
    serializer.registerNameForPointer(&holder, "holder");
    serializer.registerNameForPointer(&crate, "crate");
    world.serialize(&serializer);
    world.removeRigidBody(&crate);
    world.removeRigidBody(&holder);
    const Bytes data(serializer.getBufferPointer(), serializer.getBufferPointer() + serializer.getCurrentBufferSize());
    return data;
}

}  // namespace morvex
