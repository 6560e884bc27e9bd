"""Reads the program's accessibility tree as a screen reader does (AT-SPI) and checks what it
would say: each field named by its label, the figures labelled, the bar named."""
import sys
import time

import pyatspi


def find_app(name, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def nodes(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


def labelled_by(node):
    return [relation.getTarget(0).name for relation in node.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY]


app = find_app("kolvi")
if app is None:
    sys.exit("FAIL: the program never appeared in the accessibility tree")
time.sleep(1)
tree = list(nodes(app))
failures = []
fields = [(n.name, labelled_by(n)) for n in tree if n.getRole() == pyatspi.ROLE_TEXT]
expected_fields = [(label, [label]) for label in
                   ["选择文件", "保存位置", "每块容量", "选择文件", "保存位置", "扩展名"]]
if fields != expected_fields:
    failures.append(f"fields {fields}, expected {expected_fields}")
figures = sorted(label for n in tree if n.getRole() == pyatspi.ROLE_LABEL for label in labelled_by(n))
if figures != sorted(["切割块数", "文件容量"]):
    failures.append(f"figures labelled by {figures}")
bars = [n.name for n in tree if n.getRole() == pyatspi.ROLE_PROGRESS_BAR]
if bars != ["进度"]:
    failures.append(f"progress bars {bars}")
for failure in failures:
    print("FAIL:", failure)
if failures:
    sys.exit(1)
print("accessibility tree checks passed")
