"""What a conversion of Bullet data left out of the document, as the module reports it:
{kind: {"count": n, "names": [the first few]}}, and the warning that says so. The kind
"numbers that are not finite" is not left out: the document keeps those numbers (NaN and
infinities), named in the report by their paths, and a NonFiniteWarning says where they are."""
import warnings
from typing import Any, Dict, List

Report = Dict[str, Dict[str, Any]]

# The report's kind for the numbers that are NaN or infinite, which the document keeps.
KEPT_NON_FINITE = "numbers that are not finite"


class LeftOutWarning(UserWarning):
    """Content of Bullet data that the document has no place for was left out of it."""


class NonFiniteWarning(UserWarning):
    """Bullet data holds a number that is NaN or infinite: the document keeps it, and writing
    the document refuses it."""


# The kinds of a report that are kept under a new name rather than left out.
RENAMED = " renamed"
# And those read in another form than the file's: a glTF joint made a constraint Bullet has.
CHANGED = " changed"


def left_out_text(report: Report) -> str:
    """One line: "left out: soft bodies 1; constraints of other kinds 2 (hinge, slider)", what
    physics-02 keeps under a new name: "renamed: bodies 1 (crate#2)", and what it holds in
    another form: "changed: joints with cone limits, now 6dof_spring2 ... 1 (elbow)"."""
    kinds = [(kind, entry) for kind, entry in report.items() if kind != KEPT_NON_FINITE]
    left_out = [_kind_text(kind, entry) for kind, entry in kinds if not kind.endswith((RENAMED, CHANGED))]
    parts = ["left out: " + "; ".join(left_out)] if left_out else []
    for suffix in (RENAMED, CHANGED):
        kept = [_kind_text(kind[:-len(suffix)], entry) for kind, entry in kinds if kind.endswith(suffix)]
        if kept:
            parts.append(suffix.strip() + ": " + "; ".join(kept))
    return "; ".join(parts)


def _kind_text(kind: str, entry: Dict[str, Any]) -> str:
    names = entry["names"]
    shown = ""
    if names:
        more = ", ..." if entry["count"] > len(names) else ""
        shown = " (%s%s)" % (", ".join(names), more)
    return "%s %d%s" % (kind, entry["count"], shown)


def non_finite_lines(report: Report) -> List[str]:
    """A line per number of the report that is NaN or infinite ("/bodies/b0/mass: not a finite
    number"), for the first few, and one line for how many more there are."""
    kept = report.get(KEPT_NON_FINITE)
    if not kept:
        return []
    lines = ["%s: not a finite number" % path for path in kept["names"]]
    more = kept["count"] - len(kept["names"])
    if more:
        lines.append("%d more numbers that are not finite" % more if more > 1 else "1 more number that is not finite")
    return lines


def warning_lines(report: Report) -> List[str]:
    """The warnings of a report, a line each: what was left out, then the numbers that are not finite."""
    lines = [left_out_text(report)] if any(kind != KEPT_NON_FINITE for kind in report) else []
    return lines + non_finite_lines(report)


def warn_left_out(report: Report, stacklevel: int) -> None:
    """One LeftOutWarning for a report of content left out, and a NonFiniteWarning per line of
    numbers that are not finite; `stacklevel` counts from the caller."""
    if any(kind != KEPT_NON_FINITE for kind in report):
        warnings.warn(LeftOutWarning(left_out_text(report)), stacklevel=stacklevel + 1)
    for line in non_finite_lines(report):
        warnings.warn(NonFiniteWarning(line), stacklevel=stacklevel + 1)
