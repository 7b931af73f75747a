#!/usr/bin/env python3
# Refuses a dialog or popup menu of ours or of Qt made as a local object with a parent: when the parent
# is deleted while the dialog's own event loop runs, the parent frees it and then its scope frees it
# again. Such dialogs and menus are made through ModalDialog (platform/widgets/modal_dialog.h).
# Refuses Qt's plain group box in our dialogs: a TGroupBox (util/widgets/banded_paint.h) looks the same
# and paints a tall frame without handing its fills to Qt's thread pool.
import re
import subprocess
import sys
from pathlib import Path

QT_DIALOGS = {"QDialog", "QMessageBox", "QFileDialog", "QPrintDialog", "QPageSetupDialog", "QPrintPreviewDialog",
              "QInputDialog", "QColorDialog", "QFontDialog", "QProgressDialog", "QErrorMessage", "QWizard",
              "QAbstractPrintDialog", "QMenu"}
FOLDERS = ("platform", "util", "data", "dgn", "drawing", "viewer", "dialogs", "shopping", "print", "textedit",
           "shell", "tools")

def main():
    top = Path(__file__).resolve().parent.parent.parent
    files = subprocess.run(["git", "-C", str(top), "ls-files", "*.cpp", "*.h"], capture_output=True, text=True,
                           check=True).stdout.split()
    files = [f for f in files if f.split("/")[0] in FOLDERS]
    texts = {f: (top / f).read_text(encoding="utf-8", errors="replace") for f in files}
    bases = {}
    decl = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:([^{;]*)\{")
    for text in texts.values():
        for m in decl.finditer(text):
            for base in re.findall(r"(?:public|protected|private)?\s*(?:\w+::)*(\w+)", m.group(2)):
                bases.setdefault(m.group(1), set()).add(base)
    dialogs = set(QT_DIALOGS)
    grown = True
    while grown:
        grown = False
        for name, parents in bases.items():
            if name not in dialogs and parents & dialogs:
                dialogs.add(name)
                grown = True
    names = "|".join(sorted(dialogs, key=len, reverse=True))
    local = re.compile(r"^\s+(?:const\s+)?(?:\w+::)*(" + names + r")\s+(\w+)\s*[({]\s*([^)}]*)")
    # Qt's own file and colour dialogs behind its static functions are stack objects as well.
    static = re.compile(r"\b(QFileDialog::get\w+\(\s*(?!nullptr\b)|QColorDialog::getColor\()")
    # A smart pointer deletes what the parent may have deleted already.
    owned = re.compile(r"\b(?:make_unique|unique_ptr|make_shared|shared_ptr)<(?:\w+::)*(" + names + r")>")
    plainBox = re.compile(r"\bnew\s+QGroupBox\b|^\s+QGroupBox\s+\w+\s*[({;]")
    found = 0
    for f, text in texts.items():
        for n, line in enumerate(text.splitlines(), 1):
            if plainBox.search(line) and not line.lstrip().startswith("//"):
                print(f"{f}:{n}: a plain QGroupBox; make a TGroupBox (util/widgets/banded_paint.h), which paints "
                      "its frame without handing fills to Qt's thread pool")
                found += 1
            if owned.search(line):
                print(f"{f}:{n}: the {owned.search(line).group(1)} is held by a smart pointer while a parent may "
                      "own it; make it through ModalDialog (platform/widgets/modal_dialog.h)")
                found += 1
                continue
            if static.search(line):
                print(f"{f}:{n}: Qt's static file or colour dialog is a local object with a parent; make it "
                      "through ModalDialog (platform/widgets/modal_dialog.h)")
                found += 1
            m = local.match(line)
            if not m or line.lstrip().startswith(("return", "//")):
                continue
            args = m.group(3).strip()
            if not args or args == "nullptr":
                continue
            print(f"{f}:{n}: the {m.group(1)} '{m.group(2)}' is a local object with a parent; make it through "
                  "ModalDialog (platform/widgets/modal_dialog.h)")
            found += 1
    return 1 if found else 0

if __name__ == "__main__":
    sys.exit(main())
