"""The morvex-bullet command: converts scene files between JSON and Bullet's .bullet format,
describes, checks and draws them."""
import argparse
import os
import sys
from typing import Any, Callable, Iterator, List, Optional, Sequence, Tuple

import _morvex_bullet_api

from .batch import FILE_ERRORS, SUFFIXES, convert_file, error_message, local_pool, outcomes, output_path
from .document_files import document_from_data, replacing
from .schema import read_schema, schema_errors, shortened

DESCRIPTION = """\
Converts rigid-body physics scenes between JSON documents and the binary .bullet
files of the Bullet physics library, and describes, checks and draws them.
Quiet on success; each failure is one line on standard error naming the file.
Exit status: 0 when every file succeeded, 1 when one failed, 2 for a usage error."""

EPILOG = """\
examples:
  morvex-bullet to-bullet scene.json                 writes scene.bullet beside it
  morvex-bullet to-json scene.bullet -o - --indent 2 prints the document
  morvex-bullet to-bullet -d out -j 4 scenes/*.json  one out/NAME.bullet per file
  morvex-bullet info scene.bullet
  morvex-bullet validate scene.json
  morvex-bullet preview scene.json -o scene.png"""

CONVERSION_HELP = {
    "bullet": ("convert JSON documents to .bullet files",
               "Converts each JSON scene document to Bullet's binary format. Whole numbers at "
               "float positions (masses, sizes, vectors...) are read as floats."),
    "json": ("convert .bullet files to JSON documents",
             "Converts each .bullet file to a JSON scene document."),
}


# How messages name standard input.
STDIN_NAME = "<stdin>"

# validate reports a file's first schema errors only: one fault in a large mesh is often
# thousands of them.
SCHEMA_ERRORS_SHOWN = 20


class UsageError(Exception):
    pass


def main(argv: Optional[Sequence[str]] = None) -> int:
    parser = build_parser()
    arguments = parser.parse_args(argv)
    try:
        return int(arguments.run(arguments))
    except UsageError as error:
        command: argparse.ArgumentParser = arguments.parser
        command.error(str(error))


def build_parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="morvex-bullet", description=DESCRIPTION, epilog=EPILOG,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(title="commands", metavar="COMMAND", required=True)
    for to in ("bullet", "json"):
        summary, description = CONVERSION_HELP[to]
        command = commands.add_parser("to-" + to, help=summary, description=description)
        source_kind = "JSON" if to == "bullet" else ".bullet"
        command.add_argument("inputs", nargs="+", metavar="IN",
                             help="%s file to read; - for standard input" % source_kind)
        outputs = command.add_mutually_exclusive_group()
        outputs.add_argument("-o", "--output", metavar="OUT",
                             help="file to write (one input only); - for standard output; "
                                  "default: beside each input, its name with the suffix %s" % SUFFIXES[to])
        outputs.add_argument("-d", "--directory", metavar="DIR",
                             help="write one DIR/NAME%s per input (made if missing)" % SUFFIXES[to])
        command.add_argument("-j", "--jobs", type=count(1), default=1, metavar="N",
                             help="convert N files at a time, in N threads (default 1)")
        if to == "json":
            command.add_argument("--indent", type=count(0), default=0, metavar="N",
                                 help="indent nested values by N spaces (default 0: one line)")
        command.set_defaults(run=run_conversion, to=to, parser=command)

    info = commands.add_parser("info", help="describe scenes",
                               description="Prints a short table per scene: bodies by type, shapes by kind, "
                                           "constraints, triangles, coordinate system, bounds and sizes.")
    info.add_argument("files", nargs="+", metavar="FILE", help=".json or .bullet file")
    info.set_defaults(run=run_info)

    validate = commands.add_parser("validate", help="check JSON documents",
                                   description="Checks each document against the document's JSON Schema "
                                               "(errors with their JSON paths), then converts it and drops "
                                               "the bytes, which reports what the converter refuses.")
    validate.add_argument("files", nargs="+", metavar="FILE", help="JSON document (a .bullet file is converted first)")
    validate.set_defaults(run=run_validate)

    preview = commands.add_parser("preview", help="draw a scene to a PNG picture",
                                  description="Draws the scene seen from above and from the front.")
    preview.add_argument("file", metavar="FILE", help=".json or .bullet file")
    preview.add_argument("-o", "--output", metavar="PNG",
                         help="picture to write; default: FILE's name with the suffix .png")
    preview.set_defaults(run=run_preview)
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
    if arguments.output is not None or (len(inputs) == 1 and arguments.directory is None):
        if len(inputs) > 1:
            raise UsageError("-o takes one input; use -d DIR for several")
        output = arguments.output or default_output(inputs[0], SUFFIXES[arguments.to])
        outcome = convert_file(inputs[0], output, arguments.to, indent)
        if outcome.error is not None:
            report(STDIN_NAME if outcome.source == "-" else outcome.source, outcome.error)
            return 1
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
    with local_pool(arguments.jobs) as pool:
        results = outcomes(jobs, arguments.to, pool, indent)
        failures, bodies = 0, 0
        with Progress(len(inputs)) as bar:
            for outcome in results:
                if outcome.error is not None:
                    failures += 1
                    bar.write("%s: %s" % (outcome.source, outcome.error))
                bodies += outcome.bodies
                bar.advance()
    print("%d files, %d bodies, %d failed" % (len(inputs), bodies, failures), file=sys.stderr)
    return 1 if failures else 0


