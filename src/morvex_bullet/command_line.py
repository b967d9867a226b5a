"""The morvex-bullet command: converts scene files between JSON and Bullet's .bullet format,
describes, checks and draws them."""
import argparse
import contextlib
import os
import signal
import sys
import threading
from typing import Any, Callable, Iterator, List, Optional, Sequence, Tuple

import _morvex_bullet_api

from .batch import (FILE_ERRORS, SUFFIXES, convert_file, error_message, local_pool, outcomes, output_path,
                    read_source, shown_name)
from .document_files import document_from_data, replacing
from .left_out import left_out_text
from .output_writing import STDOUT_NAME, write_standard_text
from .schema import PHYSICS_02, SCHEMA_NAMES
from .validation import FileReport, validate_file, validate_files, validation_pool
from .version import VERSION

DESCRIPTION = """\
Converts rigid-body physics scenes between JSON documents and the binary .bullet
files of the Bullet physics library, and describes, checks and draws them.
Quiet on success; each failure is one line on standard error naming the file.
Exit status: 0 when every file succeeded, 1 when one failed, 2 for a usage error.
Ctrl-C stops a run, leaving no partly written file; the status is then 130."""

EPILOG = """\
examples:
  morvex-bullet to-bullet scene.json                 writes scene.bullet beside it
  morvex-bullet to-bullet -f scene.json              replaces an existing scene.bullet
  morvex-bullet to-json scene.bullet -o - --indent 2 prints the document
  morvex-bullet to-bullet -d out -j 4 scenes/*.json  one out/NAME.bullet per file
  morvex-bullet to-gltf scene.bullet                 writes scene.glb beside it
  morvex-bullet to-gltf scene.json -o scene.gltf     one glTF JSON file, its buffer inside
  morvex-bullet to-bullet --skip-unsupported scene.glb
  morvex-bullet info scene.bullet
  morvex-bullet validate scene.json
  morvex-bullet preview scene.json -o scene.png"""

CONVERSION_HELP = {
    "bullet": ("convert JSON documents to .bullet files",
               "Converts each JSON scene document to Bullet's binary format. Whole numbers at "
               "float positions (masses, sizes, vectors...) are read as floats."),
    "json": ("convert .bullet files to JSON documents",
             "Converts each .bullet file to a JSON scene document."),
    "gltf": ("convert scenes to glTF 2.0 with physics (.glb)",
             "Converts each JSON document or .bullet file to glTF 2.0 with the KHR_implicit_shapes and "
             "KHR_physics_rigid_bodies extensions: GLB, or one glTF JSON file for an output ending in .gltf."),
}

# What each conversion reads, as its help names it; glTF files (.glb, .gltf) convert to either.
SOURCE_KINDS = {"bullet": "JSON or glTF", "json": ".bullet or glTF", "gltf": "JSON or .bullet"}



# What matplotlib writes, by the picture's suffix.
PICTURE_FORMATS = {".png": "png", ".jpg": "jpeg", ".jpeg": "jpeg"}


class UsageError(Exception):
    pass


# The exit status of a run stopped by Ctrl-C, as shells report a process that SIGINT ended.
INTERRUPTED = 128 + signal.SIGINT


def main(argv: Optional[Sequence[str]] = None) -> int:
    parser = build_parser()
    # The command's parser reports what it does not know, with the command's usage.
    arguments, unknown = parser.parse_known_args(argv)
    if unknown:
        arguments.parser.error("unrecognized arguments: %s" % " ".join(unknown))
    try:
        return int(arguments.run(arguments))
    except UsageError as error:
        command: argparse.ArgumentParser = arguments.parser
        command.error(str(error))
    except KeyboardInterrupt:
        print("morvex-bullet: interrupted", file=sys.stderr)
        return INTERRUPTED


