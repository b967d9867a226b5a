// read_bullet over bytes that Bullet's own serializer wrote.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>

#include "bullet_reading/bullet_reader.h"
#include "scene/axis_footer.h"

namespace morvex {
namespace {

using Bytes = std::vector<unsigned char>;

// A world that exists to be serialized; the members go in reverse order, so
// constraints before the bodies they join and bodies before their shapes.
struct World {
    btDbvtBroadphase broadphase;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btSequentialImpulseConstraintSolver solver;
    // Holds pointers to the four members above, so it has to be declared after them: members are
    // constructed in order of declaration.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints;
    std::vector<std::pair<const void*, std::string>> names;

    // Runs before the members are destroyed, so the world lets go of constraints and bodies while
    // they still exist. Constraints go first, because removing one also updates the bodies it
    // joins.
    ~World() {
        for (auto& constraint : constraints) world.removeConstraint(constraint.get());
        for (auto& body : bodies) world.removeRigidBody(body.get());
    }

    // Takes ownership of the shape, so each call needs a shape of its own. The default mass of 0
    // makes the body static in Bullet.
    btRigidBody* add_body(const char* name, btCollisionShape* shape, float mass = 0.0f,
                          const btVector3& origin = btVector3(0, 0, 0)) {
        shapes.emplace_back(shape);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, btVector3(1, 1, 1));
        info.m_startWorldTransform.setOrigin(origin);
        bodies.emplace_back(new btRigidBody(info));
        world.addRigidBody(bodies.back().get());
        // A null name leaves the body unregistered, while an empty string is registered as a name.
        // UnnamedAndEmptyNames depends on the difference.
        if (name) names.emplace_back(bodies.back().get(), name);
        return bodies.back().get();
    }
    // Takes ownership of the constraint. The bodies it joins should already be in this world,
    // since the destructor removes constraints while those bodies are still alive.
    void add_constraint(const char* name, btTypedConstraint* constraint) {
        constraints.emplace_back(constraint);
        world.addConstraint(constraint);
        if (name) names.emplace_back(constraint, name);
    }
    Bytes serialize() {
        btDefaultSerializer serializer;
        // Names are registered before serializing because the serializer looks them up as it
        // writes each object.
        for (const auto& entry : names) serializer.registerNameForPointer(entry.first, entry.second.c_str());
        world.serialize(&serializer);
        const unsigned char* start = serializer.getBufferPointer();
        // Copied out because the buffer belongs to the serializer and is gone when this function
        // returns.
        return Bytes(start, start + serializer.getCurrentBufferSize());
    }
};

btTransform at(float x, float y, float z) { return btTransform(btQuaternion::getIdentity(), btVector3(x, y, z)); }

// Takes the data by value, so the caller's bytes stay without a trailer and can be used again for
// other cases.
Bytes with_footer(Bytes data, const CoordinateSystem& coordinate_system) {
    unsigned char footer[FOOTER_SIZE];
    write_axis_footer(coordinate_system, footer);
    data.insert(data.end(), footer, footer + FOOTER_SIZE);
    return data;
}

// The trailer of an X axis with direction code 4.
Bytes with_bad_footer(Bytes data) {
    data = with_footer(std::move(data), DEFAULT_COORDINATE_SYSTEM);
    // Counted from the start of the trailer, so it also works for empty data, where the trailer is
    // the whole input.
    data[data.size() - FOOTER_SIZE + 9] = 4;
    return data;
}

// Bullet takes half extents, so this box reads back with extents 1, 2 and 3.
Bytes crate_world() {
    World world;
    world.add_body("crate", new btBoxShape(btVector3(0.5f, 1.0f, 1.5f)), 2.0f, btVector3(1, 0, 0));
    return world.serialize();
}

struct Reading {
    bool ok;
    std::string error;
    Scene scene;
};

// Uses the short overload without options or report. Tests that skip bodies or inspect the report
// call read_bullet directly.
Reading read(const Bytes& data) {
    Reading reading;
    reading.ok = read_bullet(data.data(), data.size(), reading.scene, reading.error);
    return reading;
}

// Compares the whole message, so a change of wording in the reader shows up here. What a failed
// read leaves in the scene is not checked.
void expect_error(const Bytes& data, const std::string& message) {
    const Reading reading = read(data);
    EXPECT_FALSE(reading.ok);
    EXPECT_EQ(reading.error, message);
}

const char* const UNPARSABLE = "Can't parse input as bullet data";

TEST(ReadBullet, InputsWithoutBulletDataCannotBeParsed) {
    const Bytes crate = crate_world();
    const Bytes lone_footer = with_footer({}, DEFAULT_COORDINATE_SYSTEM);
    // Bullet's file header is 12 bytes long. This case is a complete header with nothing after it;
    // those of 11 bytes stop one short of it.
    const Bytes header_only(crate.begin(), crate.begin() + 12);
    const Bytes cases[] = {
        {},
        Bytes(crate.begin(), crate.begin() + 11),
        lone_footer,
        with_footer(Bytes(crate.begin(), crate.begin() + 11), DEFAULT_COORDINATE_SYSTEM),
        header_only,
        Bytes(100, 'x'),
        Bytes(crate.begin(), crate.begin() + 100),
    };
    for (const Bytes& data : cases) {
        // The size tells which case failed, as the byte vectors have no names.
        SCOPED_TRACE(data.size());
        expect_error(data, UNPARSABLE);
    }
}

TEST(ReadBullet, TrailerIsReadBeforeTheData) {
    Bytes double_crate = crate_world();
    // Byte 6 of the header states the precision. Even with that changed, the fault in the trailer
    // is the one reported.
    double_crate[6] = 'd';
    const Bytes cases[] = {with_bad_footer({}), with_bad_footer({'B'}), with_bad_footer(Bytes(100, 'x')),
                           with_bad_footer(crate_world()), with_bad_footer(double_crate)};
    // These inputs range from nothing to a valid world. The same error for each shows that the
    // trailer is judged before the data in front of it, even where that data could not be parsed.
    for (const Bytes& data : cases) {
        SCOPED_TRACE(data.size());
        expect_error(data, "Invalid axis direction in bullet footer 0x4");
    }
}

TEST(ReadBullet, CoordinateSystemComesFromTheTrailer) {
    const Bytes crate = crate_world();
    const CoordinateSystem forward_right_up = {AxisDirection::forward, AxisDirection::right, AxisDirection::up};
    struct Case {
        Bytes data;
        CoordinateSystem expected;
    };
    const Case cases[] = {
        {crate, DEFAULT_COORDINATE_SYSTEM},
        {with_footer(crate, DEFAULT_COORDINATE_SYSTEM), DEFAULT_COORDINATE_SYSTEM},
        {with_footer(crate, forward_right_up), forward_right_up},
    };
    // The expected body is the same for each frame: the reader records the coordinate system and
    // does not convert positions or extents to it.
    for (const Case& c : cases) {
        const Reading reading = read(c.data);
        ASSERT_TRUE(reading.ok) << reading.error;
        EXPECT_EQ(reading.scene.coordinate_system, c.expected);
        // Fatal, so that the lookup with at() below cannot throw.
        ASSERT_EQ(reading.scene.bodies.count("crate"), 1u);
        const Body& body = reading.scene.bodies.at("crate");
        EXPECT_EQ(body.type, BodyType::dynamic);
        EXPECT_EQ(body.mass, 2.0f);
        EXPECT_EQ(body.transform.translation.x, 1.0f);
        const Vec3 extents = std::get<BoxParameters>(body.shape.parameters).extents;
        // Compared with a tolerance because Bullet keeps a box's half extents less its collision
        // margin, and putting the margin back can round.
        EXPECT_FLOAT_EQ(extents.x, 1.0f);
        EXPECT_FLOAT_EQ(extents.y, 2.0f);
        EXPECT_FLOAT_EQ(extents.z, 3.0f);
    }
}

Bytes world_with_gravity(const btVector3& gravity) {
    World world;
    world.world.setGravity(gravity);
    world.add_body("crate", new btBoxShape(btVector3(0.5f, 1.0f, 1.5f)), 2.0f);
    return world.serialize();
}

// Without the trailer, gravity straight down one axis makes that axis up;
// any other gravity keeps the fixed frame. The trailer wins over gravity.
TEST(ReadBullet, WithoutTheTrailerGravityTellsTheUpAxis) {
    using D = AxisDirection;
    struct Case {
        btVector3 gravity;
        CoordinateSystem expected;
    };
    const float nan = std::nanf("");
    // The components are compared with zero exactly: -0.0 counts as zero, but -1e-30 already makes
    // the gravity slanted. The component along the axis has to be negative, so gravity of +10,
    // zero or NaN falls back to the fixed frame. Gravity down Z has the same result as that
    // fallback.
    const Case cases[] = {
        {{0, -10, 0}, DEFAULT_COORDINATE_SYSTEM},
        {{0, -9.81f, 0}, DEFAULT_COORDINATE_SYSTEM},
        {{-0.0f, -10, -0.0f}, DEFAULT_COORDINATE_SYSTEM},
        {{0, 0, -10}, NO_FOOTER_COORDINATE_SYSTEM},
        {{-10, 0, 0}, {D::up, D::backward, D::right}},
        {{0, 0, 0}, NO_FOOTER_COORDINATE_SYSTEM},
        {{0, 10, 0}, NO_FOOTER_COORDINATE_SYSTEM},
        {{10, 0, 0}, NO_FOOTER_COORDINATE_SYSTEM},
        {{0, -10, -1}, NO_FOOTER_COORDINATE_SYSTEM},
        {{-1e-30f, -10, 0}, NO_FOOTER_COORDINATE_SYSTEM},
        {{0, nan, 0}, NO_FOOTER_COORDINATE_SYSTEM},
        {{nan, -10, 0}, NO_FOOTER_COORDINATE_SYSTEM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gravity " << c.gravity.x() << " " << c.gravity.y() << " "
                                        << c.gravity.z());
        const Bytes data = world_with_gravity(c.gravity);
        const Reading reading = read(data);
        ASSERT_TRUE(reading.ok) << reading.error;
        EXPECT_EQ(reading.scene.coordinate_system, c.expected);
        EXPECT_EQ(reading.scene.bodies.count("crate"), 1u);
        const CoordinateSystem forward_right_up = {D::forward, D::right, D::up};
        // The same bytes with a trailer, so the change of frame can come from nothing else.
        EXPECT_EQ(read(with_footer(data, forward_right_up)).scene.coordinate_system, forward_right_up);
    }
}

// The world record's chunk coded as an array of bytes: no world record.
TEST(ReadBullet, WithoutTheTrailerOrAWorldRecordTheFrameIsFixed) {
    // With its world record, this gravity would give DEFAULT_COORDINATE_SYSTEM, as the test above
    // shows.
    Bytes data = world_with_gravity(btVector3(0, -10, 0));
    const char code[] = "DWLD";
    // The search stops at code + 4 to leave out the terminating zero of the array.
    const auto world_chunk = std::search(data.begin(), data.end(), code, code + 4);
    // Fatal, since the copy below would otherwise write at the end iterator.
    ASSERT_NE(world_chunk, data.end());
    // The code has to occur just once, or the copy might change other bytes than those of the
    // world's chunk.
    ASSERT_EQ(std::search(world_chunk + 4, data.end(), code, code + 4), data.end());
    // The new code is four bytes as well, so no offset or length in the file moves.
    std::copy_n("ARAY", 4, world_chunk);
    const Reading reading = read(data);
    ASSERT_TRUE(reading.ok) << reading.error;
    EXPECT_EQ(reading.scene.coordinate_system, NO_FOOTER_COORDINATE_SYSTEM);
    EXPECT_EQ(reading.scene.bodies.count("crate"), 1u);
}

// A world without bodies is still a successful read, unlike input that cannot be parsed.
TEST(ReadBullet, EmptyWorldKeepsTheCoordinateSystem) {
    const CoordinateSystem up_forward_right = {AxisDirection::up, AxisDirection::forward, AxisDirection::right};
    const Reading reading = read(with_footer(World().serialize(), up_forward_right));
    ASSERT_TRUE(reading.ok) << reading.error;
    EXPECT_EQ(reading.scene.coordinate_system, up_forward_right);
    EXPECT_TRUE(reading.scene.bodies.empty());
    EXPECT_TRUE(reading.scene.constraints.empty());
}

// The records say which precision they hold; a header that says otherwise
// changes nothing.
TEST(ReadBullet, PrecisionComesFromTheRecords) {
    Bytes crate = crate_world();
    // Guards the premise that Bullet is built here in single precision. In a double precision
    // build the next line would change nothing.
    ASSERT_EQ(crate[6], 'f');
    crate[6] = 'd';
    // A proper header that says double, followed by 188 bytes of filler: with no records to go by,
    // the header does not help.
    Bytes double_garbage(crate.begin(), crate.begin() + 12);
    double_garbage.resize(200, 'x');
    const Reading reading = read(crate);
    EXPECT_TRUE(reading.ok) << reading.error;
    EXPECT_EQ(reading.scene.bodies.count("crate"), 1u);
    expect_error(double_garbage, UNPARSABLE);
}

TEST(ReadBullet, InputIsNeverWritten) {
    const Bytes crate = with_footer(crate_world(), DEFAULT_COORDINATE_SYSTEM);
    // The loader rewrites the byte order mark of its buffer.
    Bytes unmarked = crate_world();
    // Byte 8 is the mark, 'v' in little-endian data. With another value there, a loader working on
    // the caller's buffer would leave a visible change.
    ASSERT_EQ(unmarked[8], 'v');
    unmarked[8] = 'x';
    for (const Bytes& original : {crate, unmarked, Bytes(64, 'x')}) {
        // A second copy is handed to the reader, so that original keeps the bytes to compare with.
        const Bytes data = original;
        Scene scene;
        std::string error;
        // The result is ignored: the bytes have to stay the same whether the read succeeds or
        // fails.
        read_bullet(data.data(), data.size(), scene, error);
        EXPECT_EQ(data, original);
    }
}

// The data is a reservation of address space of which only the page with the
// trailer can be touched: anything that read or copied the rest would crash.
class HugeInput : public ::testing::Test {
protected:
    // 2^31, one more than a signed 32-bit int can hold. The shift is done in size_t because 1 <<
    // 31 would not fit an int.
    static constexpr std::size_t TWO_GIB = std::size_t(1) << 31;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // The spare pages leave room for a trailer past the two gibibytes and for the second page that
    // open_tail unlocks.
    const std::size_t reserved = TWO_GIB + 4 * page;
    // Stays null if the mapping fails, which TearDown checks before it unmaps.
    unsigned char* base = nullptr;