def default_output(source: str, suffix: str) -> str:
    if source == "-":
        return "-"
    return os.path.splitext(source)[0] + suffix


class Progress:
    """Advances a tqdm bar on standard error when it is a terminal and tqdm is installed."""

    def __init__(self, total: int) -> None:
        self.bar: Any = None
        if sys.stderr.isatty():
            try:
                import tqdm
            except ImportError:
                return
            self.bar = tqdm.tqdm(total=total, unit="file", file=sys.stderr)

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
            with open(path, "rb") as source:
                data = source.read()
            document = document_from_data(data)
        except FILE_ERRORS as error:
            report(path, error_message(error))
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
            report(path, failure(document, error))
            failed = True
            continue
        if shown:
            print()
        print(path)
        print(table)
        shown += 1
    return 1 if failed else 0


def run_validate(arguments: argparse.Namespace) -> int:
    schema = read_schema()
    failed = False
    for path in arguments.files:
        try:
            lines = validation_errors(path, schema)
        except ImportError as error:
            print("morvex-bullet: %s" % error, file=sys.stderr)
            return 1
        for line in lines:
            report(path, line)
        failed = failed or bool(lines)
    return 1 if failed else 0


def validation_errors(path: str, schema: Any) -> List[str]:
    try:
        with open(path, "rb") as source:
            document = document_from_data(source.read())
    except FILE_ERRORS as error:
        return [error_message(error)]
    lines = schema_errors(document, schema)
    if len(lines) > SCHEMA_ERRORS_SHOWN:
        lines[SCHEMA_ERRORS_SHOWN:] = ["... and %d more schema errors" % (len(lines) - SCHEMA_ERRORS_SHOWN)]
    try:
        _morvex_bullet_api.convert_from_json(document)
    except FILE_ERRORS as error:
        lines.append(shortened(error_message(error)))
    return lines


def run_preview(arguments: argparse.Namespace) -> int:
    from .preview import render_preview
    output = arguments.output or default_output(arguments.file, ".png")
    for path, document, _ in loaded_documents([arguments.file]):
        if document is None:
            return 1
        try:
            with replacing(output, suffix=".png") as temporary:
                render_preview(document, temporary)
        except OSError as error:
            report(path, "cannot write %s: %s" % (output, error_message(error)))
            return 1
        except Exception as error:
            report(path, failure(document, error))
            return 1
    return 0