def build_parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="morvex-bullet", description=DESCRIPTION, epilog=EPILOG,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--version", action="version", version="morvex-bullet " + VERSION)
    commands = parser.add_subparsers(title="commands", metavar="COMMAND", required=True)
    for to in ("bullet", "json", "gltf"):
        summary, description = CONVERSION_HELP[to]
        command = commands.add_parser("to-" + to, help=summary, description=description)
        command.add_argument("inputs", nargs="+", metavar="IN",
                             help="%s file to read; - for standard input" % SOURCE_KINDS[to])
        outputs = command.add_mutually_exclusive_group()
        outputs.add_argument("-o", "--output", metavar="OUT",
                             help="file to write (one input only); - for standard output; "
                                  "default: beside each input, its name with the suffix %s" % SUFFIXES[to])
        outputs.add_argument("-d", "--directory", metavar="DIR",
                             help="write one DIR/NAME%s per input (made if missing)" % SUFFIXES[to])
        command.add_argument("-f", "--force", action="store_true",
                             help="replace an existing output beside its input (-o and -d always replace)")
        command.add_argument("-j", "--jobs", type=count(1), default=1, metavar="N",
                             help="convert N files at a time, in N threads (default 1)")
        if to != "gltf":
            command.add_argument("--skip-unsupported", action="store_true",
                                 help="leave out what the document has no form for (of .bullet inputs: "
                                      "constraints of other kinds, compounds of several shapes, shapes of other "
                                      "kinds; of glTF inputs: cones, several colliders on one body, drives...) and "
                                      "convert the rest; each file says what it left out")
        if to == "json":
            command.add_argument("--indent", type=count(0), default=0, metavar="N",
                                 help="indent nested values by N spaces (default 0: one line)")
            command.add_argument("--schema", choices=SCHEMA_NAMES, default=PHYSICS_02,
                                 help="the document's schema for .bullet inputs: physics-02, the whole world in the "
                                      "file's order (default), or physics-01")
        command.set_defaults(run=run_conversion, to=to, parser=command)

    info = commands.add_parser("info", help="describe scenes",
                               description="Prints a short table per scene: bodies by type, shapes by kind, "
                                           "constraints, triangles, coordinate system, bounds and sizes.")
    info.add_argument("files", nargs="+", metavar="FILE", help=".json or .bullet file; - for standard input")
    info.set_defaults(run=run_info, parser=info)

    validate = commands.add_parser(
        "validate", help="check JSON documents",
        description="Checks each document as the converter reads it and, for one it refuses, against the "
                    "document's JSON Schema: errors with their JSON paths, each fault once. Warns of keys the "
                    "converter does not read (with the closest it reads), of a friction or restitution "
                    "outside 0..1 and of negative sizes; warnings fail a file with --strict only.")
    validate.add_argument("files", nargs="+", metavar="FILE", 
                          help="JSON document (a .bullet file is converted first); - for standard input")
    validate.add_argument("-j", "--jobs", type=count(1), default=1, metavar="N",
                          help="check N files at a time, in N processes (default 1)")
    validate.add_argument("--strict", action="store_true", help="fail a file that has warnings")
    validate.add_argument("--schema", action="store_true",
                          help="check every document against the JSON Schema, not only those the converter "
                               "refuses (slower, same verdict)")
    validate.set_defaults(run=run_validate, parser=validate)

    preview = commands.add_parser("preview", help="draw a scene to a PNG or JPEG picture",
                                  description="Draws the scene seen from above and from the front.")
    preview.add_argument("file", metavar="FILE", help=".json or .bullet file; - for standard input")
    preview.add_argument("-o", "--output", metavar="PICTURE",
                         help="picture to write, .png or .jpg (.jpeg); default: FILE's name with the "
                              "suffix .png (needed for standard input)")
    preview.set_defaults(run=run_preview, parser=preview)
    return parser


def count(minimum: int) -> Callable[[str], int]:
    """The argument type of a whole number of at least minimum."""
    def parse(text: str) -> int:
        try:
            value = int(text)
        except ValueError:
            raise argparse.ArgumentTypeError("not a whole number: %s" % text) from None
        if value < minimum:
            raise argparse.ArgumentTypeError("must be %d or more: %s" % (minimum, text))
        return value
    return parse