    void SetUp() override {
        // PROT_NONE makes any access fault, and MAP_NORESERVE asks the system not to set swap
        // space aside for a range that stays almost untouched.
        void* mapping = mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        ASSERT_NE(mapping, MAP_FAILED);
        base = static_cast<unsigned char*>(mapping);
    }
    void TearDown() override {
        if (base) munmap(base, reserved);
    }
    // Makes the last 16 bytes of `length` bytes readable and returns them.
    unsigned char* open_tail(std::size_t length) {
        // mprotect needs an address on a page boundary, so the trailer's start is rounded down.
        // For TWO_GIB that is the last page below the limit; with the trailer added it is the page
        // that starts at the limit. Two pages are unlocked so that a trailer crossing a boundary
        // would be covered.
        const std::size_t first_page = (length - FOOTER_SIZE) / page * page;
        EXPECT_EQ(mprotect(base + first_page, 2 * page, PROT_READ | PROT_WRITE), 0);
        return base + length - FOOTER_SIZE;
    }
    std::string read_length(std::size_t length) {
        Scene scene;
        std::string error;
        EXPECT_FALSE(read_bullet(base, length, scene, error));
        return error;
    }
};

TEST_F(HugeInput, BulletDataOfTwoGibibytesIsRefusedBeforeItIsRead) {
    const std::string message = "Bullet data of 2147483648 bytes or more is not supported";
    // Fresh anonymous memory is zero, so the tail holds no trailer and the whole length counts as
    // Bullet data.
    open_tail(TWO_GIB);
    EXPECT_EQ(read_length(TWO_GIB), message);
    // With a trailer the total is 16 bytes longer, but the Bullet data is still exactly 2^31 bytes
    // and is refused.
    write_axis_footer(DEFAULT_COORDINATE_SYSTEM, open_tail(TWO_GIB + FOOTER_SIZE));
    EXPECT_EQ(read_length(TWO_GIB + FOOTER_SIZE), message);
    // Changes one byte of the trailer written above. Its error now replaces the one about size, so
    // the trailer is judged before the length.
    open_tail(TWO_GIB + FOOTER_SIZE)[9] = 7;
    EXPECT_EQ(read_length(TWO_GIB + FOOTER_SIZE), "Invalid axis direction in bullet footer 0x7");
}

TEST(ReadBullet, BodiesInFileOrderFirstNameWins) {
    World world;
    world.add_body("twin", new btSphereShape(1.0f));
    world.add_body("twin", new btSphereShape(2.0f));
    world.add_body("other", new btSphereShape(3.0f));
    const Reading reading = read(world.serialize());
    ASSERT_TRUE(reading.ok) << reading.error;
    ASSERT_EQ(reading.scene.bodies.size(), 2u);
    // The radii tell the twins apart: 1 is the first in the file, 2 the one that was dropped.
    EXPECT_EQ(std::get<SphereParameters>(reading.scene.bodies.at("twin").shape.parameters).radius, 1.0f);
}

// Dropping the second twin does not hide its unsupported shape. The 0x1c is 28, Bullet's type
// number for a static plane, and #1 is the body's position in the file, counted from zero.
TEST(ReadBullet, DroppedDuplicateIsStillDecoded) {
    World world;
    world.add_body("twin", new btSphereShape(1.0f));
    world.add_body("twin", new btStaticPlaneShape(btVector3(0, 1, 0), 0.0f));
    expect_error(world.serialize(), "Unknown type 0x1c for shape twin (#1)");
}

TEST(ReadBullet, UnnamedAndEmptyNames) {
    World world;
    btRigidBody* unnamed = world.add_body(nullptr, new btSphereShape(1.0f), 1.0f);
    btRigidBody* empty = world.add_body("", new btSphereShape(2.0f), 1.0f);
    world.add_constraint("joint", new btGeneric6DofConstraint(*unnamed, *empty, at(0, 0, 0), at(0, 0, 0), true));
    const Reading reading = read(world.serialize());
    ASSERT_TRUE(reading.ok) << reading.error;
    ASSERT_EQ(reading.scene.bodies.size(), 2u);
    ASSERT_EQ(reading.scene.bodies.count(""), 1u);
    EXPECT_EQ(std::get<SphereParameters>(reading.scene.bodies.at("").shape.parameters).radius, 2.0f);
    // The bodies are sorted by name and the empty name comes first, so the last entry is the one
    // with the made-up name.
    const std::string made_up = reading.scene.bodies.rbegin()->first;
    // Just the prefix is compared, because the rest differs from run to run. Calling rfind with
    // position 0 tests whether the string starts with it.
    EXPECT_EQ(made_up.rfind("unnamed-0x", 0), 0u) << made_up;
    const Constraint& joint = reading.scene.constraints.at("joint");
    // The joint has to use the very name made up for the body, or the reference would lead
    // nowhere.
    EXPECT_EQ(joint.body_a_name, made_up);
    EXPECT_EQ(joint.body_b_name, "");
}

// The number in each message is the constraint's position in the file, with valid ones counted:
// the hinge is #1 because a proper 6dof constraint precedes it. The spring variant is refused
// although its class derives from the 6dof one.
TEST(ReadBullet, ConstraintsMustBeSixDofBetweenTwoFileBodies) {
    struct Case {
        void (*build)(World&);
        std::string message;
    };
    const Case cases[] = {
        {[](World& w) {
             btRigidBody* a = w.add_body("a", new btSphereShape(1.0f), 1.0f);
             btRigidBody* b = w.add_body("b", new btSphereShape(1.0f), 1.0f);
             w.add_constraint("six", new btGeneric6DofConstraint(*a, *b, at(0, 0, 0), at(0, 0, 0), true));
             w.add_constraint("hinge", new btHingeConstraint(*a, *b, btVector3(0, 0, 0), btVector3(0, 0, 0),
                                                             btVector3(0, 0, 1), btVector3(0, 0, 1)));
         },
         "Constraint hinge (#1) is not 6dof, but we only support those"},
        {[](World& w) {
             btRigidBody* a = w.add_body("a", new btSphereShape(1.0f), 1.0f);
             btRigidBody* b = w.add_body("b", new btSphereShape(1.0f), 1.0f);
             w.add_constraint("spring", new btGeneric6DofSpringConstraint(*a, *b, at(0, 0, 0), at(0, 0, 0), true));
         },
         "Constraint spring (#0) is not 6dof, but we only support those"},
        // Bullet joins a one-body constraint to its fixed body, which is never serialized.
        {[](World& w) {
             btRigidBody* b = w.add_body("b", new btSphereShape(1.0f), 1.0f);
             w.add_constraint("alone", new btGeneric6DofConstraint(*b, at(0, 0, 0), true));
         },
         "Constraint alone (#0) does not have body A specified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new world for each case, so that the positions in the messages start again from zero.
        World world;
        c.build(world);
        expect_error(world.serialize(), c.message);
    }
}

// A constraint on a body that is left out goes with it.
TEST(ReadBullet, ConstraintsOnLeftOutBodiesAreLeftOut) {
    World world;
    // World comes to own the compound through add_body, but a compound does not own its children.
    // The loop at the end of the test deletes them.
    auto* pair = new btCompoundShape();
    pair->addChildShape(at(-1, 0, 0), new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)));
    pair->addChildShape(at(1, 0, 0), new btSphereShape(0.5f));
    btRigidBody* left_out = world.add_body("pair", pair, 1.0f);
    btRigidBody* crate = world.add_body("crate", new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)), 1.0f);
    world.add_constraint("joint", new btGeneric6DofConstraint(*left_out, *crate, at(0, 0, 0), at(0, 0, 0), true));
    const Bytes data = world.serialize();
    Scene scene;
    ReadingReport report;
    std::string error;
    // With default options an unsupported body fails the whole read.
    EXPECT_FALSE(read_bullet(data.data(), data.size(), ReadingOptions(), scene, report, error));
    EXPECT_EQ(error, "Body pair (#0) compound shape with 2 elements (!= 1) is not supported");
    ReadingOptions skipping;
    // With skipping on, the same bytes read successfully, and what was dropped is listed in the
    // report under its reason.
    skipping.skip_unsupported = true;
    Scene rest;
    ReadingReport left;
    ASSERT_TRUE(read_bullet(data.data(), data.size(), skipping, rest, left, error)) << error;
    EXPECT_EQ(rest.bodies.count("crate"), 1u);
    EXPECT_TRUE(rest.constraints.empty());
    // Two separate entries: the compound for its own sake, and the joint because one of its bodies
    // is gone.
    ASSERT_EQ(left.left_out.size(), 2u);
    EXPECT_EQ(left.left_out.at(LEFT_OUT_COMPOUNDS).names, std::vector<std::string>{"pair"});
    EXPECT_EQ(left.left_out.at(LEFT_OUT_JOINED).names, std::vector<std::string>{"joint"});
    for (auto* compound_child : {pair->getChildShape(0), pair->getChildShape(1)}) delete compound_child;
}

