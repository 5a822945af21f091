#!/usr/bin/env bash
# Counts the calls of the sanitized build's libraries (build-asan/src/**/libtervola_*.so) that
# the dynamic linker binds to a test program's own copy of a symbol instead of the library's:
# inline functions and template instances that the test code, compiled without the
# sanitizers, emits too. Such a call runs uninstrumented code in the middle of the program.
#   bash scripts/interposed-bindings.sh [-v] build-asan/tests/grid_tst_gridcellkeys [args]
# The program runs with LD_BIND_NOW=1, so every binding is made at start; its arguments
# default to -functions (list the tests, run none). It fails when any function is bound so.
# -v lists the program's own symbols and the foreign data.
# Program symbols are those of the program's classes and functions; Qt's and the standard
# library's are counted apart, and so are those of them instantiated over a program type
# (QList<GridColumn>). Functions and data are counted apart: a variable (an inline variable,
# its guard) must be one object in the whole process, so its binding to the program's copy is
# the dynamic linker's duty, and none of its code runs from there.
set -euo pipefail
verbose=0
if [ "${1:-}" = "-v" ]; then verbose=1; shift; fi
prog="$(realpath "${1:?test program}")"; shift
[ $# -gt 0 ] || set -- -functions
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
QT_QPA_PLATFORM=offscreen LD_BIND_NOW=1 LD_DEBUG=bindings LD_DEBUG_OUTPUT="$out/b" \
  "$prog" "$@" >/dev/null 2>&1 || true
# Symbol types as the program defines them: W/T functions, u/V/D/B data.
nm -D --defined-only "$prog" | awk 'NF == 3 { print $3, $2 }' > "$out/types"
python3 - "$prog" "$out/types" "$verbose" "$out"/b.* <<'EOF'
import fileinput, re, subprocess, sys
prog, types_file, verbose = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
types = dict(l.split() for l in open(types_file))
pat = re.compile(r"binding file (\S*/libtervola_\w+\.so) \[0\] to (\S+) \[0\]: normal symbol `([^']+)'")
hits, seen = [], 0
for line in fileinput.input(sys.argv[4:]):
    seen += "/libtervola_" in line
    m = pat.search(line)
    if m and m.group(2) == prog:
        hits.append((m.group(1).rsplit("/", 1)[1], m.group(3)))
if not seen:
    sys.exit(f"{prog} did not start: no binding of a library to count")
mangled = sorted({s for _, s in hits})
dem = dict(zip(mangled, subprocess.run(["c++filt"], input="\n".join(mangled), text=True,
                                      capture_output=True).stdout.splitlines()))

FOREIGN = re.compile(r"^(std|__gnu_cxx|__cxxabiv1|__gnu_debug|Q\w*|q[A-Z_]\w*|qt_\w*|q\w*_cast|qstr\w*|qbswap\w*|q(get|put|unset)env|"
                     r"operator (new|delete)(\[\])?)$")
BUILTIN = {"const", "volatile", "unsigned", "signed", "char", "short", "int", "long", "bool",
           "float", "double", "void", "char8_t", "char16_t", "char32_t", "wchar_t", "auto",
           "decltype", "float", "__int128", "nullptr_t", "ul", "ull", "l", "ll", "u"}

def entity(name):
    """The qualified name of what the symbol is, without return type and parameters."""
    for p in ("vtable for ", "typeinfo for ", "typeinfo name for ", "guard variable for ",
              "non-virtual thunk to ", "virtual thunk to ", "VTT for ",
              "construction vtable for "):
        if name.startswith(p):
            name = name[len(p):]
    name = name.replace("(anonymous namespace)", "{anon}")
    name = re.sub(r" \[clone [^\]]*\]$", "", name)
    # Cut the parameter list: the last top-level (...) group.
    name = re.sub(r"(\s*(const|volatile|&|&&|noexcept))*$", "", name)
    if name.endswith(")"):
        depth = 0
        for i in range(len(name) - 1, -1, -1):
            c = name[i]
            if c in ")>": depth += 1
            elif c in "(<": depth -= 1
            if depth == 0:
                name = name[:i]
                break
    # Cut a return type: the last space at depth 0 that is not inside an operator's name.
    depth, cut = 0, -1
    for i, c in enumerate(name):
        if c in "<({": depth += 1
        elif c in ">)}": depth -= 1
        elif c == " " and depth == 0 and not name[:i].endswith("operator") \
                and not re.search(r"operator\s*\S*$", name[:i]):
            cut = i
    return name[cut + 1:]

def scope(ent):
    depth = 0
    for i, c in enumerate(ent):
        if c in "<({": depth += 1
        elif c in ">)}": depth -= 1
        elif depth == 0 and ent.startswith("::", i):
            return ent[:i]
    return re.sub(r"<.*$", "", ent)

def program_names(text):
    # The first name of each qualified name (a member's name follows "::"), and lambdas.
    return [w for w in re.findall(r"(?<![\w:])(?:\{lambda|[A-Za-z_]\w*)", text)
            if w not in BUILTIN and not FOREIGN.match(w)]

rows = {"program": [], "foreign over program types": [], "foreign": []}
for lib, s in hits:
    d = dem[s]
    ent = entity(d)
    top = re.sub(r"<.*$", "", scope(ent))
    if top.startswith("operator") and not FOREIGN.match(top):
        kind = "program" if program_names(d[len("operator"):]) else "foreign"
    elif FOREIGN.match(top):
        kind = "foreign over program types" if program_names(d) else "foreign"
    else:
        kind = "program"
    is_data = types.get(s, "?") not in ("W", "T", "w", "t", "i")
    rows[kind].append((lib, d, is_data))

print(f"{prog}: {len(hits)} bindings of a library to the program's own copy "
      f"({len(mangled)} symbols)")
for kind, rs in rows.items():
    f = [r for r in rs if not r[2]]
    v = [r for r in rs if r[2]]
    print(f"  {kind:28s} functions {len(f):5d}   data {len(v):5d}")
if verbose:
    for kind, rs in rows.items():
        for lib, d, is_data in sorted(set(rs)):
            if kind == "program" or is_data:
                print(f"    {'data' if is_data else 'func'} {lib}: {d}")
sys.exit(1 if any(not r[2] for rs in rows.values() for r in rs) else 0)
EOF
