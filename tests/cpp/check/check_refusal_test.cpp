// The reasons the check gives for refusing Bullet data: which rule, at which
// byte, on Bullet's own bytes cut or changed.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bullet_check/bullet_data_check.h"
#include "bullet_check/check_refusal.h"

namespace morvex {
namespace {

using Bytes = std::vector<unsigned char>;

// A sphere, serialized by Bullet: the header, a few chunks, the DNA, ENDB.
Bytes serialized_sphere() {
    btSphereShape sphere(1.0f);
    btDefaultSerializer serializer;
    serializer.startSerialization();
    sphere.serializeSingleShape(&serializer);
    serializer.finishSerialization();
    const unsigned char* start = serializer.getBufferPointer();
    return Bytes(start, start + serializer.getCurrentBufferSize());
}

std::string refusal_of(const Bytes& data) {
    LoaderPlan plan;
    EXPECT_FALSE(check_bullet_data(data.data(), data.size(), plan));
    return plan.refusal;
}

// The offset of the first chunk coded code, after the header.
std::size_t chunk_offset(const Bytes& data, const char* code) {
    for (std::size_t offset = 12; offset + 4 <= data.size(); offset += 4) {
        if (std::memcmp(data.data() + offset, code, 4) == 0) return offset;
    }
    ADD_FAILURE() << "no chunk " << code;
    return 0;
}

void set_i32(Bytes& data, std::size_t offset, std::int32_t value) { std::memcpy(data.data() + offset, &value, 4); }

TEST(CheckRefusal, NumbersWithThousands) {
    EXPECT_EQ(with_thousands(0), "0");
    EXPECT_EQ(with_thousands(999), "999");
    EXPECT_EQ(with_thousands(18184), "18,184");
    EXPECT_EQ(with_thousands(1162690894), "1,162,690,894");
}

TEST(CheckRefusal, EachRuleOfTheFramingNamesItsPlace) {
    const Bytes sphere = serialized_sphere();
    const std::string size = with_thousands(sphere.size());
    const std::size_t first = 12;  // the first chunk follows the header
    Bytes claiming = sphere;
    set_i32(claiming, first + 4, 1162690894);
    Bytes negative = sphere;
    set_i32(negative, first + 4, -5);
    Bytes cut(sphere.begin(), sphere.begin() + 20);
    Bytes no_dna = sphere;
    std::memcpy(no_dna.data() + chunk_offset(no_dna, "DNA1"), "DNA2", 4);
    Bytes wrong_version = sphere;
    wrong_version[10] = 'x';
    Bytes other_tag = sphere;
    other_tag[0] = 'b';
    struct Case {
        const char* label;
        Bytes data;
        std::string reason;
    };
    const Case cases[] = {
        {"empty", {}, "the data has 0 bytes, fewer than the 12 of Bullet's header"},
        {"other tag", other_tag, "the data does not start with Bullet's tag \"BULLET\""},
        {"version", wrong_version, "the header's version, bytes 9 to 11, is not three digits"},
        {"claiming", claiming, "chunk 0 at byte 12 claims 1,162,690,894 bytes; the file has " + size},
        {"negative", negative, "chunk 0 at byte 12 claims a negative length, -5"},
        {"cut in a chunk header", cut, "chunk 0 at byte 12: its header of 24 bytes runs past the end; the file has 20"},
        {"no DNA", no_dna, "no DNA chunk (DNA1) among its 2 chunks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(refusal_of(c.data), c.reason);
    }
}

TEST(CheckRefusal, DataThatPassesHasNoReason) {
    const Bytes sphere = serialized_sphere();
    LoaderPlan plan;
    EXPECT_TRUE(check_bullet_data(sphere.data(), sphere.size(), plan));
    EXPECT_EQ(plan.refusal, "");
}

}  // namespace
}  // namespace morvex
