// The check in front of Bullet's loader, over data Bullet's serializer wrote
// and changed where the loader would read past the data, index out of range,
// print, loop or recurse without end.
#include "bullet_check/bullet_data_check.h"
#include "bullet_check/record_length_repair.h"

#include <BulletSoftBody/btSoftBodyData.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "bullet_bytes.h"
#include "bullet_check/loader_hash_chains.h"
#include "loader_hashes.h"
#include "bullet_reading/bullet_reader.h"

namespace morvex {
namespace {

// The message is the same for every refusal below, so a reading that fails for another reason does
// not pass as a refusal.
const char* const UNPARSABLE = "Can't parse input as bullet data";
// Bullet's serializer writes its own DNA into every file.
const std::size_t DNA_SIZE = static_cast<std::size_t>(sBulletDNAlen64);

// A box of extents 1, 2, 3 on a body named "crate".
Bytes serialized_crate() {
    // btBoxShape takes half lengths: 0.5, 1.0 and 1.5 become the edges 1, 2 and 3 that
    // expect_crate looks for.
    btBoxShape box(btVector3(0.5f, 1.0f, 1.5f));
    btRigidBody body(2.0f, nullptr, &box, btVector3(1, 1, 1));
    btDefaultSerializer serializer;
    // Registered before the body is serialized, because the serializer looks the name up while it
    // writes the body. The name becomes the ARAY chunk that several cases overwrite.
    serializer.registerNameForPointer(&body, "crate");
    serializer.startSerialization();
    box.serializeSingleShape(&serializer);
    body.serializeSingleObject(&serializer);
    serializer.finishSerialization();
    const unsigned char* start = serializer.getBufferPointer();
    // The bytes are copied while the serializer, which owns the buffer, is still alive.
    return Bytes(start, start + serializer.getCurrentBufferSize());
}

// Takes the chunks from real serializer output, while the header and the DNA are the defaults of
// TestFile. A case changes these parts and write() lays them out again, with lengths that fit the
// changed bodies.
TestFile crate_file() {
    TestFile file;
    file.chunks = read_test_chunks(serialized_crate());
    return file;
}

// Gives the first chunk of this code. The reference points into file.chunks, so adding a chunk can
// invalidate it; cases that add a changed chunk work on a copy. A missing code is recorded as a
// failure and the first chunk is returned, so the list must not be empty.
TestChunk& chunk_coded(TestFile& file, const std::string& code) {
    for (TestChunk& chunk : file.chunks)
        if (chunk.code == code) return chunk;
    ADD_FAILURE() << "no chunk " << code;
    return file.chunks.front();
}

// Gives the verdict alone; the plan that the check fills is dropped.
bool passes_check(const Bytes& data) {
    LoaderPlan plan;
    return check_bullet_data(data.data(), data.size(), plan);
}

// The crate, read back through Bullet's loader.
void expect_crate(const Bytes& data) {
    Scene scene;
    std::string error;
    // A failed ASSERT leaves this helper but not the test that called it, so the test goes on with
    // its next step.
    ASSERT_TRUE(read_bullet(data.data(), data.size(), scene, error)) << error;
    // Comes before at(), which would throw for a missing body instead of reporting a plain
    // failure.
    ASSERT_EQ(scene.bodies.count("crate"), 1u);
    const Vec3 extents = std::get<BoxParameters>(scene.bodies.at("crate").shape.parameters).extents;
    EXPECT_FLOAT_EQ(extents.x, 1.0f);
    EXPECT_FLOAT_EQ(extents.y, 2.0f);
    EXPECT_FLOAT_EQ(extents.z, 3.0f);
}

// Asks twice: the check itself has to refuse the data, and read_bullet has to report that refusal
// with the expected message.
void expect_refused(const Bytes& data) {
    EXPECT_FALSE(passes_check(data));
    Scene scene;
    std::string error;
    EXPECT_FALSE(read_bullet(data.data(), data.size(), scene, error));
    EXPECT_EQ(error, UNPARSABLE);
}

struct Case {
    const char* what;
    // Takes the file by value, so a case can change it freely and hand on its own copy.
    std::function<Bytes(TestFile)> make;
};

void expect_all_refused(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a newly serialized crate, so no change carries over to the next
        // one.
        expect_refused(c.make(crate_file()));
    }
}

// Offsets in the first chunk's header, 64-bit pointers.
constexpr std::size_t FIRST_LEN = 16, FIRST_OLD_POINTER = 20, FIRST_DNA_NR = 28, FIRST_NR = 32;

// Copies with memcpy because an offset need not be aligned for an int. The bytes go in the
// machine's order, which on a little-endian machine is the order that the 'v' in the header names.
void put_int(Bytes& data, std::size_t offset, std::uint32_t value) { std::memcpy(&data[offset], &value, 4); }

// Shows that the hand-written writer and Bullet's serializer agree, which the other cases rely on:
// a file refused there is refused for its change and not for the way it was rebuilt.
TEST(BulletDataCheck, RebuiltSerializerOutputIsTheSameBytesAndPasses) {
    const Bytes original = serialized_crate();
    Bytes rebuilt = crate_file().write();
    // The serializer's DNA chunk keeps its own pointer and number.
    ASSERT_EQ(rebuilt.size(), original.size());
    // The DNA chunk comes last, behind a header of 24 bytes: code 4, length 4, old pointer 8,
    // struct number 4 and count 4.
    const std::size_t dna_header = rebuilt.size() - DNA_SIZE - 24;
    // Takes over the 16 bytes from the old pointer to the count. The code and the length in front
    // of them remain part of the comparison.
    std::memcpy(&rebuilt[dna_header + 8], &original[dna_header + 8], 16);
    EXPECT_EQ(rebuilt, original);
    EXPECT_TRUE(passes_check(original));
    expect_crate(original);
}

TEST(BulletDataCheck, AcceptedLayouts) {
    const std::vector<Case> cases = {
        {"chunks end at ENDB, bytes after it",
         [](TestFile f) {
             // The ENDB chunk is what makes the seven stray bytes acceptable. Without it, bytes
             // too few for a chunk header are refused, as the case with ten zero bytes in
             // HeaderAndChunkList shows.
             f.after_dna.push_back({"ENDB", 1, 0, 0, {}});
             Bytes data = f.write();
             data.resize(data.size() + 7, 'x');
             return data;
         }},
        {"DNA1 and REND in a name before the DNA",
         [](TestFile f) {
             TestChunk& name = chunk_coded(f, "ARAY");
             // Replaces the body's name, so the loop below checks that the data can be read and
             // does not look for a body named "crate". The zeros end the name and keep the length
             // a multiple of four.
             name.body.assign({'D', 'N', 'A', '1', 'R', 'E', 'N', 'D', 0, 0, 0, 0});
             Bytes data = f.write();
             return data;
         }},
        {"REND before the DNA: the loader stops at the DNA and misses a later SDNANAME",
         [](TestFile f) {
             chunk_coded(f, "ARAY").body.assign({'R', 'E', 'N', 'D', 0, 0, 0, 0});
             // The same chunk is refused in DnaTheLoaderFinds, where no REND stands in front of
             // the DNA. The two cases together show that the tag decides.
             f.after_dna.push_back({"ENDB", 1, 0, 0, {'S', 'D', 'N', 'A', 'N', 'A', 'M', 'E'}});
             return f.write();
         }},
        {"a chunk the loader keeps as it is",
         [](TestFile f) {
             // Struct number -1 says that the chunk holds no records the DNA describes, so a count
             // of 3 need not fit the four bytes of the body.
             f.chunks.push_back({"XTRA", 0x5151, -1, 3, {1, 2, 3, 4}});
             return f.write();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes data = c.make(crate_file());
        EXPECT_TRUE(passes_check(data));
        Scene scene;
        std::string error;
        // Passing the check is not enough: the loader behind it has to manage the same bytes.
        EXPECT_TRUE(read_bullet(data.data(), data.size(), scene, error)) << error;
    }
}

TEST(BulletDataCheck, HeaderAndChunkList) {
    expect_all_refused({
        {"version not three digits",
         [](TestFile f) {
             // Index 11 is the last digit of the version in "BULLETf-v324".
             f.header[11] = 'x';
             return f.write();
         }},
        {"negative len",
         [](TestFile f) {
             Bytes data = f.write();
             // Read as a signed 32-bit number this is -1.
             put_int(data, FIRST_LEN, 0xffffffff);
             return data;
         }},
        {"len past the end",
         [](TestFile f) {
             Bytes data = f.write();
             // The first chunk's body starts at offset 36, so a length equal to the whole file
             // must run past its end.
             put_int(data, FIRST_LEN, static_cast<std::uint32_t>(data.size()));
             return data;
         }},
        {"bytes after the last chunk, fewer than a header",
         [](TestFile f) {
             Bytes data = f.write();
             // Ten bytes cannot hold a chunk header of 24, and no ENDB has closed the list.
             data.resize(data.size() + 10, 0);
             return data;
         }},
        {"cut inside the DNA",
         [](TestFile f) {
             Bytes data = f.write();
             // The DNA chunk's header still states the full length, now 100 bytes more than there
             // are.
             data.resize(data.size() - 100);
             return data;
         }},
        {"no DNA chunk",
         [](TestFile f) {
             Bytes data = f.write();
             const std::size_t dna = data.size() - DNA_SIZE - 24;
             // Turns the chunk code DNA1 into XNA1 and leaves the DNA behind it as it was.
             data[dna] = 'X';
             return data;
         }},
        {"two DNA chunks",
         [](TestFile f) {
             f.after_dna.push_back({"DNA1", 2, 0, 1, write_test_dna(f.dna, false, 0)});
             return f.write();
         }},
        {"ENDB before the DNA",
         [](TestFile f) {
             f.chunks.insert(f.chunks.begin(), {"ENDB", 1, -1, 0, {}});
             return f.write();
         }},
        {"a chunk coded SDNA before the DNA",
         [](TestFile f) {
             // The loader stops reading chunks at the text SDNA, here before it has come to the
             // DNA1 chunk.
             f.chunks.push_back({"SDNA", 0x5151, -1, 0, {}});
             return f.write();
         }},
    });
}

// The loader takes its DNA from the last "SDNANAME" in the buffer, or from a
// "DNA1" whose chunk header it reads wherever the text is.
TEST(BulletDataCheck, DnaTheLoaderFinds) {
    expect_all_refused({
        {"SDNANAME after the DNA",
         [](TestFile f) {
             f.after_dna.push_back({"ENDB", 1, 0, 0, {'S', 'D', 'N', 'A', 'N', 'A', 'M', 'E'}});
             return f.write();
         }},
        {"SDNANAME in a name before the DNA of Bullet 2.76, which takes the first",
         [](TestFile f) {
             // Replaces the three digits at 9 to 11, so the header reads "BULLETf-v276".
             f.header.replace(9, 3, "276");
             chunk_coded(f, "ARAY").body.assign({'S', 'D', 'N', 'A', 'N', 'A', 'M', 'E', 0, 0, 0, 0});
             return f.write();
         }},
        {"DNA1 of a len that overflows with its header",
         [](TestFile f) {
             // The last four bytes are the length 0x7ffffff0, low byte first, or 2147483632. With
             // the 24 bytes of a chunk header added it is 2147483656, more than a signed 32-bit
             // int can hold.
             Bytes text = {'D', 'N', 'A', '1', 0xf0, 0xff, 0xff, 0x7f};
             // 32 bytes leave room for a whole chunk header after the tag, so the length is what
             // is wrong and not the end of the data.
             text.resize(32, 0);
             chunk_coded(f, "ARAY").body = text;
             return f.write();
         }},
        {"DNA1 in the last bytes",
         [](TestFile f) {
             // With ENDB in place, stray bytes at the end are allowed, so the refusal comes from
             // the tag they spell: nothing follows it that could be a chunk header.
             f.after_dna.push_back({"ENDB", 1, 0, 0, {}});
             Bytes data = f.write();
             data.insert(data.end(), {'D', 'N', 'A', '1'});
             return data;
         }},
    });
}

// Makes a case out of a change to the DNA. The change is captured by value because the case runs
// after the expression that built it has ended.
std::function<Bytes(TestFile)> with_dna(std::function<void(TestDna&)> change) {
    return [change](TestFile f) {
        change(f.dna);
        return f.write();
    };
}

// Each name is one no struct uses, so only the name itself is wrong.
std::function<Bytes(TestFile)> with_name(const std::string& name) {
    // The new name goes to the end of the list, so the numbers of the existing names still hold.
    return with_dna([name](TestDna& dna) { dna.add_name(name); });
}

// The DNA chunk ends where the loader would read on: every section must end
// inside it.
std::function<Bytes(TestFile)> with_dna_cut_after(const std::string& section, std::size_t extra) {
    // Captures the section by value: the string it refers to may be a temporary that is gone when
    // the case runs.
    return [section, extra](TestFile f) {
        const Bytes whole = write_test_dna(f.dna, false, 0);
        const auto tag = std::search(whole.begin(), whole.end(), section.begin(), section.end());
        // Extra counts from the first letter of the tag. "NAME" is found at offset 4, inside
        // SDNANAME, so an extra of 40 keeps 44 bytes: the tag, the count and the first 32 bytes of
        // names.
        f.dna_cut = static_cast<std::size_t>(tag - whole.begin()) + extra;
        return f.write();
    };
}

std::function<Bytes(TestFile)> with_tag_broken(const std::string& tag) {
    return [tag](TestFile f) {
        // Searches the whole file from the front and breaks the first match. The tag must occur,
        // since the result of the search is written through without a test.
        Bytes data = f.write();
        *std::search(data.begin(), data.end(), tag.begin(), tag.end()) = 'X';
        return data;
    };
}

TEST(BulletDataCheck, DnaSections) {
    expect_all_refused({
        {"cut inside the names", with_dna_cut_after("NAME", 40)},
        {"cut inside the types", with_dna_cut_after("TYPE", 40)},
        {"cut inside the lengths", with_dna_cut_after("TLEN", 10)},
        {"cut inside the structs", with_dna_cut_after("STRC", 40)},
        {"cut in the last struct",
         [](TestFile f) {
             // Two bytes are one number of the struct section, so the name of the last struct's
             // last member is missing.
             f.dna_cut = write_test_dna(f.dna, false, 0).size() - 2;
             return f.write();
         }},
        {"no TYPE tag", with_tag_broken("TYPE")},
        {"no TLEN tag", with_tag_broken("TLEN")},
        {"no STRC tag", with_tag_broken("STRC")},
    });
}

TEST(BulletDataCheck, DnaNames) {
    // The negative count is -2 because -1 in name_count tells the writer to put the true number of
    // names.
    expect_all_refused({
        {"count past the section", with_dna([](TestDna& dna) { dna.name_count = 0x7fffffff; })},
        {"negative count", with_dna([](TestDna& dna) { dna.name_count = -2; })},
        {"letter in a dimension, the loader prints", with_name("m_x[4y]")},
        {"letter in a second dimension, the loader prints", with_name("m_x[4][y2]")},
        {"dimension overflowing an int", with_name("m_x[99999999999]")},
        {"dimension 0", with_name("m_x[0]")},
        {"empty name", with_name("")},
        {"pointer mark only second", with_name("m*x")},
        {"1024 characters", with_name(std::string(1024, 'm'))},
    });
}

TEST(BulletDataCheck, DnaTypesAndLengths) {
    // Changing an entry of types in place renames it for every struct that refers to its number,
    // while adding one at the end leaves the present numbers alone.
    expect_all_refused({
        {"type named twice", with_dna([](TestDna& dna) { dna.add_type("float", 4); })},
        {"basic type of another length", with_dna([](TestDna& dna) { dna.lengths[dna.type("long")] = 8; })},
        {"basic types in another order", with_dna([](TestDna& dna) { std::swap(dna.types[5], dna.types[6]); })},
        {"negative length", with_dna([](TestDna& dna) { dna.lengths[dna.type("btConstraintInfo1")] = -8; })},
        {"no ListBase", with_dna([](TestDna& dna) { dna.types[dna.type("ListBase")] = "ListBasf"; })},
        {"type name of 1024 characters",
         with_dna([](TestDna& dna) { dna.types[dna.type("btConstraintInfo1")] = std::string(1024, 't'); })},
    });
}

TEST(BulletDataCheck, TypeNameOf1023Characters) {
    TestFile file = crate_file();
    // With its NUL the name takes 1024 bytes, the longest accepted here; one character more is
    // refused in DnaTypesAndLengths. The crate has no record of this struct, so it must still read
    // the same.
    file.dna.types[file.dna.type("btConstraintInfo1")] = std::string(1023, 't');
    expect_crate(file.write());
}

TEST(BulletDataCheck, DnaStructs) {
    expect_all_refused({
        {"struct longer than its members",
         with_dna([](TestDna& dna) { dna.lengths[dna.type("btConstraintInfo1")] = 12; })},
        {"struct type out of range", with_dna([](TestDna& dna) {
             // Type numbers start at 0, so the number of types is the first one out of range.
             dna.structs.push_back({static_cast<int>(dna.types.size()), 0});
         })},
        {"negative member count", with_dna([](TestDna& dna) {
             dna.structs.push_back({dna.add_type("Odd", 4), -1});
         })},
        {"member type out of range", with_dna([](TestDna& dna) {
             // The items of a braced list are evaluated from left to right, so types.size()
             // already counts Odd when it is read.
             dna.structs.push_back({dna.add_type("Odd", 4), 1, static_cast<int>(dna.types.size()) + 1, 0});
         })},
        {"member name out of range", with_dna([](TestDna& dna) {
             // The number of names is one past the last name's number; the type and the length of
             // the member are in order.
             dna.structs.push_back({dna.add_type("Odd", 4), 1, dna.type("int"), static_cast<int>(dna.names.size())});
         })},
        {"two structs of one type",
         with_dna([](TestDna& dna) { dna.structs.push_back(dna.structs[dna.struct_of("btConstraintInfo1")]); })},
        {"struct of no length", with_dna([](TestDna& dna) {
             // Length and members agree here, both being nothing, so the zero length itself is
             // what is refused.
             dna.structs.push_back({dna.add_type("Odd", 0), 0});
         })},
        {"member by value of a type that is no struct", with_dna([](TestDna& dna) {
             const int holder = dna.add_type("Holder", 4);
             // m_body carries no pointer mark, so the struct holds a whole btRigidBodyData, whose
             // members the DNA does not list.
             dna.structs.push_back({holder, 2, dna.type("btRigidBodyData"), dna.add_name("m_body"), dna.type("int"),
                                    dna.add_name("m_x")});
         })},
        {"struct holding itself", with_dna([](TestDna& dna) {
             const int loop = dna.add_type("Loop", 4);
             // The member's type is the struct's own. A walk through nested members would go down
             // without end.
             dna.structs.push_back({loop, 1, loop, dna.add_name("m_self")});
         })},
        {"structs nested 40 deep", with_dna([](TestDna& dna) {
             const int name = dna.add_name("m_inner");
             int inner = dna.type("int");
             // Level0 holds an int, Level1 holds Level0, and so on up to Level39. Each one is four
             // bytes long, as its single member is, so the lengths are right and the depth is what
             // is refused.
             for (int level = 0; level < 40; ++level) {
                 const int outer = dna.add_type("Level" + std::to_string(level), 4);
                 dna.structs.push_back({outer, 1, inner, name});
                 inner = outer;
             }
         })},
    });
}

TEST(BulletDataCheck, ChunkRecords) {
    expect_all_refused({
        {"struct number out of range",
         [](TestFile f) {
             // Struct numbers start at 0, so this is one past the last.
             chunk_coded(f, "RBDY").dna_index = static_cast<int>(f.dna.structs.size());
             return f.write();
         }},
        {"negative count",
         [](TestFile f) {
             chunk_coded(f, "RBDY").count = -1;
             return f.write();
         }},
        {"two records in the length of one",
         [](TestFile f) {
             // write() takes the length from the body, which still holds one record.
             chunk_coded(f, "RBDY").count = 2;
             return f.write();
         }},
        {"count of 2147483647",
         [](TestFile f) {
             // Multiplied by the size of a shape record, this count does not fit a signed 32-bit
             // int.
             chunk_coded(f, "SHAP").count = 0x7fffffff;
             return f.write();
         }},
        {"old pointer of another chunk",
         [](TestFile f) {
             // Both chunks differ in content, and a pointer to the body could no longer be told
             // from a pointer to the shape.
             chunk_coded(f, "SHAP").old_pointer = chunk_coded(f, "RBDY").old_pointer;
             return f.write();
         }},
        {"a second chunk of one old pointer, different from the first",
         [](TestFile f) {
             TestChunk copy = chunk_coded(f, "SHAP");
             // One flipped bit in the last byte is enough. The unchanged copy is accepted in
             // ChunkWrittenTwiceUnderOneOldPointer.
             copy.body.back() ^= 1;
             f.chunks.push_back(copy);
             return f.write();
         }},
        {"null old pointer",
         [](TestFile f) {
             chunk_coded(f, "ARAY").old_pointer = 0;
             return f.write();
         }},
        {"converted records far longer than the chunk",
         [](TestFile f) {
             // One byte per record in the file, 848 in memory.
             const int manifold = f.dna.struct_of("btPersistentManifoldFloatData");
             f.dna.structs[manifold] = {f.dna.structs[manifold][0], 1, f.dna.type("char"), f.dna.add_name("m_x")};
             f.dna.lengths[f.dna.structs[manifold][0]] = 1;
             // 100 records of one byte fit the chunk exactly, so its own numbers agree. In memory
             // they would need 100 times 848, or 84800 bytes.
             f.chunks.push_back({"ARAY", 0x5151, manifold, 100, Bytes(100, 0)});
             return f.write();
         }},
    });
}

// Bullet 2.76 wrote "short int" members as a member named "int".
TestFile with_broken_dna(TestFile file) {
    file.header.replace(9, 3, "276");
    // A name is stored once and shared by number, so one replacement renames the member wherever
    // it is used. The names must still contain "nub", so this may be applied to a file once.
    file.dna.names[std::find(file.dna.names.begin(), file.dna.names.end(), "nub") - file.dna.names.begin()] = "int";
    return file;
}

TEST(BulletDataCheck, ChunkWrittenTwiceUnderOneOldPointer) {
    TestFile file = crate_file();
    // The copy has the same pointer and the same bytes, so it does not matter which of the two a
    // reference leads to. push_back copes with an element of its own vector as argument.
    file.chunks.push_back(chunk_coded(file, "SHAP"));
    expect_crate(file.write());
}

// Chunks after the crate's that the loader enters into its tables of old
// pointers: bare ones, or each of one record it copies.
using PointerOf = std::function<std::uint64_t(std::uint32_t)>;

// Adds count chunks whose old pointers come from the given function, called with 0 to count - 1.
// With records set, each chunk holds one vector of 16 bytes; otherwise it is empty and has struct
// number -1.
TestFile with_chunks(TestFile file, std::uint32_t count, const PointerOf& pointer, bool records) {
    const int vector = file.dna.struct_of("btVector3FloatData");
    for (std::uint32_t i = 0; i < count; ++i)
        file.chunks.push_back(records ? TestChunk{"ARAY", pointer(i), vector, 1, Bytes(16, 0)}
                                      : TestChunk{"DATA", pointer(i), -1, 0, {}});
    return file;
}

// As Bullet's serializer writes them: a unique number in both halves.
std::uint64_t serializer_pointer(std::uint32_t i) { return (0x1000 + i) * 0x100000001ull; }

TEST(BulletDataCheck, OldPointersOfShortChainsAreRead) {
    // serializer_pointer(0) is 0x100000001000, with 0x1000 in both halves. In the second row, i
    // from 0 to 7 share a key and 8 starts the next, which makes 512 keys. The odd multiplier
    // keeps the keys distinct when the product wraps at 32 bits.
    const std::vector<std::pair<const char*, PointerOf>> pointers = {
        {"as the serializer writes them", serializer_pointer},
        {"eight to a hash key", [](std::uint32_t i) { return pointer_of_hash(i / 8 * 2654435761u, i % 8); }},
    };
    // The chunks of records go through the loader's conversion and the bare ones do not, so each
    // set of pointers is tried both ways.
    for (const auto& pointer : pointers)
        for (const bool records : {false, true}) {
            SCOPED_TRACE(std::string(pointer.first) + (records ? ", records" : ", bare"));
            expect_crate(with_chunks(crate_file(), 4096, pointer.second, records).write());
        }
}

// Refused where Bullet's loader is to read the data, in this build's own
// layout: read from its chunks, whose blocks are found by an index that
// keys the data chooses cannot crowd, it is the crate.
void expect_refused_for_the_loader(const Bytes& data) {
    EXPECT_FALSE(passes_check(data));
    ReadingOptions through_loader;
    through_loader.reading_path = ReadingPath::loader;
    Scene scene;
    ReadingReport report;
    std::string error;
    EXPECT_FALSE(read_bullet(data.data(), data.size(), through_loader, scene, report, error));
    EXPECT_EQ(error, UNPARSABLE);
    EXPECT_EQ(report.refusal, "a chunk of records does not fit its struct, its old pointer or the loader's tables");
    LoaderPlan plan;
    EXPECT_TRUE(check_bullet_data(data.data(), data.size(), plan, OwnLayoutReader::chunks));
    EXPECT_TRUE(plan.reads_chunks);
    expect_crate(data);
}

// 4096 distinct old pointers whose hashes share their low 13 bits fall into
// one bucket of the loader's tables at every capacity they reach; sixteen to
// a hash key, they make chains of 16 that each insertion walks.
TEST(BulletDataCheck, OldPointersOfLongChainsAreRefusedForTheLoaderOnly) {
    const PointerOf one_bucket = [](std::uint32_t i) { return pointer_of_hash(i << 13 | 0x155); };
    const PointerOf sixteen_to_a_key = [](std::uint32_t i) { return pointer_of_hash(i / 16, i % 16); };
    const std::vector<Case> cases = {
        {"bare chunks of one bucket", [&](TestFile f) { return with_chunks(f, 4096, one_bucket, false).write(); }},
        {"chunks of records of one bucket", [&](TestFile f) { return with_chunks(f, 4096, one_bucket, true).write(); }},
        {"chains every insertion walks",
         [&](TestFile f) { return with_chunks(f, 4096, sixteen_to_a_key, false).write(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_refused_for_the_loader(c.make(crate_file()));
    }
}

// Structs of one int member, after the DNA's own: of the given type names,
// or of new types at the given places among 16384 new types.
TestFile with_structs_named(TestFile file, const std::vector<std::string>& names) {
    TestDna& dna = file.dna;
    // One member name serves all the added structs, so the list of names grows by one.
    const int member = dna.add_name("m_extra");
    for (const std::string& name : names) dna.structs.push_back({dna.add_type(name, 4), 1, dna.type("int"), member});
    return file;
}

TestFile with_structs_at(TestFile file, const std::function<bool(int)>& takes) {
    TestDna& dna = file.dna;
    const int member = dna.add_name("m_extra");
    for (int i = 0; i < 16384; ++i) {
        // The type is added whether or not it gets a struct. The accepted and the refused file
        // therefore have equally many types and differ in which of them carry structs.
        const int type = dna.add_type("t" + std::to_string(i), 4);
        // Asks once per new type, in rising order, which the counting predicates below depend on.
        if (takes(type)) dna.structs.push_back({type, 1, dna.type("int"), member});
    }
    return file;
}

// 200 names whose hashes share their low 9 bits: one bucket of the loader's
// table of 288 type names.
std::vector<std::string> names_of_one_bucket() {
    std::vector<std::string> names;
    for (int i = 0; names.size() < 200; ++i) {
        const std::string name = "k" + std::to_string(i);
        // The mask 511 keeps the low 9 bits. About one name in 512 matches if the hash spreads
        // evenly, so the loop tries some 100000 names to find 200.
        if ((loader_string_hash(name) & 511) == 0x55) names.push_back(name);
    }
    return names;
}

std::vector<std::string> numbered_names() {
    std::vector<std::string> names;
    // As many names as names_of_one_bucket gives, so the number of added structs cannot explain a
    // different verdict.
    for (int i = 0; i < 200; ++i) names.push_back("Extra" + std::to_string(i));
    return names;
}

// The first 64 types whose hashes share their low 8 bits, one bucket of the
// loader's table of 152 struct types, or the first 64 types alike.
std::function<bool(int)> types_of_one_bucket() {
    // std::function copies the lambda, and a shared counter keeps the copies on one count. It also
    // lets the lambda, whose captures are constant, change the number.
    auto taken = std::make_shared<int>(0);
    // The hash is tested first, so the counter rises for matching types alone and the first 64 of
    // them are taken.
    return [taken](int type) { return (loader_int_hash(type) & 255) == 0x55 && (*taken)++ < 64; };
}

std::function<bool(int)> first_types() {
    // A new counter per call, so a second use of first_types() starts from 0 again.
    auto taken = std::make_shared<int>(0);
    return [taken](int) { return (*taken)++ < 64; };
}

// The counterpart of the next test: again 200 named structs and 64 numbered ones, but without
// hashes picked to collide.
TEST(BulletDataCheck, StructTypesOfShortChainsAreRead) {
    expect_crate(with_structs_named(crate_file(), numbered_names()).write());
    expect_crate(with_structs_at(crate_file(), first_types()).write());
}

TEST(BulletDataCheck, StructTypesOfLongChainsAreRefused) {
    expect_all_refused({
        {"type names of one bucket", [](TestFile f) { return with_structs_named(f, names_of_one_bucket()).write(); }},
        {"type numbers of one bucket", [](TestFile f) { return with_structs_at(f, types_of_one_bucket()).write(); }},
    });
}

// Members of no length leave every length right, but the loader searches
// all of a struct's members for each member it converts: 1000 of them before
// a vector's floats make each vector 1000 steps.
TestFile with_members_before_the_floats(TestFile file, const std::string& type) {
    TestDna& dna = file.dna;
    TestStruct& vector = dna.structs[dna.struct_of("btVector3FloatData")];
    const int member = dna.add_name("m_pad");
    // Starts with the struct's type and its raised member count; the members must follow in that
    // number, or the next struct would be read from the wrong place.
    TestStruct padded{vector[0], 1000 + vector[1]};
    for (int i = 0; i < 1000; ++i) padded.insert(padded.end(), {dna.type(type), member});
    // Skips the type and the count and keeps the vector's own members, now behind the 1000 new
    // ones.
    padded.insert(padded.end(), vector.begin() + 2, vector.end());
    vector = padded;
    return file;
}

// A struct of 1000 members of `type` and a char, `length` bytes long.
TestFile with_padding_struct(TestFile file, const std::string& type, int length) {
    TestDna& dna = file.dna;
    const int member = dna.add_name("m_pad");
    // 1001 members are the 1000 of the given type and the char at the end. The length must be
    // their sum: 1001 for char members, 1 for void members, which have no length.
    TestStruct padding{dna.add_type("Padding", length), 1001};
    for (int i = 0; i < 1000; ++i) padding.insert(padding.end(), {dna.type(type), member});
    padding.insert(padding.end(), {dna.type("char"), dna.add_name("m_last")});
    dna.structs.push_back(padding);
    return file;
}

TEST(BulletDataCheck, MembersOfNoLength) {
    // As many members as in the refused case below, but each one a byte long. The number of
    // members alone is no reason to refuse a struct.
    expect_crate(with_padding_struct(crate_file(), "char", 1001).write());
    expect_all_refused({
        {"void members before a vector's floats",
         [](TestFile f) { return with_members_before_the_floats(f, "void").write(); }},
        {"void members in a struct no record is of",
         [](TestFile f) { return with_padding_struct(f, "void", 1).write(); }},
    });
}

// Bullet writes a shape that is a compound's child and, later, a body's own
// shape twice, under one old pointer.
TEST(BulletDataCheck, ShapeSerializedTwiceByTheWorld) {
    const Bytes data = world_with_shape_serialized_twice();
    Scene scene;
    std::string error;
    // Stops the test when the reading fails, as the lookups below need a filled scene.
    ASSERT_TRUE(read_bullet(data.data(), data.size(), scene, error)) << error;
    // The holder gets its box through the compound and the crate directly, so both ways to the
    // doubled chunk are followed.
    for (const char* name : {"holder", "crate"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(scene.bodies.count(name), 1u);
        const Vec3 extents = std::get<BoxParameters>(scene.bodies.at(name).shape.parameters).extents;
        EXPECT_FLOAT_EQ(extents.x, 1.0f);
    }
}

// As Bullet 2.85 wrote it: collision objects with m_contactDamping and
// m_contactStiffness, a DNA without them.
TestFile with_members_missing_from_the_dna(TestFile file) {
    file.header.replace(9, 3, "285");
    TestDna& dna = file.dna;
    TestStruct& object = dna.structs[dna.struct_of("btCollisionObjectFloatData")];
    for (const char* missing : {"m_contactDamping", "m_contactStiffness"}) {
        // Structs refer to a name by its number, which is its position in the list.
        const int name = static_cast<int>(std::find(dna.names.begin(), dna.names.end(), missing) - dna.names.begin());
        // Members are pairs of type and name after the two leading numbers, so the walk starts at
        // 2 and goes in steps of 2.
        for (std::size_t i = 2; i < object.size(); i += 2)
            if (object[i + 1] == name) {
                // Removes the pair and lowers the member count with it. The loop has to end here,
                // because the erase moves the later members forward under i.
                object.erase(object.begin() + static_cast<std::ptrdiff_t>(i), object.begin() + static_cast<std::ptrdiff_t>(i) + 2);
                --object[1];
                break;
            }
    }
    // Two floats of four bytes are gone from the collision object and from the structs that hold
    // one, so each length drops by 8. The record chunks are untouched and stay 8 bytes longer per
    // object than the DNA says.
    for (const char* holder : {"btCollisionObjectFloatData", "btRigidBodyFloatData", "btSoftBodyFloatData",
                               "btMultiBodyLinkColliderFloatData"})
        dna.lengths[dna.type(holder)] -= 8;
    return file;
}

TEST(BulletDataCheck, RecordsLongerThanTheirDnaAsBullet285WroteThem) {
    const Bytes faulty = with_members_missing_from_the_dna(crate_file()).write();
    std::vector<unsigned char> repaired;
    ASSERT_TRUE(repair_record_lengths(faulty.data(), faulty.size(), repaired));
    EXPECT_TRUE(passes_check(repaired));
    // Hands over the faulty bytes and not the repaired ones, so read_bullet has to do the repair
    // on its own.
    expect_crate(faulty);
    Scene scene;
    std::string error;
    ASSERT_TRUE(read_bullet(faulty.data(), faulty.size(), scene, error)) << error;
    EXPECT_EQ(scene.bodies.at("crate").type, BodyType::dynamic);
    // The inverse mass lies behind the collision object in the body's record. A mass of 2 shows
    // that the eight extra bytes were accounted for; had they been ignored, the members after them
    // would be read from the wrong offsets.
    EXPECT_EQ(scene.bodies.at("crate").mass, 2.0f);

    const std::vector<Case> not_that_fault = {
        {"another version",
         [](TestFile f) {
             f = with_members_missing_from_the_dna(f);
             // Everything else is as in the repaired file, so the version decides.
             f.header.replace(9, 3, "284");
             return f.write();
         }},
        {"a record chunk of another length",
         [](TestFile f) {
             f = with_members_missing_from_the_dna(f);
             // The record is now 12 bytes longer than its DNA says instead of 8, which is not the
             // known fault.
             chunk_coded(f, "RBDY").body.resize(chunk_coded(f, "RBDY").body.size() + 4, 0);
             return f.write();
         }},
        {"the DNA of the records as written", [](TestFile f) {
             // The version fits, but the DNA describes the records as they are, so there is
             // nothing to repair.
             f.header.replace(9, 3, "285");
             return f.write();
         }},
    };
    for (const Case& c : not_that_fault) {
        SCOPED_TRACE(c.what);
        const Bytes data = c.make(crate_file());
        EXPECT_FALSE(repair_record_lengths(data.data(), data.size(), repaired));
    }
}

// Bullet 2.76 wrote its DNA bare after the last chunk; the loader stops
// reading chunks at its "SDNA" and takes it from there to the end.
TEST(BulletDataCheck, BareDnaAfterTheLastChunk) {
    // A bare DNA is accepted from both versions and not just from the one that wrote it.
    for (const char* version : {"276", "324"}) {
        SCOPED_TRACE(version);
        TestFile file = crate_file();
        file.header.replace(9, 3, version);
        file.bare_dna = true;
        expect_crate(file.write());
    }
    expect_all_refused({
        {"bare DNA cut short",
         [](TestFile f) {
             f.bare_dna = true;
             // 40 bytes are the tag, the count and 28 bytes of names, so the first section already
             // ends too early.
             f.dna_cut = 40;
             return f.write();
         }},
        {"bare DNA before a DNA1 chunk, which the loader takes",
         [](TestFile f) {
             Bytes data = f.write();
             TestFile bare = f;
             bare.bare_dna = true;
             Bytes front = bare.write();
             // Inserts all that follows the 12-byte header of the bare file right after the header
             // of the other. The result has the chunks and the bare DNA first, then the same
             // chunks again and the DNA1 chunk.
             data.insert(data.begin() + 12, front.begin() + 12, front.end());
             return data;
         }},
    });
}

TEST(BulletDataCheck, BrokenDnaOfBullet276) {
    // The renamed member alone must not keep the crate from being read. The refusals below come
    // from the chunks they add.
    expect_crate(with_broken_dna(crate_file()).write());
    expect_all_refused({
        {"quantized tree chunk, which the loader skips with a message",
         [](TestFile f) {
             f = with_broken_dna(f);
             f.chunks.push_back({"QBVH", 0x5151, -1, 1, Bytes(16, 0)});
             return f.write();
         }},
        {"short indices longer than the chunk",
         [](TestFile f) {
             f = with_broken_dna(f);
             const int indices = f.dna.struct_of("btShortIntIndexData");
             f.dna.structs[indices] = {f.dna.structs[indices][0], 1, f.dna.type("char"), f.dna.add_name("m_v")};
             f.dna.lengths[f.dna.structs[indices][0]] = 1;
             // Ten records of one byte fill the chunk exactly. As with the manifold records in
             // ChunkRecords, the file's own numbers agree and the size after conversion is what
             // does not fit.
             f.chunks.push_back({"ARAY", 0x5151, indices, 10, Bytes(10, 0)});
             return f.write();
         }},
    });
}

// Bullet 2.76's quantized tree nodes of 20 bytes, which the loader drops
// without a block: chunks of one old pointer are copies of one chunk there
// too, and no block is entered under a dropped chunk's pointer.
TestFile with_dropped_node(TestFile file, std::uint64_t old_pointer, unsigned char fill) {
    // Renames "nub" too, so the file handed in must not have been through with_broken_dna already.
    file = with_broken_dna(file);
    const int node = file.dna.struct_of("btQuantizedBvhNodeData");
    // A single array of 20 chars gives the struct the 20 bytes of the old node, so the DNA stays
    // consistent in itself.
    file.dna.structs[node] = {file.dna.structs[node][0], 1, file.dna.type("char"), file.dna.add_name("m_x[20]")};
    file.dna.lengths[file.dna.structs[node][0]] = 20;
    file.chunks.push_back({"ARAY", old_pointer, node, 1, Bytes(20, fill)});
    return file;
}

TEST(BulletDataCheck, DroppedChunksOfOneOldPointer) {
    TestFile copies = with_dropped_node(crate_file(), 0x5151, 0);
    // Doubles the node chunk with the same pointer and the same bytes, which counts as one chunk
    // written twice.
    copies.chunks.push_back(copies.chunks.back());
    EXPECT_TRUE(passes_check(with_dropped_node(crate_file(), 0x5151, 0).write()));
    EXPECT_TRUE(passes_check(copies.write()));
    expect_all_refused({
        {"two different dropped chunks",
         [](TestFile f) {
             f = with_dropped_node(f, 0x5151, 0);
             f.chunks.push_back(f.chunks.back());
             // One byte of the second chunk becomes 1 where the first has 0.
             f.chunks.back().body[3] = 1;
             return f.write();
         }},
        {"a dropped chunk of a block's pointer",
         [](TestFile f) { return with_dropped_node(f, chunk_coded(f, "SHAP").old_pointer, 0).write(); }},
        {"a block of a dropped chunk's pointer",
         [](TestFile f) {
             // Here the dropped chunk comes first and the block second; the case above has them
             // the other way round. Neither order may pass.
             f = with_dropped_node(f, 0x5151, 0);
             TestChunk shape = chunk_coded(f, "SHAP");
             shape.old_pointer = 0x5151;
             f.chunks.push_back(shape);
             return f.write();
         }},
    });
}

// The records stay as the serializer wrote them; the check reads the chunk
// headers and the DNA in the layout the header names.
TEST(BulletDataCheck, BigEndianAndFourBytePointerLayouts) {
    TestFile big_endian = crate_file();
    // write() looks at this letter and puts the numbers of the chunk headers and the DNA high byte
    // first.
    big_endian.header[8] = 'V';
    TestFile four_byte = crate_file();
    four_byte.header[7] = '_';
    // Struct lengths in a DNA depend on the pointer size, so the header and the DNA have to change
    // together. The mixed file at the end of this test shows what happens otherwise.
    four_byte.dna = bullet_test_dna_32();
    TestFile four_byte_big_endian = four_byte;
    four_byte_big_endian.header[8] = 'V';
    for (const TestFile& file : {big_endian, four_byte, four_byte_big_endian}) {
        SCOPED_TRACE(file.header);
        const Bytes data = file.write();
        EXPECT_TRUE(passes_check(data));
        Scene scene;
        std::string error;
        // The result is not tested: the records are still little-endian with 8-byte pointers and
        // need not make sense in these layouts. What counts is that the reading comes back.
        read_bullet(data.data(), data.size(), scene, error);
    }
    TestFile mixed = four_byte;
    // The header promises 8-byte pointers over a DNA whose lengths count 4 bytes for each, so
    // structs with pointers no longer add up.
    mixed.header[7] = '-';
    expect_refused(mixed.write());
}

// An older Bullet's body record without its last member: the loader converts
// it member by member into today's layout.
TEST(BulletDataCheck, OlderRecordLayoutIsConverted) {
    TestFile file = crate_file();
    TestDna& dna = file.dna;
    TestStruct& body = dna.structs[dna.struct_of("btRigidBodyFloatData")];
    // The last number of a struct is the name of its last member. The assertion makes sure that
    // the lines below remove the member they mean to, an int of four bytes.
    ASSERT_EQ(dna.names[body.back()], "m_additionalDamping");
    // Drops the type and the name of the last member; the member count and the length of the
    // record must follow. The chunk keeps its bytes, four more than the record now needs.
    body.resize(body.size() - 2);
    --body[1];
    dna.lengths[body[0]] -= 4;
    const Bytes data = file.write();
    EXPECT_TRUE(passes_check(data));
    expect_crate(data);
    Scene scene;
    std::string error;
    ASSERT_TRUE(read_bullet(data.data(), data.size(), scene, error)) << error;
    // The mass has to survive the conversion from the shorter layout, not just the shape that
    // expect_crate looks at.
    EXPECT_EQ(scene.bodies.at("crate").mass, 2.0f);
}

// The loader converts a member of another basic type through a double and a
// C cast: a float into an int may not fit, a short always does.
TEST(BulletDataCheck, ConvertedMembersKeepEveryValue) {
    struct Case {
        const char* file_type;
        int length_change;
        bool passes;
    };
    // The length changes with the type: a float is as long as the int it replaces, and a short is
    // two bytes shorter.
    for (const Case& c : {Case{"float", 0, false}, Case{"short", -2, true}}) {
        TestFile file = crate_file();
        TestDna& dna = file.dna;
        TestStruct& body = dna.structs[dna.struct_of("btRigidBodyFloatData")];
        ASSERT_EQ(dna.names[body.back()], "m_additionalDamping");
        ASSERT_EQ(dna.types[body[body.size() - 2]], "int");
        // The type of the last member stands just before its name, at size - 2. The record's bytes
        // stay as they are, so the verdict follows from the types and not from a value.
        body[body.size() - 2] = dna.type(c.file_type);
        dna.lengths[body[0]] += c.length_change;
        EXPECT_EQ(passes_check(file.write()), c.passes) << c.file_type;
    }
}

// Large meshes get a tree of full-precision nodes, in a chunk of their own.
TEST(BulletDataCheck, MeshWithFullPrecisionTreeReads) {
    // Two triangles, 0 1 2 and 2 1 3, share an edge of a square with four vertices. Bullet keeps
    // pointers to both arrays, so they have to outlive the shape.
    int indices[] = {0, 1, 2, 2, 1, 3};
    btScalar vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    btTriangleIndexVertexArray mesh(2, indices, 3 * sizeof(int), 4, vertices, 3 * sizeof(btScalar));
    // False turns off the quantized tree, so Bullet builds the nodes in full precision.
    btBvhTriangleMeshShape shape(&mesh, false);
    btRigidBody body(0.0f, nullptr, &shape);
    btDefaultSerializer serializer;
    serializer.registerNameForPointer(&body, "ground");
    serializer.startSerialization();
    shape.serializeSingleShape(&serializer);
    body.serializeSingleObject(&serializer);
    serializer.finishSerialization();
    const Bytes data(serializer.getBufferPointer(), serializer.getBufferPointer() + serializer.getCurrentBufferSize());
    // Used here just to hold the chunks for the search below; the bytes checked and read are the
    // serializer's own.
    TestFile file;
    file.chunks = read_test_chunks(data);
    // Bullet names the nodes' struct by a name its DNA lacks, so they are a
    // chunk the loader keeps as it is.
    EXPECT_TRUE(std::any_of(file.chunks.begin(), file.chunks.end(), [](const TestChunk& chunk) {
        return chunk.dna_index == -1 && !chunk.body.empty() &&
               chunk.body.size() % sizeof(btOptimizedBvhNodeFloatData) == 0;
    }));
    EXPECT_TRUE(passes_check(data));
    Scene scene;
    std::string error;
    ASSERT_TRUE(read_bullet(data.data(), data.size(), scene, error)) << error;
    const MeshParameters& decoded = std::get<MeshParameters>(scene.bodies.at("ground").shape.parameters);
    // The order of the vertex numbers is compared too, since it decides which side of a triangle
    // is the front.
    EXPECT_EQ(decoded.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(decoded.vertices.size(), 4u);
}

// A soft body as Bullet writes it beside the crate: its record points to a
// list of material pointers, written as an array of material records with a
// record for each pointer, which points to the material.
constexpr std::uint64_t SOFT_BODY = 0x6100000061, MATERIAL_LIST = 0x6200000062, MATERIAL = 0x6300000063;

TestFile with_soft_body(TestFile file) {
    const TestDna& dna = file.dna;
    Bytes body(sizeof(btSoftBodyFloatData), 0);
    // Writes the list's old pointer where the record keeps m_materials. The other members stay
    // zero.
    std::memcpy(&body[offsetof(btSoftBodyFloatData, m_materials)], &MATERIAL_LIST, 8);
    Bytes list(8);
    std::memcpy(list.data(), &MATERIAL, 8);
    const int material = dna.struct_of("SoftBodyMaterialData");
    file.chunks.push_back({"SBDY", SOFT_BODY, dna.struct_of("btSoftBodyFloatData"), 1, body});
    // The chunk claims one material record but its body is a single pointer of 8 bytes, so its
    // length cannot be judged by the record's size.
    file.chunks.push_back({"ARAY", MATERIAL_LIST, material, 1, list});
    file.chunks.push_back({"SBMT", MATERIAL, material, 1, Bytes(sizeof(SoftBodyMaterialData), 0)});
    return file;
}

// Finds a chunk by old pointer because the material list shares its code with the crate's name.
// The same rules hold as for chunk_coded.
TestChunk& chunk_at(TestFile& file, std::uint64_t old_pointer) {
    for (TestChunk& chunk : file.chunks)
        if (chunk.old_pointer == old_pointer) return chunk;
    ADD_FAILURE() << "no chunk at " << old_pointer;
    return file.chunks.front();
}

TEST(BulletDataCheck, SoftBodiesAreCountedOnEitherWayOfReading) {
    const Bytes data = with_soft_body(crate_file()).write();
    for (ReadingPath path : {ReadingPath::loader, ReadingPath::native}) {
        ReadingOptions options;
        options.reading_path = path;
        Scene scene;
        ReadingReport report;
        std::string error;
        ASSERT_TRUE(read_bullet(data.data(), data.size(), options, scene, report, error)) << error;
        EXPECT_EQ(scene.bodies.count("crate"), 1u);
        ASSERT_EQ(report.left_out.count(LEFT_OUT_SOFT_BODIES), 1u);
        EXPECT_EQ(report.left_out.at(LEFT_OUT_SOFT_BODIES).count, 1u);
    }
}

TEST(BulletDataCheck, SoftBodiesPointingToListsOfWholePointers) {
    const Bytes data = with_soft_body(crate_file()).write();
    EXPECT_TRUE(passes_check(data));
    expect_crate(data);
    expect_all_refused({
        {"list kept in place",
         [](TestFile f) {
             f = with_soft_body(f);
             // With struct number -1 the loader would make no block for the list and use the
             // file's bytes where they lie.
             chunk_at(f, MATERIAL_LIST).dna_index = -1;
             return f.write();
         }},
        {"list of a pointer and a half",
         [](TestFile f) {
             f = with_soft_body(f);
             // 12 bytes are one pointer of 8 and half of another.
             chunk_at(f, MATERIAL_LIST).body.resize(12, 0);
             return f.write();
         }},
        {"list counting more pointers than it holds",
         [](TestFile f) {
             f = with_soft_body(f);
             // The body still holds one pointer.
             chunk_at(f, MATERIAL_LIST).count = 2;
             return f.write();
         }},
        {"big-endian soft body",
         [](TestFile f) {
             f = with_soft_body(f);
             // Changes the layout of headers and DNA, while the pointers inside the soft body's
             // record and its list keep their order.
             f.header[8] = 'V';
             return f.write();
         }},
    });
}

void rename_member(TestFile& file, const char* name, const char* renamed) {
    // A member whose name differs from the one in memory makes its struct count as changed, so the
    // loader converts its records. A name that does not occur changes nothing and raises no error.
    std::replace(file.dna.names.begin(), file.dna.names.end(), std::string(name), std::string(renamed));
}

// Converting a soft body, the loader replaces its list of materials with a
// new array of as many pointers as the list's chunk holds, read from the
// block it made for the list: a converted list holds a material record per
// pointer, read from the file past the list's end.
TEST(BulletDataCheck, ConvertedSoftBodiesReadTheirListsInsideTheirBlocks) {
    TestFile soft_body = with_soft_body(crate_file());
    // Changes the soft body's struct alone, so the body is converted while its list still has the
    // layout in memory.
    rename_member(soft_body, "m_numMaterials", "m_numMaterialz");
    expect_crate(soft_body.write());
    // m_flags belongs to the material record, so now the list, which claims that struct, is
    // converted as well.
    rename_member(soft_body, "m_flags", "m_flagz");
    expect_crate(soft_body.write());
    expect_all_refused({
        {"converted list of more pointers than its converted block holds",
         [](TestFile f) {
             f = with_soft_body(f);
             rename_member(f, "m_numMaterials", "m_numMaterialz");
             rename_member(f, "m_flags", "m_flagz");
             // The body grows to eight records of 16 bytes, or 128 bytes, which is 16 pointers.
             // The count stays 1, so the converted block has room for one record.
             chunk_at(f, MATERIAL_LIST).body.resize(8 * sizeof(SoftBodyMaterialData), 0);
             return f.write();
         }},
    });
}

}  // namespace
}  // namespace morvex
