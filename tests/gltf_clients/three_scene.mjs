// Loads each file given with three.js's GLTFLoader and prints one JSON line
// per file: for every object of the scene that stands for a glTF node, the
// node's index and name, whether it is one of the scene's roots, the object's
// world position, the triangles of the meshes three.js draws for it and its
// descendants, and the physics extension three.js keeps in its userData; or
// the loader's error.
import fs from "node:fs";
import * as THREE from "three";

globalThis.self = globalThis;
// three.js's FileLoader, which reads the data: URI of a .gltf, reports progress with
// the browser's ProgressEvent; node has Event but not that one.
globalThis.ProgressEvent ??= class ProgressEvent extends Event {
    constructor(type, init = {}) {
        super(type);
        Object.assign(this, init);
    }
};
const { GLTFLoader } = await import("three/examples/jsm/loaders/GLTFLoader.js");

function parse(file) {
    const data = fs.readFileSync(file);
    const contents = file.endsWith(".glb") ? data.buffer.slice(data.byteOffset, data.byteOffset + data.length)
                                           : data.toString("utf8");
    return new Promise((resolve, reject) => new GLTFLoader().parse(contents, "", resolve, reject));
}

function drawn_triangles(object) {
    let triangles = 0;
    object.traverse((part) => {
        if (!part.isMesh) return;
        const geometry = part.geometry;
        triangles += (geometry.index ? geometry.index.count : geometry.attributes.position.count) / 3;
    });
    return triangles;
}

function nodes(gltf) {
    const found = [];
    gltf.scene.updateMatrixWorld(true);
    gltf.scene.traverse((object) => {
        const association = gltf.parser.associations.get(object);
        if (!association || association.nodes === undefined) return;
        const position = new THREE.Vector3().setFromMatrixPosition(object.matrixWorld);
        const extensions = object.userData.gltfExtensions || {};
        found.push({
            node: association.nodes,
            name: gltf.parser.json.nodes[association.nodes].name,
            object_name: object.name,
            root: object.parent === gltf.scene,
            position: position.toArray(),
            triangles: drawn_triangles(object),
            physics: extensions.KHR_physics_rigid_bodies || null,
        });
    });
    return found;
}

for (const file of process.argv.slice(2)) {
    try {
        console.log(JSON.stringify({ file, nodes: nodes(await parse(file)) }));
    } catch (error) {
        console.log(JSON.stringify({ file, error: String(error && error.message || error) }));
    }
}