def run_conversion(arguments: argparse.Namespace) -> int:
    inputs: List[str] = arguments.inputs
    indent = getattr(arguments, "indent", 0)
    beside = arguments.output is None and arguments.directory is None
    if arguments.output is not None or (len(inputs) == 1 and arguments.directory is None):
        if len(inputs) > 1:
            raise UsageError("-o takes one input; use -d DIR for several")
        output = arguments.output or default_output(inputs[0], SUFFIXES[arguments.to])
        if beside and not arguments.force and refuses_to_replace(output):
            return 1
        outcome = convert_file(inputs[0], output, arguments.to, indent, skip_unsupported(arguments),
                               document_schema(arguments))
        if outcome.error is not None:
            report(shown_name(outcome.source), outcome.error)
            return 1
        if outcome.left_out:
            report(shown_name(outcome.source), "warning: " + left_out_text(outcome.left_out))
        return 0
    if "-" in inputs:
        if arguments.directory is not None:
            raise UsageError("-d takes named inputs; convert standard input with -o")
        raise UsageError("standard input can only be converted alone")
    if arguments.directory is None:
        jobs = [(source, default_output(source, SUFFIXES[arguments.to])) for source in inputs]
    else:
        try:
            os.makedirs(arguments.directory, exist_ok=True)
        except OSError as error:
            print("morvex-bullet: cannot create %s: %s" % (arguments.directory, error_message(error)), file=sys.stderr)
            return 1
        jobs = [(source, output_path(source, arguments.directory, arguments.to)) for source in inputs]
    refused = 0
    if beside and not arguments.force:
        kept = [job for job in jobs if not refuses_to_replace(job[1])]
        refused, jobs = len(jobs) - len(kept), kept
    return run_batch(jobs, len(inputs), refused, arguments, indent)


def skip_unsupported(arguments: argparse.Namespace) -> bool:
    return bool(getattr(arguments, "skip_unsupported", False))


def document_schema(arguments: argparse.Namespace) -> str:
    return str(getattr(arguments, "schema", PHYSICS_02))


def refuses_to_replace(output: str) -> bool:
    """Whether an output written beside its input exists, which is reported."""
    if output == "-" or not os.path.lexists(output):
        return False
    report(output, "exists; use -f to replace it")
    return True


def run_batch(jobs: List[Tuple[str, str]], inputs: int, failures: int, arguments: argparse.Namespace,
              indent: int) -> int:
    """Converts the jobs, then prints the summary of all inputs, failures counted in. Ctrl-C
    stops the handing out of files: those started finish (each is written whole or not at all),
    the summary says how many were done, and the status is INTERRUPTED."""
    stop = threading.Event()
    done, bodies = inputs - len(jobs), 0
    with interrupts_setting(stop), local_pool(arguments.jobs) as pool:
        results = outcomes(jobs, arguments.to, pool, indent, limit=arguments.jobs, stop=stop,
                           skip_unsupported=skip_unsupported(arguments), schema=document_schema(arguments))
        with Progress(inputs, done) as bar:
            for outcome in results:
                if outcome.error is not None:
                    failures += 1
                    bar.write("%s: %s" % (outcome.source, outcome.error))
                elif outcome.left_out:
                    bar.write("%s: warning: %s" % (outcome.source, left_out_text(outcome.left_out)))
                done += 1
                bodies += outcome.bodies
                bar.advance()
    if stop.is_set():
        print("interrupted: %d of %d files done, %d bodies, %d failed" % (done, inputs, bodies, failures),
              file=sys.stderr)
        return INTERRUPTED
    print("%d files, %d bodies, %d failed" % (inputs, bodies, failures), file=sys.stderr)
    return 1 if failures else 0


@contextlib.contextmanager
def interrupts_setting(stop: threading.Event) -> Iterator[None]:
    """Within, Ctrl-C sets stop instead of raising KeyboardInterrupt; a command started with
    Ctrl-C ignored (in the background of a script) goes on ignoring it."""
    previous = signal.getsignal(signal.SIGINT)
    if previous is signal.SIG_IGN:
        yield
        return
    signal.signal(signal.SIGINT, lambda number, frame: stop.set())
    try:
        yield
    finally:
        signal.signal(signal.SIGINT, previous)


def default_output(source: str, suffix: str) -> str:
    if source == "-":
        return "-"
    return os.path.splitext(source)[0] + suffix


