"""The reason the core's check gives for refusing Bullet data (which rule, at which byte), which
the module's ValueError carries as its attribute `reason` beside the message "Can't parse input as
bullet data": the package's functions add it to the error as a note."""
import contextlib
from typing import Iterator, Optional


def check_reason(error: BaseException) -> Optional[str]:
    reason = getattr(error, "reason", None)
    return reason if isinstance(error, ValueError) and isinstance(reason, str) else None


@contextlib.contextmanager
def noting_reasons() -> Iterator[None]:
    """Within, a ValueError of refused Bullet data gets the check's reason as a note. Entered in
    the function itself, it leaves the frames that warnings count as they are."""
    try:
        yield
    except ValueError as error:
        reason = check_reason(error)
        if reason is not None and hasattr(error, "add_note") and reason not in getattr(error, "__notes__", ()):
            error.add_note(reason)
        raise
