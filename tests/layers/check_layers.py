#!/usr/bin/env python3
"""Checks that every #include between the program's layers points the allowed way.

    platform  <-  core  <-  features (capture, items, settings, ...)  <-  app

A layer may include itself and the layers below it; a feature may include the features listed for it in
FEATURE_USES (the ones its library links). Usage: check_layers.py SOURCE_ROOT (the folder holding src/
and tools/). Prints every wrong-way include and exits 1 when there is one.
"""
import pathlib
import re
import sys

LEVEL = {"platform": 0, "core": 1, "app": 3}
# Features sit between core and app; this is the one place that says which feature builds on which.
FEATURE_USES = {
    "capture": set(),
    "items": {"capture", "reminders"},
    "settings": {"items", "capture"},
    "quickaccess": {"items", "capture"},
    "preview": {"capture", "sharing"},
    "sharing": {"capture"},
    "commands": {"capture", "preview"},
    "reminders": {"preview", "capture"},
    "errors": set(),
    "update": set(),
}
# Programs beside the application that share the lower layers.
TOOLS_USE = {"platform", "core", "capture"}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)
LAYERS = set(LEVEL) | set(FEATURE_USES)


def level(layer):
    return LEVEL.get(layer, 2)


def allowed(source_layer, target_layer):
    if source_layer == target_layer:
        return True
    if source_layer == "tools":
        return target_layer in TOOLS_USE
    if source_layer in FEATURE_USES and target_layer in FEATURE_USES:
        return target_layer in FEATURE_USES[source_layer]
    return level(target_layer) < level(source_layer)


def check(root):
    problems = []
    sources = [p for p in (root / "src").rglob("*") if p.suffix in (".h", ".cpp")]
    sources += [p for p in (root / "tools").rglob("*") if p.suffix in (".h", ".cpp")]
    for path in sorted(sources):
        rel = path.relative_to(root)
        source_layer = "tools" if rel.parts[0] == "tools" else rel.parts[1]
        if source_layer not in LAYERS and source_layer != "tools":
            problems.append(f"{rel}: folder src/{source_layer} is no known layer (add it to check_layers.py)")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target_layer = m.group(1).split("/")[0]
            if target_layer in LAYERS and not allowed(source_layer, target_layer):
                problems.append(f"{rel}:{number}: {source_layer} must not include {m.group(1)}")
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    root = pathlib.Path(sys.argv[1]).resolve()
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} wrong-way include(s)")
        return 1
    print("every include points the allowed way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
