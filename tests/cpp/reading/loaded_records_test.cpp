// Data Bullet's serializer wrote, changed so that the loader reads it safely
// but its records do not hold what the decoder reads: chunk codes over other
// records, pointers to blocks of another kind.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "../check/bullet_bytes.h"
#include "bullet_reading/bullet_reader.h"

namespace morvex {
namespace {

// Serializes the objects one by one, without a world, so the data holds little more than the
// records the tests alter. The crate goes before the floor, which makes it the first RBDY chunk
// and body #0. Both share one box, which is written once.
Bytes serialized_crate_and_joint() {
    btBoxShape box(btVector3(0.5f, 1.0f, 1.5f));
    btRigidBody crate(2.0f, nullptr, &box, btVector3(1, 1, 1));
    btRigidBody floor(0.0f, nullptr, &box, btVector3(0, 0, 0));
    // The crate is body A and the floor is body B; later tests rely on that.
    btGeneric6DofConstraint joint(crate, floor, btTransform::getIdentity(), btTransform::getIdentity(), true);
    btDefaultSerializer serializer;
    serializer.registerNameForPointer(&crate, "crate");
    serializer.registerNameForPointer(&floor, "floor");
    serializer.registerNameForPointer(&joint, "joint");
    serializer.startSerialization();
    box.serializeSingleShape(&serializer);
    crate.serializeSingleObject(&serializer);
    floor.serializeSingleObject(&serializer);
    // The constraint's chunk is put together by hand: reserve the space, let the joint write its
    // record there, then finish the chunk with its code and the joint's address, by which pointers
    // in the file refer to it.
    const int length = joint.calculateSerializeBufferSize();
    btChunk* chunk = serializer.allocate(length, 1);
    const char* type = joint.serialize(chunk->m_oldPtr, &serializer);
    serializer.finalizeChunk(chunk, type, BT_CONSTRAINT_CODE, &joint);
    // Completes the data, including the description of the record types, so the buffer is copied
    // after this call.
    serializer.finishSerialization();
    const unsigned char* start = serializer.getBufferPointer();
    return Bytes(start, start + serializer.getCurrentBufferSize());
}

struct Loaded : ::testing::Test {
    TestFile file;
    // Each test gets chunks parsed anew and can change them freely; read() then writes them back
    // to bytes.
    void SetUp() override { file.chunks = read_test_chunks(serialized_crate_and_joint()); }

    // Returns matches in file order. The pointers go into file.chunks, so they hold until chunks
    // are added or removed there.
    std::vector<TestChunk*> coded(const std::string& code) {
        std::vector<TestChunk*> found;
        for (TestChunk& chunk : file.chunks)
            if (chunk.code == code) found.push_back(&chunk);
        return found;
    }
    // Names lie in chunks without a record type, which have a negative dna_index. The terminating
    // zero is part of the comparison, so a longer name that starts the same does not match.
    TestChunk& name_chunk(const std::string& name) {
        for (TestChunk& chunk : file.chunks)
            if (chunk.dna_index < 0 && std::string(chunk.body.begin(), chunk.body.end()).rfind(name + '\0', 0) == 0)
                return chunk;
        ADD_FAILURE() << "no name " << name;
        // A reference has to be returned even after the failure is recorded, so the first chunk
        // stands in.
        return file.chunks.front();
    }
    // Gives the word read on success and the error otherwise, so a test can compare one string for
    // either result.
    std::string read() {
        const Bytes data = file.write();
        Scene scene;
        std::string error;
        if (read_bullet(data.data(), data.size(), scene, error)) return "read";
        return error;
    }
};

// Copies bytes because a byte vector promises no alignment for the offset. The value is eight
// bytes wide, as pointers are in data from a 64-bit build, and body must reach at least offset +
// 8.
void put_pointer(Bytes& body, std::size_t offset, std::uint64_t value) { std::memcpy(&body[offset], &value, 8); }

// The collision object's record is embedded in the body's, so the two offsets add up.
constexpr std::size_t SHAPE_POINTER =
    offsetof(btRigidBodyFloatData, m_collisionObjectData) + offsetof(btCollisionObjectFloatData, m_collisionShape);
// A 6dof record begins with the btTypedConstraintData, so offsets within that part are also
// offsets within the chunk.
constexpr std::size_t BODY_B_POINTER = offsetof(btTypedConstraintData, m_rbB);
constexpr std::size_t CONSTRAINT_NAME = offsetof(btTypedConstraintData, m_name);

// The control case: parsing and rewriting alone change nothing for the reader, so the errors below
// come from each test's own change.
TEST_F(Loaded, UnchangedDataReads) { EXPECT_EQ(read(), "read"); }

TEST_F(Loaded, BodyChunkOverOtherRecords) {
    TestChunk& body = *coded("RBDY")[0];
    body.dna_index = file.dna.struct_of("btVector3FloatData");
    // The count is adjusted to 16-byte vectors, so the records still fit the chunk's length and
    // the loader can walk them.
    body.count = static_cast<int>(body.body.size() / 16);
    EXPECT_EQ(read(), "Can't parse input as bullet data");
}

TEST_F(Loaded, ConstraintChunkOverTooShortARecord) {
    TestChunk& joint = *coded("CONS")[0];
    joint.dna_index = file.dna.struct_of("btVector3FloatData");
    joint.count = 1;
    // Sixteen bytes hold one such vector, far less than a constraint record, so reading it as a
    // constraint would run past its end.
    joint.body.resize(16);
    EXPECT_EQ(read(), "Can't parse input as bullet data");
}

TEST_F(Loaded, ConstraintOfAnotherRecordIsNoSixDof) {
    TestChunk& joint = *coded("CONS")[0];
    // The bytes stay those of the 6dof joint and just the record type changes. The message still
    // has the name, because both records begin with the same constraint part.
    joint.dna_index = file.dna.struct_of("btHingeConstraintFloatData");
    EXPECT_EQ(read(), "Constraint joint (#0) is not 6dof, but we only support those");
}

TEST_F(Loaded, ShapePointerToAName) {
    // The pointer leads to a block that exists but is no shape; it counts as having none.
    put_pointer(coded("RBDY")[0]->body, SHAPE_POINTER, name_chunk("floor").old_pointer);
    EXPECT_EQ(read(), "Body crate (#0) has no collision shape");
}

TEST_F(Loaded, ConstraintBodyPointerToAShape) {
    // Points at a real record of the wrong kind, which is reported like a missing body B.
    put_pointer(coded("CONS")[0]->body, BODY_B_POINTER, coded("SHAP")[0]->old_pointer);
    EXPECT_EQ(read(), "Constraint joint (#0) does not have body B specified");
}

TEST_F(Loaded, NamePointerToARecordIsTheEmptyName) {
    put_pointer(coded("CONS")[0]->body, CONSTRAINT_NAME, coded("SHAP")[0]->old_pointer);
    const Bytes data = file.write();
    Scene scene;
    std::string error;
    // A bad name pointer does not fail the read: the constraint is kept under the empty name and
    // its bodies still resolve.
    ASSERT_TRUE(read_bullet(data.data(), data.size(), scene, error)) << error;
    EXPECT_EQ(scene.constraints.count(""), 1u);
    EXPECT_EQ(scene.constraints.at("").body_b_name, "floor");
}

}  // namespace
}  // namespace morvex
