"""Shared helpers of the Python module's tests: the built tool and package
reader, and the shared corpus, each skipping where it is absent."""
import os
import subprocess

import pytest


def _program(variable, what):
    path = os.environ.get(variable, "")
    if not path or not os.path.exists(path):
        pytest.skip(f"{what} not built ({variable} unset)")
    return path


@pytest.fixture
def tool():
    """Runs the tarnwick tool: tool(*args, input=None) -> CompletedProcess."""
    path = _program("TARNWICK_TOOL", "the tarnwick tool")

    def run(*args, input=None):
        return subprocess.run([path, *map(str, args)], input=input, capture_output=True)

    return run


@pytest.fixture
def package_dump():
    """Reads a package file in C++: package_dump(path, *codes) -> list of lines."""
    path = _program("TARNWICK_PACKAGE_DUMP", "package_dump")

    def run(file, *codes):
        done = subprocess.run([path, str(file), *codes], capture_output=True, text=True)
        return done.returncode, done.stdout.split()

    return run


@pytest.fixture
def corpus():
    path = os.environ.get("TARNWICK_SHARED_DIR", "")
    corpus = os.path.join(path, "corpus")
    if not path or not os.path.isdir(corpus):
        pytest.skip(f"shared corpus not found beside the repository ({path or 'TARNWICK_SHARED_DIR unset'})")
    return corpus
