#!/bin/sh
# Builds the wheel and installs the package the ways a user would, then runs the
# command line, mypy and stubtest on the installed copies:
#   plain/   a venv without system packages, the wheel alone (no ujson, jsonschema, tqdm)
#   system/  a venv with Debian's packages, `pip install --no-build-isolation .`
# Both must write the same bytes. Usage: package_test.sh PYTHON WORK_DIR
set -eu
PYTHON=$1
WORK=$(realpath -m "$2")
SOURCE=$(pwd)
EXAMPLES="$SOURCE/examples/crate_on_floor.json $SOURCE/examples/lift.json $SOURCE/examples/stack.json"

step() { printf '\n== %s\n' "$*"; }
fail() { echo "package test failed: $*" >&2; exit 1; }

rm -rf "$WORK"
mkdir -p "$WORK"

step "wheel"
"$PYTHON" -m pip wheel --quiet --no-build-isolation --no-deps --no-index -w "$WORK/wheel" "$SOURCE"
ls "$WORK/wheel"

step "plain venv: the wheel alone"
"$PYTHON" -m venv "$WORK/plain"
"$WORK/plain/bin/pip" install --quiet --no-index --no-deps "$WORK"/wheel/*.whl
cd "$WORK"
plain/bin/python -c 'import morvex_bullet, _morvex_bullet_api; print(morvex_bullet.__file__)'
plain/bin/python -c 'import morvex_bullet.json_text as t; assert t.ujson is None, "ujson in a plain venv"'
plain/bin/morvex-bullet to-bullet -d plain-out $EXAMPLES
plain/bin/morvex-bullet to-json -d plain-out --indent 2 plain-out/*.bullet
plain/bin/morvex-bullet to-bullet - < "$SOURCE/examples/stack.json" | plain/bin/morvex-bullet to-json - --indent 2 -o plain-out/stack-piped.json
plain/bin/morvex-bullet validate "$SOURCE/examples/stack.json"
echo '{"bodies": []}' > refused.json
if plain/bin/morvex-bullet validate refused.json 2> plain-validate.txt; then
    fail "validate of a refused document without jsonschema succeeded"
fi
cat plain-validate.txt
grep -qx 'morvex-bullet: validating a document needs the jsonschema package (Debian: python3-jsonschema)' plain-validate.txt \
    || fail "unexpected validate message"
plain/bin/morvex-bullet info "$SOURCE/examples/lift.json"
if plain/bin/morvex-bullet preview "$SOURCE/examples/lift.json" -o lift.png 2> plain-preview.txt; then
    fail "preview without matplotlib succeeded"
fi
cat plain-preview.txt
[ ! -e lift.png ] || fail "preview without matplotlib left lift.png"

step "system venv: pip install --no-build-isolation . (built from source)"
"$PYTHON" -m venv --system-site-packages "$WORK/system"
"$WORK/system/bin/pip" install --quiet --no-build-isolation --no-index "$SOURCE"
system/bin/python -c 'import morvex_bullet.json_text as t; assert t.ujson is not None, "no ujson with system packages"'
system/bin/morvex-bullet --help | head -3
system/bin/morvex-bullet to-bullet -d system-out -j 2 $EXAMPLES
system/bin/morvex-bullet to-json -d system-out --indent 2 -j 2 system-out/*.bullet
system/bin/python -m morvex_bullet to-json system-out/stack.bullet --indent 2 -o system-out/stack-piped.json
system/bin/morvex-bullet validate $EXAMPLES system-out/*.bullet
system/bin/morvex-bullet preview "$SOURCE/examples/lift.json" -o lift.png
system/bin/python -c 'import sys; assert open("lift.png", "rb").read(8) == b"\x89PNG\r\n\x1a\n"'

step "both installs wrote the same bytes (ujson and the standard library alike)"
for file in plain-out/*; do
    cmp "$file" "system-out/$(basename "$file")" || fail "$file differs"
done
cmp plain-out/stack-piped.json plain-out/stack.json || fail "piped output differs"
ls plain-out

step "types: stubtest and mypy against the installed module"
system/bin/python -m mypy.stubtest _morvex_bullet_api morvex_bullet._core
cat > typed_use.py <<'PY'
import morvex_bullet

data: bytes = morvex_bullet.to_bullet({"bodies": {}, "constraints": {}})
document = morvex_bullet.to_json(data)
outcomes = morvex_bullet.convert_files(["a.json"], ".", to="json")
findings: morvex_bullet.Findings = morvex_bullet.check(document)
errors: list[str] = morvex_bullet.validate(document) + findings.errors + findings.warnings
print(document["bodies"], outcomes[0].error, errors)
PY
system/bin/python -m mypy --config-file "$SOURCE/pyproject.toml" --strict typed_use.py
system/bin/python -m mypy --config-file "$SOURCE/pyproject.toml" -p morvex_bullet
echo "package test passed"