// A multibody's links are not rigid bodies; the document says nothing of it,
// the report counts it.
TEST(ReadBullet, MultibodiesAreCounted) {
    btDbvtBroadphase broadphase;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btMultiBodyConstraintSolver solver;
    btMultiBodyDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    btMultiBody multibody(1, 1.0f, btVector3(1, 1, 1), false, false);
    multibody.setupRevolute(0, 1.0f, btVector3(1, 1, 1), -1, btQuaternion::getIdentity(), btVector3(0, 0, 1),
                            btVector3(0, 0, 0), btVector3(0, 0, 0));
    multibody.finalizeMultiDof();
    world.addMultiBody(&multibody);
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    btRigidBody crate(1.0f, nullptr, &box, btVector3(1, 1, 1));
    world.addRigidBody(&crate);
    btDefaultSerializer serializer;
    serializer.registerNameForPointer(&crate, "crate");
    world.serialize(&serializer);
    world.removeRigidBody(&crate);
    world.removeMultiBody(&multibody);
    const Bytes data(serializer.getBufferPointer(), serializer.getBufferPointer() + serializer.getCurrentBufferSize());
    for (ReadingPath path : {ReadingPath::loader, ReadingPath::native}) {
        ReadingOptions options;
        options.reading_path = path;
        Scene scene;
        ReadingReport report;
        std::string error;
        ASSERT_TRUE(read_bullet(data.data(), data.size(), options, scene, report, error)) << error;
        EXPECT_EQ(scene.bodies.count("crate"), 1u);
        ASSERT_EQ(report.left_out.count(LEFT_OUT_MULTIBODIES), 1u);
        EXPECT_EQ(report.left_out.at(LEFT_OUT_MULTIBODIES).count, 1u);
    }
}

}  // namespace
}  // namespace morvex
