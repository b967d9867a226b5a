// Runs the Khronos glTF Validator over each file given and prints one JSON
// line per file: its counts of errors, warnings and infos and the text of
// every error and warning, or the validator's refusal of data that is no glTF
// as one error. Buffers in files beside a .gltf are read from there.
import fs from "node:fs";
import path from "node:path";
import validator from "gltf-validator";

async function validate(file) {
    const directory = path.dirname(file);
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: path.basename(file),
        maxIssues: 0,
        externalResourceFunction: (uri) =>
            Promise.resolve(new Uint8Array(fs.readFileSync(path.join(directory, decodeURIComponent(uri))))),
    });
    const shown = report.issues.messages.filter((message) => message.severity <= 1);
    return {
        file,
        errors: report.issues.numErrors,
        warnings: report.issues.numWarnings,
        infos: report.issues.numInfos,
        messages: shown.map((message) => `${message.code} at ${message.pointer}: ${message.message}`),
    };
}

for (const file of process.argv.slice(2)) {
    try {
        console.log(JSON.stringify(await validate(file)));
    } catch (error) {
        console.log(JSON.stringify({ file, errors: 1, warnings: 0, infos: 0, messages: [String(error)] }));
    }
}
