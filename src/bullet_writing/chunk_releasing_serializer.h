// Bullet's default serializer frees the chunks it has written only when
// serialization finishes: an allocation that throws half way through would
// lose all of them. This one frees what an unfinished serialization left.
#pragma once

#include <LinearMath/btSerializer.h>

namespace morvex {

struct ChunkReleasingSerializer : btDefaultSerializer {
    // finishSerialization frees the chunks and empties the list.
    ~ChunkReleasingSerializer() override {
        for (int i = 0; i < m_chunkPtrs.size(); ++i) btAlignedFree(m_chunkPtrs[i]);
    }
};

}  // namespace morvex
