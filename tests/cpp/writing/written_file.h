// Writes a Scene with write_bullet and reads the result back through Bullet's
// own file parser and world importer, so that tests see what Bullet received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <BulletFileLoader/btBulletFile.h>
#include <BulletWorldImporter/btBulletWorldImporter.h>
#include <btBulletDynamicsCommon.h>

#include "bullet_writing/bullet_writer.h"
#include "scene/axis_footer.h"

namespace morvex {

// write_bullet's output; empty, with a test failure, when the scene is refused.
inline std::vector<char> write_scene(const Scene& scene) {
    std::vector<char> bytes;
    std::string error;
    if (!write_bullet(scene, bytes, error)) {
        ADD_FAILURE() << "write_bullet refused the scene: " << error;
        bytes.clear();
    }
    return bytes;
}

// The Bullet data in front of the trailer, as a mutable copy: both readers
// may work on their buffer in place.
inline std::vector<char> bullet_part(const std::vector<char>& bytes) {
    if (bytes.size() < FOOTER_SIZE) return {};
    return std::vector<char>(bytes.begin(), bytes.end() - FOOTER_SIZE);
}

inline bool has_name(const char* name, const std::string& expected) { return name && expected == name; }

// The records Bullet's parser makes of the written data; pointers between
// records are resolved, names included.
class ParsedFile {
public:
    explicit ParsedFile(const std::vector<char>& bytes) : data_(bullet_part(bytes)) {
        if (data_.empty()) return;
        file_ = std::make_unique<bParse::btBulletFile>(data_.data(), static_cast<int>(data_.size()));
        if (file_->ok()) file_->parse(false);
    }

    bool ok() const { return file_ && file_->ok(); }
    bParse::btBulletFile& file() { return *file_; }

    const btRigidBodyFloatData* rigid_body(const std::string& name) const {
        for (int i = 0; ok() && i < file_->m_rigidBodies.size(); ++i) {
            const auto* body = reinterpret_cast<const btRigidBodyFloatData*>(file_->m_rigidBodies[i]);
            if (has_name(body->m_collisionObjectData.m_name, name)) return body;
        }
        ADD_FAILURE() << "no rigid body record named " << name;
        return nullptr;
    }

    // The record of the shape the named body points to.
    const btCollisionShapeData* shape_of(const std::string& name) const {
        const btRigidBodyFloatData* body = rigid_body(name);
        return body ? static_cast<const btCollisionShapeData*>(body->m_collisionObjectData.m_collisionShape) : nullptr;
    }

    // Every constraint record starts with the fields of btTypedConstraintData.
    const btTypedConstraintData* constraint(const std::string& name) const {
        for (int i = 0; ok() && i < file_->m_constraints.size(); ++i) {
            const auto* constraint = reinterpret_cast<const btTypedConstraintData*>(file_->m_constraints[i]);
            if (has_name(constraint->m_name, name)) return constraint;
        }
        ADD_FAILURE() << "no constraint record named " << name;
        return nullptr;
    }

private:
    std::vector<char> data_;  // the parser reads and may swap in place
    std::unique_ptr<bParse::btBulletFile> file_;
};

// The objects Bullet's world importer rebuilds from the written data, in no
// world. The importer leaves its objects alive until deleteAllData.
class ImportedWorld {
public:
    explicit ImportedWorld(const std::vector<char>& bytes) : data_(bullet_part(bytes)), importer_(nullptr) {
        loaded_ = !data_.empty() && importer_.loadFileFromMemory(data_.data(), static_cast<int>(data_.size()));
    }
    ImportedWorld(const ImportedWorld&) = delete;
    ImportedWorld& operator=(const ImportedWorld&) = delete;
    ~ImportedWorld() { importer_.deleteAllData(); }

    bool loaded() const { return loaded_; }
    btBulletWorldImporter& importer() { return importer_; }

    btRigidBody* rigid_body(const std::string& name) {
        btRigidBody* body = importer_.getRigidBodyByName(name.c_str());
        if (!body) ADD_FAILURE() << "no imported rigid body named " << name;
        return body;
    }

    btTypedConstraint* constraint(const std::string& name) {
        btTypedConstraint* constraint = importer_.getConstraintByName(name.c_str());
        if (!constraint) ADD_FAILURE() << "no imported constraint named " << name;
        return constraint;
    }

private:
    std::vector<char> data_;
    btBulletWorldImporter importer_;
    bool loaded_ = false;
};

}  // namespace morvex
