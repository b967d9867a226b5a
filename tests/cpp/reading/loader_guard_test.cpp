// has_native_layout tells the data Bullet's loader parses with its own layout
// description and without converting records from the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bullet_reading/bullet_reader.h"
#include "bullet_reading/loader_guard.h"
#include "bullet_writing/bullet_writer.h"

namespace morvex {
namespace {

using Bytes = std::vector<char>;

Bytes written_box(const std::string& name) {
    Scene scene;
    Body box;
    box.type = BodyType::dynamic;
    box.mass = 1.0f;
    box.shape.parameters = BoxParameters{{1, 1, 1}};
    insert_body(scene, name, std::move(box));
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(write_bullet(scene, bytes, error)) << error;
    return bytes;
}

Bytes with_last(Bytes bytes, const std::string& old_text, const std::string& new_text) {
    const auto found = std::find_end(bytes.begin(), bytes.end(), old_text.begin(), old_text.end());
    EXPECT_NE(found, bytes.end()) << old_text;
    if (found != bytes.end()) std::copy(new_text.begin(), new_text.end(), found);
    return bytes;
}

bool native(const Bytes& bytes) { return has_native_layout(bytes.data(), bytes.size()); }

TEST(LoaderGuard, WrittenDataIsNative) { EXPECT_TRUE(native(written_box("crate"))); }

TEST(LoaderGuard, OtherLayoutsAreNot) {
    const Bytes bytes = written_box("crate");
    // A field named otherwise, as in other Bullet versions.
    EXPECT_FALSE(native(with_last(bytes, "m_linearDamping", "m_linearDampinG")));
    // 32-bit pointers, big-endian.
    EXPECT_FALSE(native(with_last(bytes, "BULLETf-v", "BULLETf_v")));
    EXPECT_FALSE(native(with_last(bytes, "BULLETf-v", "BULLETf-V")));
    // A second layout description, which the loader might take instead.
    EXPECT_FALSE(native(written_box("SDNANAME")));
    // A "DNA1" after the description, which makes the loader's scan drop it.
    Bytes with_chunk_after = bytes;
    with_chunk_after.insert(with_chunk_after.end(), {'D', 'N', 'A', '1'});
    EXPECT_FALSE(native(with_chunk_after));
    // Not Bullet's header, or another version's.
    EXPECT_FALSE(native(with_last(bytes, "BULLETf-v324", "BLENDEf-v324")));
    EXPECT_FALSE(native(with_last(bytes, "BULLETf-v324", "BULLETf-v276")));
    // No layout description, or a cut one.
    EXPECT_FALSE(native(with_last(bytes, "SDNANAME", "SDNANAMF")));
    EXPECT_FALSE(native(Bytes(bytes.begin(), bytes.end() - 200)));
    EXPECT_FALSE(native(Bytes(bytes.begin(), bytes.begin() + 11)));
}

// Read back and written again: the bytes of what read_bullet made of the data.
Bytes rewritten(const Bytes& bytes) {
    Scene scene;
    std::string error;
    EXPECT_TRUE(read_bullet(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), scene, error))
        << error;
    Bytes again;
    EXPECT_TRUE(write_bullet(scene, again, error)) << error;
    return again;
}

// The native data goes through the loader with its own layout description,
// the other through its search and conversion: both read to the same scene.
TEST(LoaderGuard, BothWaysReadTheSameScene) {
    const Bytes bytes = written_box("crate");
    EXPECT_EQ(rewritten(bytes), bytes);
    EXPECT_EQ(rewritten(with_last(bytes, "m_linearDamping", "m_linearDampinG")), bytes);
}

}  // namespace
}  // namespace morvex
