#include "util/load_text.h"

#include "res/string_table.h"

#include <algorithm>

namespace {

TextTranslator &Translator() {
    static TextTranslator translator;
    return translator;
}

QString RawText(int id) {
    const auto entries = StringTableEntries();
    const auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                     [](const StringTableEntry &e, int key) { return e.id < key; });
    if (it == entries.end() || it->id != id)
        return {};
    return QString::fromUtf8(it->text);
}

} // namespace

void SetTextTranslator(TextTranslator translator) {
    Translator() = std::move(translator);
}

QString LoadText(int id) {
    QString text = RawText(id);
    if (text.isEmpty() || !Translator())
        return text;
    QString work = text; // the translator may rewrite its argument even when it finds nothing
    return Translator()(work) ? work : text;
}

QString LoadText(int /*slot*/, int id) {
    return LoadText(id);
}

QString LoadTextLine(int id) {
    const QString text = RawText(id);
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    return newline < 0 ? text : text.left(newline);
}

QString LoadTextLine(int /*slot*/, int id) {
    return LoadTextLine(id);
}
