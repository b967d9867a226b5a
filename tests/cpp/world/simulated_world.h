// Bullet worlds for round trips: one written by Bullet's own serializer, and
// what Bullet's importer rebuilds from data in a world of Bullet's default
// setup, which it gives the data's gravity and solver settings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <BulletWorldImporter/btBulletWorldImporter.h>
#include <btBulletDynamicsCommon.h>

namespace morvex {

struct DefaultWorld {
    btDbvtBroadphase broadphase;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

// A world a test fills and Bullet serializes, as an application would.
class SerializedWorld {
public:
    SerializedWorld() = default;
    SerializedWorld(const SerializedWorld&) = delete;
    SerializedWorld& operator=(const SerializedWorld&) = delete;
    ~SerializedWorld() {
        for (const auto& constraint : constraints_) objects_.world.removeConstraint(constraint.get());
        for (int i = objects_.world.getNumCollisionObjects() - 1; i >= 0; --i)
            objects_.world.removeCollisionObject(objects_.world.getCollisionObjectArray()[i]);
    }

    btDiscreteDynamicsWorld& world() { return objects_.world; }

    // A body of the shape, owned here, named in the serializer, added to the world.
    btRigidBody& add_body(const std::string& name, std::unique_ptr<btCollisionShape> shape, btScalar mass,
                          const btVector3& origin) {
        btVector3 inertia(0, 0, 0);
        if (mass != 0) shape->calculateLocalInertia(mass, inertia);
        bodies_.push_back(std::make_unique<btRigidBody>(mass, nullptr, shape.get(), inertia));
        btRigidBody& body = *bodies_.back();
        body.setWorldTransform(btTransform(btQuaternion::getIdentity(), origin));
        names_.push_back(std::make_unique<std::string>(name));
        serializer_.registerNameForPointer(&body, names_.back()->c_str());
        shapes_.push_back(std::move(shape));
        objects_.world.addRigidBody(&body);
        return body;
    }

    // A plain collision object of the shape, owned here, named in the
    // serializer, added to the world.
    btCollisionObject& add_collision_object(const std::string& name, std::unique_ptr<btCollisionShape> shape,
                                            const btTransform& placement) {
        collision_objects_.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject& object = *collision_objects_.back();
        object.setCollisionShape(shape.get());
        object.setWorldTransform(placement);
        names_.push_back(std::make_unique<std::string>(name));
        serializer_.registerNameForPointer(&object, names_.back()->c_str());
        shapes_.push_back(std::move(shape));
        objects_.world.addCollisionObject(&object);
        return object;
    }

    // A constraint, owned here, named in the serializer, added to the world.
    btTypedConstraint& add_constraint(const std::string& name, std::unique_ptr<btTypedConstraint> constraint,
                                      bool disable_collisions) {
        constraints_.push_back(std::move(constraint));
        names_.push_back(std::make_unique<std::string>(name));
        serializer_.registerNameForPointer(constraints_.back().get(), names_.back()->c_str());
        objects_.world.addConstraint(constraints_.back().get(), disable_collisions);
        return *constraints_.back();
    }

    // The data Bullet's serializer writes of the world.
    std::vector<char> serialized() {
        objects_.world.serialize(&serializer_);
        const auto* bytes = reinterpret_cast<const char*>(serializer_.getBufferPointer());
        return std::vector<char>(bytes, bytes + serializer_.getCurrentBufferSize());
    }

private:
    DefaultWorld objects_;
    btDefaultSerializer serializer_;
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
    std::vector<std::unique_ptr<btCollisionObject>> collision_objects_;
    std::vector<std::unique_ptr<btTypedConstraint>> constraints_;
    std::vector<std::unique_ptr<std::string>> names_;
};

// What Bullet's importer rebuilds from the data (an axis trailer at its end
// is not read), in a default world.
class ImportedDefaultWorld {
public:
    explicit ImportedDefaultWorld(std::vector<char> data) : data_(std::move(data)), importer_(&objects_.world) {
        loaded_ = !data_.empty() && importer_.loadFileFromMemory(data_.data(), static_cast<int>(data_.size()));
    }
    ImportedDefaultWorld(const ImportedDefaultWorld&) = delete;
    ImportedDefaultWorld& operator=(const ImportedDefaultWorld&) = delete;
    ~ImportedDefaultWorld() { importer_.deleteAllData(); }

    bool loaded() const { return loaded_; }
    btDiscreteDynamicsWorld& world() { return objects_.world; }
    btBulletWorldImporter& importer() { return importer_; }

    btTypedConstraint& constraint(int index) { return *importer_.getConstraintByIndex(index); }
    std::string constraint_name(int index) {
        const char* name = importer_.getNameForPointer(importer_.getConstraintByIndex(index));
        return name ? name : "";
    }

    const btRigidBody& body(int index) { return *static_cast<const btRigidBody*>(importer_.getRigidBodyByIndex(index)); }
    std::string name(int index) {
        const char* name = importer_.getNameForPointer(importer_.getRigidBodyByIndex(index));
        return name ? name : "";
    }

    void step(double seconds) {
        const btScalar step = btScalar(1) / 60;
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) objects_.world.stepSimulation(step, 1, step);
    }

private:
    std::vector<char> data_;
    DefaultWorld objects_;
    btBulletWorldImporter importer_;
    bool loaded_ = false;
};

}  // namespace morvex
