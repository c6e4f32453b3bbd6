"""The installed surface: every public name has a docstring, and the type
stubs name exactly what the module offers."""
import ast
import inspect
import os

import pytest

import tarnwick

STUBS = os.path.join(os.path.dirname(tarnwick.__file__))
MODULES = {"__init__": tarnwick, "geodesy": tarnwick.geodesy, "json": tarnwick.json, "package": tarnwick.package}


def public(namespace):
    return {n for n in dir(namespace) if not n.startswith("_")}


def stub_names(tree):
    names = {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            names[node.target.id] = node
    return names


@pytest.mark.parametrize("stub", sorted(MODULES))
def test_stubs_and_docstrings_cover_the_module(stub):
    module = MODULES[stub]
    with open(os.path.join(STUBS, stub + ".pyi")) as f:
        declared = stub_names(ast.parse(f.read()))
    offered = public(module) - {"geodesy", "json", "package"} - {n for n in public(module) if inspect.ismodule(getattr(module, n))}
    assert set(declared) - {n for n in declared if n.startswith("_")} == offered
    for name in offered:
        value = getattr(module, name)
        if inspect.isclass(value) or callable(value):
            assert value.__doc__ and value.__doc__.strip(), f"{stub}.{name} has no docstring"
        if inspect.isclass(value) and isinstance(declared[name], ast.ClassDef):
            members = {n.name for n in declared[name].body if isinstance(n, ast.FunctionDef) and not n.name.startswith("_")}
            assert members == public(value) - public(list if issubclass(value, list) else BaseException if issubclass(value, BaseException) else object)
            for member in members:
                assert getattr(value, member).__doc__, f"{stub}.{name}.{member} has no docstring"
