"""Writes the core's tables of known keys (known_keys.h) from the document's schemas: that of
every schemas/physics-*.json, merged into the tree the package's own walk follows
(morvex_bullet/known_keys.py), and that of physics-01.json alone, whose documents are warned of
the keys only later schemas know.

    known_keys_table.py SCHEMA_DIR PACKAGE_DIR OUTPUT DEPFILE

The depfile names the schema directory too, so that a schema added to it rebuilds the table."""
import glob
import importlib.util
import json
import os
import sys
import types


def package_module(package_dir, name):
    """A module of the package, loaded without the package's own __init__, which needs the
    extension module this build makes."""
    if "morvex_bullet" not in sys.modules:
        package = types.ModuleType("morvex_bullet")
        package.__path__ = [package_dir]
        sys.modules["morvex_bullet"] = package
    location = importlib.util.spec_from_file_location("morvex_bullet." + name, os.path.join(package_dir, name + ".py"))
    module = importlib.util.module_from_spec(location)
    sys.modules[location.name] = module
    location.loader.exec_module(module)
    return module


# The schema of documents without the physics-02 "$schema".
FIRST_SCHEMA = "physics-01.json"


def c_string(text):
    return json.dumps(text, ensure_ascii=False)


class Table:
    def __init__(self):
        self.nodes, self.keys, self.branches, self.index = [], [], [], {}

    def add(self, node):
        """The node's index, its subtree written first-come."""
        if id(node) in self.index:
            return self.index[id(node)]
        number = self.index[id(node)] = len(self.nodes)
        self.nodes.append(None)
        child = -1 if node.child is None else self.add(node.child)
        first_key, key_count = self.add_keys(node.keys)
        first_branch = len(self.branches)
        self.branches.extend([None] * len(node.branches))
        for offset, (value, keys) in enumerate(node.branches.items()):
            self.branches[first_branch + offset] = (value,) + self.add_keys(keys)
        self.nodes[number] = (node.kind, first_key, key_count, node.tested, first_branch, len(node.branches), child)
        return number

    def add_keys(self, keys):
        first = len(self.keys)
        self.keys.extend([None] * len(keys))
        for offset, (key, below) in enumerate(keys.items()):
            self.keys[first + offset] = (key, -1 if below is None else self.add(below))
        return first, len(keys)


def table_lines(table, prefix):
    """The arrays of a table and the KeyTable of them, named by prefix."""
    lines = ["inline constexpr KnownKey %s_KNOWN_KEYS[] = {" % prefix]
    lines += ["    {%s, %d}," % (c_string(key), node) for key, node in table.keys] or ["    {\"\", -1},"]
    lines += ["};", "", "inline constexpr KeyBranch %s_KEY_BRANCHES[] = {" % prefix]
    lines += ["    {%s, %d, %d}," % (c_string(value), first, count) for value, first, count in table.branches] or \
             ["    {\"\", 0, 0},"]
    lines += ["};", "", "inline constexpr KeyNode %s_KEY_NODES[] = {" % prefix]
    lines += ["    {KeyNodeKind::%s, %d, %d, %s, %d, %d, %d}," % (kind, first_key, key_count, c_string(tested),
                                                             first_branch, branch_count, child)
              for kind, first_key, key_count, tested, first_branch, branch_count, child in table.nodes]
    lines += ["};", "", "inline constexpr KeyTable %s_KEYS = {%s_KNOWN_KEYS, %s_KEY_BRANCHES, %s_KEY_NODES};"
              % (prefix, prefix, prefix, prefix), ""]
    return lines


def header(tables, schema_files):
    lines = ["// Made by known_keys_table.py from %s: do not edit." % ", ".join(schema_files),
             "#pragma once", "", "#include \"json_text/known_key_tree.h\"", "", "namespace morvex {", ""]
    for prefix, table in tables:
        lines += table_lines(table, prefix)
    lines += ["}  // namespace morvex", ""]
    return "\n".join(lines)


def table_of(known_keys, schemas, schema_dir):
    tree = known_keys.key_tree(schemas)
    if tree is None:
        sys.exit("known_keys_table.py: no schema in %s describes an object" % schema_dir)
    table = Table()
    table.add(tree)
    return table


def main(schema_dir, package_dir, output, depfile):
    known_keys = package_module(package_dir, "known_keys")
    schema_files = sorted(glob.glob(os.path.join(schema_dir, "physics-*.json")))
    schemas = []
    for path in schema_files:
        with open(path, encoding="utf-8") as source:
            schemas.append(json.load(source))
    names = [os.path.basename(path) for path in schema_files]
    if FIRST_SCHEMA not in names:
        sys.exit("known_keys_table.py: no %s in %s" % (FIRST_SCHEMA, schema_dir))
    tables = [("EVERY_SCHEMA", table_of(known_keys, schemas, schema_dir)),
              ("PHYSICS_01", table_of(known_keys, [schemas[names.index(FIRST_SCHEMA)]], schema_dir))]
    text = header(tables, names)
    with open(output, "w", encoding="utf-8") as target:
        target.write(text)
    sources = [schema_dir] + schema_files + [os.path.join(package_dir, name) for name in
                                             ("known_keys.py", "schema_parts.py")]
    with open(depfile, "w", encoding="utf-8") as target:
        target.write("%s: %s\n" % (output, " ".join(path.replace(" ", "\\ ") for path in sources)))


if __name__ == "__main__":
    main(*sys.argv[1:])
