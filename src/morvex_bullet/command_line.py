"""The morvex-bullet command: converts scene files between JSON and Bullet's .bullet format,
describes, checks and draws them."""
import argparse
import contextlib
import os
import signal
import sys
import threading
from typing import Any, Callable, Iterator, List, NoReturn, Optional, Sequence, Tuple

import _morvex_bullet_api

from .batch import (FILE_ERRORS, SUFFIXES, Outcome, convert_file, converts_leaving_out, error_message,
                    is_same_file, local_pool, outcomes, output_path, plural, read_source, shown_name)
from .document_files import document_and_report, replacing
from .check_reasons import check_reason
from .findings import bounded
from .gltf_files import asset_directory
from .left_out import warning_lines
from .output_writing import STDOUT_NAME, write_standard_text
from .schema import PHYSICS_02, SCHEMA_NAMES
from .standard_streams import say, settled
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
  morvex-bullet to-bullet -f scene.json              replaces an existing scene.bullet (only -f replaces)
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
               "float positions (masses, sizes, vectors...) are read as floats. Warns of keys no schema knows "
               "and of values Bullet takes otherwise than likely meant: a basis that is not orthonormal, a "
               "coordinate system of fewer than three axes, a box that becomes Bullet's 2D box (which Bullet's "
               "importer drops), a kinematic body with a mass."),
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


# What an error of content that --skip-unsupported leaves out ends with.
SKIP_HINT = "; --skip-unsupported leaves it out"


class UsageError(Exception):
    pass


# The exit status of a run stopped by Ctrl-C, as shells report a process that SIGINT ended.
INTERRUPTED = 128 + signal.SIGINT


def main(argv: Optional[Sequence[str]] = None) -> int:
    """The exit status of a run: 1 too for one whose messages or output could not all be
    written, though every file was converted."""
    try:
        status = run(argv)
    except SystemExit as exit:
        # argparse's exit after --help, --version or a usage error.
        status = exit.code if isinstance(exit.code, int) else 0 if exit.code is None else 1
    except OSError:
        # argparse's own output (help, usage) into a closed stream.
        status = 1
    return status if settled() else status or 1


def run(argv: Optional[Sequence[str]]) -> int:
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
        say("morvex-bullet: interrupted")
        return INTERRUPTED


class CommandParser(argparse.ArgumentParser):
    """An argument parser whose usage errors exit with 2 even when standard error is closed."""

    def exit(self, status: int = 0, message: Optional[str] = None) -> NoReturn:
        if message:
            say(message.rstrip("\n"))
        sys.exit(status)

    def error(self, message: str) -> NoReturn:
        try:
            self.print_usage(sys.stderr)
        except OSError:
            pass
        self.exit(2, "%s: error: %s\n" % (self.prog, message))


def build_parser() -> argparse.ArgumentParser:
    parser = CommandParser(prog="morvex-bullet", description=DESCRIPTION, epilog=EPILOG,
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
                             help="file to write (one input only; missing directories are made); - for standard "
                                  "output; default: beside each input, its name with the suffix %s" % SUFFIXES[to])
        outputs.add_argument("-d", "--directory", metavar="DIR",
                             help="write one DIR/NAME%s per input (made if missing)" % SUFFIXES[to])
        command.add_argument("-f", "--force", action="store_true",
                             help="replace an existing output, wherever it is (beside the input, -o, -d); "
                                  "write binary data to a terminal")
        command.add_argument("-j", "--jobs", type=count(1), default=1, metavar="N",
                             help="convert N files at a time, in N threads (default 1)")
        add_skip_unsupported(command, "convert")
        if to != "gltf":
            command.add_argument("--allow-empty", action="store_true",
                                 help="convert a glTF input without physics to an empty scene instead of failing")
        if to == "bullet":
            command.add_argument("--strict", action="store_true",
                                 help="fail a file that has warnings (keys no schema knows, values Bullet takes "
                                      "otherwise than likely meant), leaving it unwritten")
        if to == "json":
            command.add_argument("--indent", type=count(0), default=0, metavar="N",
                                 help="indent nested values by N spaces (default 0: one line)")
        if to in ("json", "gltf"):
            add_schema_choice(command)
        command.set_defaults(run=run_conversion, to=to, parser=command)

    info = commands.add_parser("info", help="describe scenes",
                               description="Prints a short table per scene: bodies by type, shapes by kind, "
                                           "constraints, triangles, coordinate system, bounds and sizes.")
    info.add_argument("files", nargs="+", metavar="FILE", help=".json or .bullet file; - for standard input")
    add_skip_unsupported(info, "describe")
    add_schema_choice(info)
    info.set_defaults(run=run_info, parser=info)

    validate = commands.add_parser(
        "validate", help="check JSON documents",
        description="Checks each document as the converter reads it and, for one it refuses, against the "
                    "document's JSON Schema: errors with their JSON paths, each fault once. Warns of keys no "
                    "schema knows (with the closest known one), of a friction or restitution outside 0..1, of "
                    "negative sizes and of what to-bullet warns of; warnings fail a file with --strict only.")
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
    add_skip_unsupported(preview, "draw")
    add_schema_choice(preview)
    preview.add_argument("-o", "--output", metavar="PICTURE",
                         help="picture to write, .png or .jpg (.jpeg); default: FILE's name with the "
                              "suffix .png (needed for standard input)")
    preview.set_defaults(run=run_preview, parser=preview)
    return parser


