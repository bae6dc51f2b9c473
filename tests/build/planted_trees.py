"""What the checks of the build's own checks share: each plants small named trees, runs the check
on one, and judges its answer; a tree it judged right is removed again."""
import shutil


def judged(title, status, output, culprit, allowed):
    """The failures of one planted tree: a tree without a culprit must pass (`allowed` says what
    it holds), one with a culprit must fail with exit 1, naming it as "culprit:"."""
    if culprit is None:
        if status != 0:
            return [f"{title}: refused {allowed} (exit {status}):\n{output}"]
    elif status != 1 or culprit + ":" not in output:
        return [f"{title}: expected exit 1 naming {culprit}, got exit {status}:\n{output}"]
    return []


def removed_if_right(root, failures):
    """The tree's failures; a tree judged right is removed, a wrong one stays to be looked at."""
    if not failures:
        shutil.rmtree(root)
    return failures


def report(cases, failures):
    """Prints every failure and the count; the exit status."""
    for failure in failures:
        print(failure)
    print(f"{len(cases) - len(failures)} of {len(cases)} planted trees judged right")
    return 1 if failures else 0
