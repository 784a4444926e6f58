#!/usr/bin/python3
"""What a screen reader learns of the running program, read over AT-SPI on
the test's own accessibility bus (tests/e2e/lib.sh starts it).

  atspi.py tree               one line per control on screen: its path of
                              role|name pairs from the window down
  atspi.py nameless           the controls on screen a reader has no name
                              for; fails when there is one
  atspi.py press NAME         the "Press" action of the button called NAME
  atspi.py extents NAME       x y width height on the screen of NAME
  atspi.py text NAME          the text of the edit called NAME
  atspi.py settext NAME TEXT  puts TEXT into the edit called NAME
  atspi.py focus              the path (as in tree) of the control with the
                              focus

NAME may be "role|name" where two objects share a name. Each waits up to
ten seconds for the program (and NAME) to appear.
"""
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)

# Roles a reader stops on and must be able to name. Containers (fillers,
# panels, layered panes) need none, except the group boxes, which are
# checked by name where they matter.
CONTROLS = {
    "push button", "check box", "radio button", "toggle button", "text", "combo box",
    "list", "list item", "table", "table cell", "table column header", "link",
    "page tab", "page tab list", "spin button", "tool bar", "menu item", "image",
    "label", "dialog", "frame",
}

ITEMS = {"list item", "table cell", "page tab"}


def showing(acc):
    return acc.get_state_set().contains(Atspi.StateType.SHOWING)


def children(acc):
    for i in range(acc.get_child_count()):
        child = acc.get_child_at_index(i)
        if child is not None:
            yield child


def program():
    for _ in range(100):
        desktop = Atspi.get_desktop(0)
        for app in children(desktop):
            if app.get_name() == "Pictoday":
                # Read every value afresh: a name may have changed since.
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        time.sleep(0.1)
    sys.exit("atspi: no application 'Pictoday' on the accessibility bus within 10 s")


def walk(acc, path=()):
    """(path, accessible) of every object on screen below acc."""
    for child in children(acc):
        if not showing(child):
            continue
        here = path + (f"{child.get_role_name()}|{child.get_name()}",)
        yield here, child
        yield from walk(child, here)


def label_of(acc):
    """The name of what labels acc (a combo box names itself by its value)."""
    relations = acc.get_relation_set() or []
    for relation in relations:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                name = relation.get_target(i).get_name()
                if name:
                    return name
    return ""


def find(name):
    """The first object on screen called name, or "role|name"."""
    role, _, bare = name.rpartition("|")
    for _ in range(100):
        for path, acc in walk(program()):
            if acc.get_name() == bare and (not role or acc.get_role_name() == role):
                return acc
        time.sleep(0.1)
    sys.exit(f"atspi: nothing called '{name}' on screen within 10 s")


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    command, args = argv[1], argv[2:]
    if command == "tree":
        for path, _ in walk(program()):
            print("/".join(path))
    elif command == "nameless":
        missing = []
        for path, acc in walk(program()):
            role = acc.get_role_name()
            # A drive box's name is the drive it shows; what it is for comes
            # from its label.
            named = label_of(acc) if role == "combo box" else acc.get_name().strip() or label_of(acc)
            if role in CONTROLS and not named:
                missing.append("/".join(path))
        print("\n".join(missing))
        return 1 if missing else 0
    elif command == "press":
        acc = find(args[0])
        action = acc.get_action_iface()
        names = [action.get_action_name(i) for i in range(action.get_n_actions())] if action else []
        if "Press" not in names:
            sys.exit(f"atspi: '{args[0]}' has no Press action (it has {names})")
        action.do_action(names.index("Press"))
    elif command == "extents":
        box = find(args[0]).get_component_iface().get_extents(Atspi.CoordType.SCREEN)
        print(box.x, box.y, box.width, box.height)
    elif command == "text":
        text = find(args[0]).get_text_iface()
        print(text.get_text(0, text.get_character_count()))
    elif command == "settext":
        if not find(args[0]).get_editable_text_iface().set_text_contents(args[1]):
            sys.exit(f"atspi: '{args[0]}' took no text")
    elif command == "focus":
        # In the active window; and an item (a row, a cell, a page tab) only
        # when its view has the focus too: the toolkit calls the current
        # item of every view focused.
        def focused(acc):
            return acc.get_state_set().contains(Atspi.StateType.FOCUSED)

        found = []
        for window in children(program()):
            if window.get_state_set().contains(Atspi.StateType.ACTIVE):
                top = (f"{window.get_role_name()}|{window.get_name()}",)
                found += [path for path, acc in walk(window, top) if focused(acc) and (
                    acc.get_role_name() not in ITEMS or focused(acc.get_parent()))]
        print("/".join(found[-1]) if found else "")
    else:
        sys.exit(__doc__)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
