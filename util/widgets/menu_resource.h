// Menus kept as resources (res/menus/<id>.txt, read as ":/menus/<id>.txt"); each action carries its
// command number in data().
#pragma once

class QMenuBar;

// Fills `bar` (cleared first) with menu `id`; a "\t" in an item's text separates the key shown beside it.
// False when the resource is missing.
bool LoadMenuResource(QMenuBar *bar, int id);
