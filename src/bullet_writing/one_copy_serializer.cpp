/*
 * Holds the serialized chunks until the caller has memory for them. Call finishSerialization
 * first, so that file_size counts the DNA chunk, then move_file_to once.
 */
#include "bullet_writing/one_copy_serializer.h"

#include <cstring>

namespace morvex {

OneCopySerializer::~OneCopySerializer() {
    for (int i = 0; i < m_chunkPtrs.size(); ++i) btAlignedFree(m_chunkPtrs[i]);
}

// What Bullet's finishSerialization does but for the copy into its buffer.
void OneCopySerializer::finishSerialization() {
    // Goes before the clearing, since finishing the DNA chunk still looks up its type in these
    // tables.
    writeDNA();
    mTypes.clear();
    mStructs.clear();
    mTlens.clear();
    mStructReverse.clear();
    mTypeLookup.clear();
    m_skipPointers.clear();
    m_chunkP.clear();
    m_nameMap.clear();
    m_uniquePointers.clear();
}

// The chunks' sizes, summed as they were allocated.
std::size_t OneCopySerializer::file_size() const { return BT_HEADER_LENGTH + static_cast<std::size_t>(m_currentSize); }

void OneCopySerializer::move_file_to(unsigned char* destination) {
    writeHeader(destination);
    unsigned char* end = destination + BT_HEADER_LENGTH;
    for (int i = 0; i < m_chunkPtrs.size(); ++i) {
        // m_length leaves out the chunk header: a payload of 100 bytes copies sizeof(btChunk) +
        // 100.
        const std::size_t length = sizeof(btChunk) + static_cast<std::size_t>(m_chunkPtrs[i]->m_length);
        std::memcpy(end, m_chunkPtrs[i], length);
        end += length;
        btAlignedFree(m_chunkPtrs[i]);
    }
    // Keeps the destructor from freeing the chunks again.
    m_chunkPtrs.clear();
}

}  // namespace morvex
