"""What checking a document finds, as lines "JSON path: message" in the converter's path style:
each dict key or list index preceded by "/", outermost first; the document itself has no path."""
from typing import List, NamedTuple


class Findings(NamedTuple):
    """errors: what makes the converter refuse the document or the schema reject it.
    warnings: what both take but is likely a mistake, such as a misspelt optional key."""
    errors: List[str]
    warnings: List[str]


def finding_line(path: str, message: str) -> str:
    return "%s: %s" % (path, message) if path else message