def add_schema_choice(command: argparse.ArgumentParser) -> None:
    command.add_argument("--schema", choices=SCHEMA_NAMES, default=PHYSICS_02,
                         help="the document's schema for .bullet inputs: physics-02, the whole world in the "
                              "file's order (default), or physics-01")


def add_skip_unsupported(command: argparse.ArgumentParser, verb: str) -> None:
    command.add_argument("--skip-unsupported", action="store_true",
                         help="leave out what the document has no form for (of .bullet inputs: constraints of other "
                              "kinds, compounds of several shapes, shapes of other kinds; of glTF inputs: tapered "
                              "capsules, cone limits, drives...) and %s the rest; each file says what it "
                              "left out" % verb)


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
    if arguments.output is not None or (len(inputs) == 1 and arguments.directory is None):
        if len(inputs) > 1:
            raise UsageError("-o takes one input; use -d DIR for several")
        output = arguments.output or default_output(inputs[0], SUFFIXES[arguments.to])
        if not arguments.force and (refuses_to_replace(inputs[0], output) or
                                    refuses_binary_to_terminal(output, arguments.to)):
            return 1
        if arguments.output is not None and not made_parent_directory(output):
            return 1
        outcome = convert_file(inputs[0], output, arguments.to, indent, skip_unsupported(arguments),
                               allow_empty(arguments), strict(arguments), document_schema(arguments))
        for line in outcome_lines(outcome):
            say(line)
        return 0 if outcome.error is None else 1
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
            say("morvex-bullet: cannot create %s: %s" % (arguments.directory, error_message(error)))
            return 1
        jobs = [(source, output_path(source, arguments.directory, arguments.to)) for source in inputs]
    refused = 0
    if not arguments.force:
        kept = [job for job in jobs if not refuses_to_replace(*job)]
        refused, jobs = len(jobs) - len(kept), kept
    return run_batch(jobs, len(inputs), refused, arguments, indent)


def skip_unsupported(arguments: argparse.Namespace) -> bool:
    return bool(getattr(arguments, "skip_unsupported", False))


def document_schema(arguments: argparse.Namespace) -> str:
    return str(getattr(arguments, "schema", PHYSICS_02))


def allow_empty(arguments: argparse.Namespace) -> bool:
    return bool(getattr(arguments, "allow_empty", False))


def counted(count: int, noun: str, nouns: str = "") -> str:
    """ "1 file", "2 files", "0 bodies"."""
    return "%d %s" % (count, plural(count, noun, nouns))


def strict(arguments: argparse.Namespace) -> bool:
    return bool(getattr(arguments, "strict", False))


