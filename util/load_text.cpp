/*
 * Finds a text by number in the string table and offers a copy of it to the translator, if one is
 * installed. The one-line form skips translation.
 */
#include "util/load_text.h"

#include "res/string_table.h"

#include <algorithm>

PELMORA_SERVICE_DEFINE(TextTranslator)

namespace {

// The binary search needs the table sorted by ascending id; otherwise existing texts can be
// missed.
QString RawText(int id) {
    const auto entries = StringTableEntries();
    const auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                     [](const StringTableEntry &e, int key) { return e.id < key; });
    if (it == entries.end() || it->id != id)
        return {};
    return QString::fromUtf8(it->text);
}

} // namespace

QString LoadText(int id) {
    QString text = RawText(id);
    TextTranslator *translator = Service<TextTranslator>::Find();
    if (text.isEmpty() || !translator)
        return text;
    QString work = text; // the translator may rewrite its argument even when it finds nothing
    return translator->Translate(work) ? work : text;
}

QString LoadText(int /*slot*/, int id) {
    return LoadText(id);
}

QString LoadTextLine(int id) {
    const QString text = RawText(id);
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    // "Open\nOpen a file" gives "Open"; a text without a newline is returned whole.
    return newline < 0 ? text : text.left(newline);
}

QString LoadTextLine(int /*slot*/, int id) {
    return LoadTextLine(id);
}
