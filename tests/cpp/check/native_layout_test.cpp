// The check tells the data Bullet's loader parses with its own layout
// description and without converting records from the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bullet_check/bullet_data_check.h"
#include "bullet_reading/bullet_reader.h"
#include "bullet_writing/bullet_writer.h"
#include "scene/axis_footer.h"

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

enum class Layout { native, converted, refused };

// The check of the data read_bullet hands the loader: without the trailer.
Layout layout(const Bytes& bytes) {
    const auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t length = has_axis_footer(data, bytes.size()) ? bytes.size() - FOOTER_SIZE : bytes.size();
    LoaderPlan plan;
    if (!check_bullet_data(data, length, plan)) return Layout::refused;
    return plan.native_layout ? Layout::native : Layout::converted;
}

TEST(NativeLayout, WrittenDataIsNative) { EXPECT_EQ(layout(written_box("crate")), Layout::native); }

TEST(NativeLayout, OtherLayoutsAreNot) {
    const Bytes bytes = written_box("crate");
    // A field named otherwise, as in other Bullet versions.
    EXPECT_EQ(layout(with_last(bytes, "m_linearDamping", "m_linearDampinG")), Layout::converted);
    // 32-bit pointers, big-endian.
    EXPECT_EQ(layout(with_last(bytes, "BULLETf-v", "BULLETf_v")), Layout::refused);
    EXPECT_EQ(layout(with_last(bytes, "BULLETf-v", "BULLETf-V")), Layout::refused);
    // A "DNA1" after the description, where the loader's scan would read a
    // chunk header past the data.
    Bytes with_chunk_after = bytes;
    with_chunk_after.insert(with_chunk_after.end(), {'D', 'N', 'A', '1'});
    EXPECT_EQ(layout(with_chunk_after), Layout::refused);
    // Not Bullet's header, or another version's.
    EXPECT_EQ(layout(with_last(bytes, "BULLETf-v324", "BLENDEf-v324")), Layout::refused);
    EXPECT_EQ(layout(with_last(bytes, "BULLETf-v324", "BULLETf-v276")), Layout::converted);
    // No layout description, or a cut one.
    EXPECT_EQ(layout(with_last(bytes, "SDNANAME", "SDNANAMF")), Layout::refused);
    EXPECT_EQ(layout(Bytes(bytes.begin(), bytes.end() - 200)), Layout::refused);
    EXPECT_EQ(layout(Bytes(bytes.begin(), bytes.begin() + 11)), Layout::refused);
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
TEST(NativeLayout, BothWaysReadTheSameScene) {
    const Bytes bytes = written_box("crate");
    EXPECT_EQ(rewritten(bytes), bytes);
    EXPECT_EQ(rewritten(with_last(bytes, "m_linearDamping", "m_linearDampinG")), bytes);
}

// A second layout description in a name: the loader's scan passes it before
// it reaches the DNA chunk's, the one the check compares.
TEST(NativeLayout, DescriptionInANameBeforeTheDnaChunk) {
    const Bytes bytes = written_box("SDNANAME");
    EXPECT_EQ(layout(bytes), Layout::native);
    EXPECT_EQ(rewritten(bytes), bytes);
}

// The loader reads a DNA only up to the end of its structs: bytes behind it in
// the DNA chunk leave the data native.
TEST(NativeLayout, PaddingAfterTheDnaIsNotRead) {
    const Bytes bytes = written_box("crate");
    const std::string code = "DNA1";
    Bytes padded = bytes;
    const auto chunk = std::search(padded.begin(), padded.end(), code.begin(), code.end());
    ASSERT_NE(chunk, padded.end());
    const std::size_t length_at = static_cast<std::size_t>(chunk - padded.begin()) + 4;
    std::int32_t length;
    std::memcpy(&length, &padded[length_at], 4);
    const std::size_t dna_end = length_at + 20 + static_cast<std::size_t>(length);
    padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(dna_end), 8, '\0');
    length += 8;
    std::memcpy(&padded[length_at], &length, 4);
    EXPECT_EQ(layout(padded), Layout::native);
    EXPECT_EQ(rewritten(padded), bytes);
}

}  // namespace
}  // namespace morvex
