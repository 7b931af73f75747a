/*
 * Fetches the drawing view's message texts through LoadText, passing the string number unchanged.
 */
#include "viewer/view_texts.h"

#include "util/load_text.h"

QString ViewText(int id) {
    return LoadText(id);
}
