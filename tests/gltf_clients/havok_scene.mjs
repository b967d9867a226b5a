// Loads each GLB given into Babylon.js with the Havok engine, through the
// rigid-body loader plugin this file is bundled with (`rigid-body-loader`,
// see check_clients.py), steps it 2 s at 60 Hz and prints one JSON line per
// file: every physics body by its node's name with its motion type, mass
// properties and shapes (kind, place in the body, bounding box), its pose
// before and after the steps, and every joint with the limits Havok got; or
// the loader's error. Babylon runs right-handed, so positions and rotations
// are in glTF's own frame.
import fs from "node:fs";
import { createRequire } from "node:module";
import { NullEngine } from "@babylonjs/core/Engines/nullEngine";
import { Scene } from "@babylonjs/core/scene";
import { Logger } from "@babylonjs/core/Misc/logger";
import { Vector3 } from "@babylonjs/core/Maths/math.vector";
import { AppendSceneAsync } from "@babylonjs/core/Loading/sceneLoader";
import { PhysicsBody } from "@babylonjs/core/Physics/v2/physicsBody";
import { PhysicsShapeContainer } from "@babylonjs/core/Physics/v2/physicsShape";
import { HavokPlugin } from "@babylonjs/core/Physics/v2/Plugins/havokPlugin";
import { PhysicsMotionType, PhysicsShapeType } from "@babylonjs/core/Physics/v2/IPhysicsEnginePlugin";
import "@babylonjs/loaders/glTF/2.0";
import { GLTFLoader } from "@babylonjs/loaders/glTF/2.0/glTFLoader";
import HavokPhysics from "@babylonjs/havok";
import { KHR_ImplicitShapes_Plugin, KHR_PhysicsRigidBodies_Plugin } from "rigid-body-loader";

const STEP = 1 / 60;
const STEPS = 120;
// glTF's up is +Y; the converter writes Bullet's gravity of 10 along the scene's down.
const GRAVITY = new Vector3(0, -10, 0);

const MOTION_NAMES = { [PhysicsMotionType.STATIC]: "static", [PhysicsMotionType.ANIMATED]: "kinematic",
                       [PhysicsMotionType.DYNAMIC]: "dynamic" };
const SHAPE_NAMES = { [PhysicsShapeType.SPHERE]: "sphere", [PhysicsShapeType.CAPSULE]: "capsule",
                      [PhysicsShapeType.CYLINDER]: "cylinder", [PhysicsShapeType.BOX]: "box",
                      [PhysicsShapeType.CONVEX_HULL]: "hull", [PhysicsShapeType.MESH]: "mesh",
                      [PhysicsShapeType.CONTAINER]: "container" };

// Babylon logs to standard output, which carries the JSON lines.
Logger.LogLevels = Logger.WarningLogLevel | Logger.ErrorLogLevel;

const require = createRequire(import.meta.url);
const havok = await HavokPhysics({
    wasmBinary: fs.readFileSync(require.resolve("@babylonjs/havok/lib/esm/HavokPhysics.wasm")),
});

GLTFLoader.RegisterExtension("KHR_implicit_shapes", (loader) => new KHR_ImplicitShapes_Plugin(loader));
GLTFLoader.RegisterExtension("KHR_physics_rigid_bodies", (loader) => new KHR_PhysicsRigidBodies_Plugin(loader));

// What the plugin hands Havok, recorded as it is handed over.
let shapesOf = new Map();  // container -> children
let joints = [];
const addChild = PhysicsShapeContainer.prototype.addChild;
PhysicsShapeContainer.prototype.addChild = function (child, translation, rotation, scale) {
    if (!shapesOf.has(this)) shapesOf.set(this, []);
    const box = child.getBoundingBox();
    shapesOf.get(this).push({
        kind: SHAPE_NAMES[child.type] ?? String(child.type),
        translation: translation ? translation.asArray() : [0, 0, 0],
        rotation: rotation ? rotation.asArray() : [0, 0, 0, 1],
        scale: scale ? scale.asArray() : [1, 1, 1],
        min: box.minimum.asArray(),
        max: box.maximum.asArray(),
    });
    return addChild.call(this, child, translation, rotation, scale);
};
const addConstraint = PhysicsBody.prototype.addConstraint;
PhysicsBody.prototype.addConstraint = function (other, constraint) {
    joints.push({
        body: this.transformNode.name,
        connected: other.transformNode.name,
        limits: constraint.limits.map((limit) => ({ axis: limit.axis, min: limit.minLimit ?? null,
                                                    max: limit.maxLimit ?? null })),
    });
    return addConstraint.call(this, other, constraint);
};

function pose(node) {
    node.computeWorldMatrix(true);
    return { position: node.absolutePosition.asArray(), rotation: node.absoluteRotationQuaternion.asArray() };
}

function describe(body) {
    const mass = body.getMassProperties();
    return {
        name: body.transformNode.name,
        motion: MOTION_NAMES[body.getMotionType()],
        mass: mass.mass ?? null,
        inertia: mass.inertia ? mass.inertia.asArray() : null,
        centerOfMass: mass.centerOfMass ? mass.centerOfMass.asArray() : null,
        inertiaOrientation: mass.inertiaOrientation ? mass.inertiaOrientation.asArray() : null,
        shapes: shapesOf.get(body.shape) ?? (body.shape ? [{ kind: SHAPE_NAMES[body.shape.type] }] : []),
        start: pose(body.transformNode),
    };
}

async function simulate(file) {
    shapesOf = new Map();
    joints = [];
    const engine = new NullEngine();
    const scene = new Scene(engine);
    scene.useRightHandedSystem = true;
    scene.enablePhysics(GRAVITY, new HavokPlugin(false, havok));
    try {
        await AppendSceneAsync(new Uint8Array(fs.readFileSync(file)), scene, { pluginExtension: ".glb" });
        const physics = scene.getPhysicsEngine();
        const bodies = physics.getBodies().map((body) => [body, describe(body)]);
        for (let i = 0; i < STEPS; ++i) physics._step(STEP);
        for (const [body, found] of bodies) found.end = pose(body.transformNode);
        return { file, bodies: bodies.map(([, found]) => found), joints };
    } finally {
        scene.dispose();
        engine.dispose();
    }
}

for (const file of process.argv.slice(2)) {
    try {
        console.log(JSON.stringify(await simulate(file)));
    } catch (error) {
        console.log(JSON.stringify({ file, error: String(error && error.stack || error) }));
    }
}