def outcome_lines(outcome: Outcome) -> Iterator[str]:
    """The lines that report a file's outcome: its warnings, then its error or what it left out
    and the numbers it kept that are not finite."""
    source = shown_name(outcome.source)
    for line in bounded(list(outcome.warnings), "warnings"):
        yield "%s: warning: %s" % (source, line)
    if outcome.error is not None:
        yield "%s: %s%s" % (source, outcome.error, SKIP_HINT if outcome.skippable else "")
        if outcome.note is not None:
            yield "%s: note: %s" % (source, outcome.note)
    else:
        for line in warning_lines(outcome.left_out):
            yield "%s: warning: %s" % (source, line)


def refuses_to_replace(source: str, output: str) -> bool:
    """Whether the output exists, which is reported: only -f replaces a file. The input itself
    is left to the conversion, which always refuses it."""
    if output == "-" or not os.path.lexists(output) or is_same_file(source, output):
        return False
    report(output, "already exists; use -f to replace it")
    return True


def refuses_binary_to_terminal(output: str, to: str) -> bool:
    """Whether Bullet data or GLB would go to standard output on a terminal, which is reported,
    as gzip does."""
    if output != "-" or to == "json" or sys.stdout is None or not sys.stdout.isatty():
        return False
    say("morvex-bullet: binary data not written to a terminal; use -f to force it")
    return True


def made_parent_directory(output: str) -> bool:
    """Makes the missing directories of an -o output; false when that fails, which is reported."""
    directory = os.path.dirname(output)
    if output == "-" or not directory or os.path.isdir(directory):
        return True
    try:
        os.makedirs(directory, exist_ok=True)
    except OSError as error:
        say("morvex-bullet: cannot create %s: %s" % (directory, error_message(error)))
        return False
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
                           skip_unsupported=skip_unsupported(arguments), allow_empty=allow_empty(arguments),
                           strict=strict(arguments), schema=document_schema(arguments))
        with Progress(inputs, done) as bar:
            for outcome in results:
                failures += outcome.error is not None
                for line in outcome_lines(outcome):
                    bar.write(line)
                done += 1
                bodies += outcome.bodies
                bar.advance()
    if stop.is_set():
        say("interrupted: %d of %s done, %s, %d failed" % (done, counted(inputs, "file"),
                                                             counted(bodies, "body", "bodies"), failures))
        return INTERRUPTED
    say("%s, %s, %d failed" % (counted(inputs, "file"), counted(bodies, "body", "bodies"), failures))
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
        if sys.stderr is not None and sys.stderr.isatty():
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
            say(line)

    def __enter__(self) -> "Progress":
        return self

    def __exit__(self, *exception: Any) -> None:
        if self.bar is not None:
            self.bar.close()


def report(source: str, message: str) -> None:
    say("%s: %s" % (source, message))


def report_error(source: str, error: BaseException, hint: str = "") -> None:
    """The error's line, with the hint, then the check's reason for refusing Bullet data, if any."""
    report(source, error_message(error) + hint)
    reason = check_reason(error)
    if reason is not None:
        report(source, "note: " + reason)


def loaded_documents(paths: Sequence[str], skip: bool, schema: str) -> Iterator[Tuple[str, Any, int]]:
    """Each file's path, document (of Bullet data, in the schema named) and size; a file that
    cannot be read is reported and its document is None, what a document leaves out is warned of
    (skip: skip_unsupported). Documents
    of JSON text are not checked by the module here: converting a large scene costs seconds, so
    `failure` checks only those that describing or drawing fails on."""
    for path in paths:
        data = b""
        directory = asset_directory(path)
        try:
            data = read_source(path)
            document, left_out = document_and_report(data, skip, directory, schema=schema)
        except FILE_ERRORS as error:
            skippable = isinstance(error, ValueError) and not skip and converts_leaving_out(data, directory, schema)
            report_error(shown_name(path), error, SKIP_HINT if skippable else "")
            yield path, None, 0
            continue
        for line in warning_lines(left_out):
            report(shown_name(path), "warning: " + line)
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
    for path, document, size in loaded_documents(arguments.files, arguments.skip_unsupported, arguments.schema):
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
                say(line)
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
        say("morvex-bullet: %s" % error)
        return 1
    say("%s, %s, %d failed, %d with warnings" % (counted(len(files), "file"), counted(bodies, "body", "bodies"),
                                                failures, warned))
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
    for path, document, _ in loaded_documents([arguments.file], arguments.skip_unsupported, arguments.schema):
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
