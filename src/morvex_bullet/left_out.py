"""What a conversion of Bullet data left out of the document, as the module reports it:
{kind: {"count": n, "names": [the first few]}}, and the warning that says so."""
import warnings
from typing import Any, Dict

Report = Dict[str, Dict[str, Any]]


class LeftOutWarning(UserWarning):
    """Content of Bullet data that the document has no place for was left out of it."""


# The kinds of a report that are kept under a new name rather than left out.
RENAMED = " renamed"


def left_out_text(report: Report) -> str:
    """One line: "left out: soft bodies 1; constraints of other kinds 2 (hinge, slider)", and
    what physics-02 keeps under a new name: "renamed: bodies 1 (crate#2)"."""
    left_out = [_kind_text(kind, entry) for kind, entry in report.items() if not kind.endswith(RENAMED)]
    renamed = [_kind_text(kind[:-len(RENAMED)], entry) for kind, entry in report.items() if kind.endswith(RENAMED)]
    parts = (["left out: " + "; ".join(left_out)] if left_out else []) + \
        (["renamed: " + "; ".join(renamed)] if renamed else [])
    return "; ".join(parts)


def _kind_text(kind: str, entry: Dict[str, Any]) -> str:
    names = entry["names"]
    shown = ""
    if names:
        more = ", ..." if entry["count"] > len(names) else ""
        shown = " (%s%s)" % (", ".join(names), more)
    return "%s %d%s" % (kind, entry["count"], shown)


def warn_left_out(report: Report, stacklevel: int) -> None:
    """One LeftOutWarning for a report that is not empty; `stacklevel` counts from the caller."""
    if report:
        warnings.warn(LeftOutWarning(left_out_text(report)), stacklevel=stacklevel + 1)
