"""What checking a document finds, as lines "JSON path: message" in the converter's path style:
each dict key or list index preceded by "/", outermost first; the document itself has no path."""
import warnings
from typing import List, NamedTuple

# The first lines of each kind shown: one fault in a large mesh is often thousands of schema
# errors, and one misspelt key in a generated scene one warning per body.
LINES_SHOWN = 20


class DocumentWarning(UserWarning):
    """A document holds what the converter takes but is likely a mistake: a key no schema knows,
    a value Bullet or Bullet's importer takes otherwise than meant; or what its glTF's joints
    cannot say, which only the file's extras keep and other clients do not see."""


class Findings(NamedTuple):
    """errors: what makes the converter refuse the document or the schema reject it.
    warnings: what both take but is likely a mistake, such as a misspelt optional key."""
    errors: List[str]
    warnings: List[str]


def finding_line(path: str, message: str) -> str:
    return "%s: %s" % (path, message) if path else message


def bounded(lines: List[str], kind: str) -> List[str]:
    """The first LINES_SHOWN lines, then how many more there are."""
    if len(lines) <= LINES_SHOWN:
        return lines
    return lines[:LINES_SHOWN] + ["... and %d more %s" % (len(lines) - LINES_SHOWN, kind)]


def warn_of(lines: List[str], stacklevel: int) -> None:
    """A DocumentWarning per line, the first LINES_SHOWN of them; `stacklevel` counts from the
    caller."""
    for line in bounded(lines, "warnings"):
        warnings.warn(DocumentWarning(line), stacklevel=stacklevel + 1)