class Progress:
    """Advances a tqdm bar on standard error when it is a terminal and tqdm is installed."""

    def __init__(self, total: int, done: int = 0) -> None:
        self.bar: Any = None
        if sys.stderr.isatty():
            try:
                import tqdm
            except ImportError:
                return
            self.bar = tqdm.tqdm(total=total, initial=done, unit="file", file=sys.stderr)

    def advance(self) -> None:
        if self.bar is not None:
            self.bar.update(1)

    def write(self, line: str) -> None:
        if self.bar is not None:
            self.bar.write(line, file=sys.stderr)
        else:
            print(line, file=sys.stderr)

    def __enter__(self) -> "Progress":
        return self

    def __exit__(self, *exception: Any) -> None:
        if self.bar is not None:
            self.bar.close()


def report(source: str, message: str) -> None:
    print("%s: %s" % (source, message), file=sys.stderr)


def loaded_documents(paths: Sequence[str]) -> Iterator[Tuple[str, Any, int]]:
    """Each file's path, document and size; a file that cannot be read is reported and its
    document is None. Documents of JSON text are not checked by the module here: converting a
    large scene costs seconds, so `failure` checks only those that describing or drawing fails on."""
    for path in paths:
        try:
            data = read_source(path)
            document = document_from_data(data)
        except FILE_ERRORS as error:
            report(shown_name(path), error_message(error))
            yield path, None, 0
            continue
        yield path, document, len(data)




def failure(document: Any, error: Exception) -> str:
    """What to report for a document that describing or drawing raised error on: the module's
    message when it refuses the document, which names the faulty value, else error's own."""
    try:
        _morvex_bullet_api.convert_from_json(document)
    except FILE_ERRORS as refusal:
        return error_message(refusal)
    return error_message(error) or type(error).__name__


def run_info(arguments: argparse.Namespace) -> int:
    from .summary import describe_scene
    failed = False
    shown = 0
    for path, document, size in loaded_documents(arguments.files):
        if document is None:
            failed = True
            continue
        try:
            table = describe_scene(document, size)
        except Exception as error:
            report(shown_name(path), failure(document, error))
            failed = True
            continue
        try:
            write_standard_text("%s%s\n%s\n" % ("\n" if shown else "", shown_name(path), table))
        except OSError as error:
            report(shown_name(path), "cannot write %s: %s" % (STDOUT_NAME, error_message(error)))
            return 1
        shown += 1
    return 1 if failed else 0


def run_validate(arguments: argparse.Namespace) -> int:
    files: List[str] = arguments.files

    def failed(report: FileReport) -> bool:
        return bool(report.errors or (arguments.strict and report.warnings))
    try:
        if len(files) == 1:
            report = validate_file(files[0], arguments.schema)
            for line in report_lines(report):
                print(line, file=sys.stderr)
            return 1 if failed(report) else 0
        failures, warned, bodies = 0, 0, 0
        with validation_pool(arguments.jobs) as pool, Progress(len(files)) as bar:
            for report in validate_files(files, pool, arguments.schema):
                for line in report_lines(report):
                    bar.write(line)
                failures += failed(report)
                warned += bool(report.warnings)
                bodies += report.bodies
                bar.advance()
    except ImportError as error:
        print("morvex-bullet: %s" % error, file=sys.stderr)
        return 1
    print("%d files, %d bodies, %d failed, %d with warnings" % (len(files), bodies, failures, warned), file=sys.stderr)
    return 1 if failures else 0


def report_lines(report: FileReport) -> Iterator[str]:
    for line in report.errors:
        yield "%s: %s" % (report.source, line)
    for line in report.warnings:
        yield "%s: warning: %s" % (report.source, line)


def run_preview(arguments: argparse.Namespace) -> int:
    from .preview import render_preview
    if arguments.file == "-" and arguments.output is None:
        raise UsageError("a picture of standard input needs -o PICTURE")
    output = arguments.output or default_output(arguments.file, ".png")
    suffix = os.path.splitext(output)[1].lower()
    if suffix not in PICTURE_FORMATS:
        raise UsageError("pictures are .png or .jpg (.jpeg), not %s" % (suffix or "without a suffix"))
    for path, document, _ in loaded_documents([arguments.file]):
        if document is None:
            return 1
        try:
            with replacing(output) as picture:
                render_preview(document, picture, PICTURE_FORMATS[suffix])
        except OSError as error:
            report(shown_name(path), "cannot write %s: %s" % (output, error_message(error)))
            return 1
        except Exception as error:
            report(shown_name(path), failure(document, error))
            return 1
    return 0
