"""What the frame tools (tools/measure-frames, tools/measure-web) work out
from the intervals they record."""


def percentile(values, share):
    """The value below which that share of the values lies (nearest rank)."""
    ordered = sorted(values)
    index = min(len(ordered) - 1, max(0, int(round(share * len(ordered))) - 1))
    return ordered[index]
