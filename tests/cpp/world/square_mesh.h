// A small Bullet mesh the round trips of meshes stand on.
#pragma once

#include <btBulletCollisionCommon.h>

namespace morvex {

// A square of two triangles, 10 wide, in the plane y = 0.
struct SquareMesh {
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    const btScalar vertices[12] = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
    btTriangleIndexVertexArray mesh;

    SquareMesh() {
        btIndexedMesh part;
        part.m_numTriangles = 2;
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices);
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = 4;
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices);
        part.m_vertexStride = 3 * sizeof(btScalar);
        mesh.addIndexedMesh(part, PHY_INTEGER);
    }
};

}  // namespace morvex
