"""What a conversion of Bullet data left out of the document, as the module reports it:
{kind: {"count": n, "names": [the first few]}}, and the warning that says so."""
import warnings
from typing import Any, Dict

Report = Dict[str, Dict[str, Any]]


class LeftOutWarning(UserWarning):
    """Content of Bullet data that the document has no place for was left out of it."""


def left_out_text(report: Report) -> str:
    """One line: "left out: soft bodies 1; constraints of other kinds 2 (hinge, slider)"."""
    parts = []
    for kind, left_out in report.items():
        names = left_out["names"]
        shown = ""
        if names:
            more = ", ..." if left_out["count"] > len(names) else ""
            shown = " (%s%s)" % (", ".join(names), more)
        parts.append("%s %d%s" % (kind, left_out["count"], shown))
    return "left out: " + "; ".join(parts)


def warn_left_out(report: Report, stacklevel: int) -> None:
    """One LeftOutWarning for a report that is not empty; `stacklevel` counts from the caller."""
    if report:
        warnings.warn(LeftOutWarning(left_out_text(report)), stacklevel=stacklevel + 1)
