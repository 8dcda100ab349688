#!/usr/bin/python3
"""What a screen reader reaches of the running program, through AT-SPI:
drives it by the accessibility interface alone and prints PASS or FAIL lines.

    accessibility_check.py <launcher log> <file name>...

The program runs on a Czech desktop with a shared-component folder holding
the named files, and a launcher that fails (noting what it was asked)."""
import sys
import time

import pyatspi

launcher_log, files = sys.argv[1], sys.argv[2:]
failures = []


def check(ok, what):
    print(("PASS: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


# How long a wait allows: the tests run on shared machines whose cores may
# all be busy, and a wait ends as soon as its condition holds.
PATIENCE = 60


def wait_for(find, seconds=PATIENCE):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # an object that went away meanwhile
            found = None
        if found:
            return found
        time.sleep(0.1)
    return None


def descendants(node):
    stack = [node]
    while stack:
        current = stack.pop()
        yield current
        try:
            stack.extend(reversed([current.getChildAtIndex(i) for i in range(current.childCount)]))
        except Exception:
            pass


def find(root, role, name=None):
    for node in descendants(root):
        if node is not None and node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    return next((a for a in desktop if a is not None and a.name == "orvel-diag"), None)


def window(name):
    app = program()
    return app and next((w for w in app if w is not None and w.name == name), None)


def press(node):
    """Presses through the Action interface; the seconds the call took."""
    start = time.monotonic()
    node.queryAction().doAction(0)
    return time.monotonic() - start


def dismiss(name):
    box = wait_for(lambda: window(name))
    if not check(box is not None, "the box '%s' appears" % name):
        return
    press(find(box, pyatspi.ROLE_PUSH_BUTTON))
    check(wait_for(lambda: window(name) is None), "the box '%s' closes" % name)


app = wait_for(program)
if not check(app is not None, "the program is on the accessibility bus"):
    sys.exit(1)
main = wait_for(lambda: window("ORVEL Diagnostika"))
check(main is not None, "the main dialog is reachable")

# The list: a table with its four column headers, then one row per file.
table_node = find(main, pyatspi.ROLE_TABLE)
check(table_node is not None, "the list is a table")
titles = ["Název souboru", "Verze souboru", "Velikost", "Datum"]
if table_node is not None:
    table = table_node.queryTable()
    check(table.nColumns == 4, "the table has 4 columns (%d)" % table.nColumns)
    check(table.nRows == 0, "the table is empty before a scan (%d rows)" % table.nRows)
    header_roles = (pyatspi.ROLE_COLUMN_HEADER, pyatspi.ROLE_TABLE_COLUMN_HEADER)
    children = [table_node.getChildAtIndex(i) for i in range(table_node.childCount)]
    headers = [n.name for n in children if n is not None and n.getRole() in header_roles]
    check(headers == titles, "its column headers are %s (%s; children %s)"
          % (titles, headers, [(n.getRoleName(), n.name) for n in children if n is not None]))

# A scan, by the accessibility interface: the button, then the box.
# A press that waited for what it starts would wait for the box it opens,
# which only this script closes: it would take the bus's whole timeout (25 s).
AT_ONCE = 15
took = press(find(main, pyatspi.ROLE_PUSH_BUTTON, "Zahájit kontrolu"))
check(took < AT_ONCE, "pressing 'Zahájit kontrolu' returns at once (%.2f s)" % took)
dismiss("Informace")
if table_node is not None:
    table = table_node.queryTable()
    rows = wait_for(lambda: table.nRows == len(files) and table.nRows)
    check(rows == len(files), "one row per file (%d rows, %d files)" % (table.nRows, len(files)))
    names = sorted(table.getAccessibleAt(r, 0).name for r in range(table.nRows))
    check(names == sorted(files), "the rows name the files (%s)" % names)
    header = table.getColumnHeader(0)
    check(header is not None and header.name == titles[0], "a cell's column header is its column's title")

# The link: pressing it returns at once, though the failed open shows a box.
link = find(main, pyatspi.ROLE_LINK)
check(link is not None and link.name == "podpora@orvel.example", "the address is a link")
if link is not None:
    took = press(link)
    check(took < AT_ONCE, "pressing the link returns at once (%.2f s)" % took)
    dismiss("orvel-diag")
    try:
        asked = open(launcher_log).read().strip()
    except OSError:
        asked = ""
    check(asked == "mailto:podpora@orvel.example", "the link asked the launcher for its target (%r)" % asked)

# Save As on a Czech desktop: the toolkit's dialog in Czech.
press(find(main, pyatspi.ROLE_PUSH_BUTTON, "Uložit"))
save_as = wait_for(lambda: window("Uložit jako"))
if check(save_as is not None, "Save As opens, titled 'Uložit jako'"):
    buttons = {n.name for n in descendants(save_as) if n is not None and n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
    labels = {n.name for n in descendants(save_as) if n is not None and n.getRole() == pyatspi.ROLE_LABEL}
    check({"Uložit", "Zrušit"} <= buttons, "its buttons are 'Uložit' and 'Zrušit' (%s)" % sorted(buttons))
    check("Název souboru:" in labels, "its file name label is 'Název souboru:' (%s)" % sorted(labels))
    press(find(save_as, pyatspi.ROLE_PUSH_BUTTON, "Zrušit"))
    check(wait_for(lambda: window("Uložit jako") is None), "'Zrušit' closes Save As")

press(find(main, pyatspi.ROLE_PUSH_BUTTON, "Zavřít"))
print("%d failed" % len(failures))
sys.exit(1 if failures else 0)
