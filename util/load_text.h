// String-table texts by number, passed through the interface-language translator.
#pragma once

#include "util/services.h"

#include <QString>

// Puts the English texts into the interface language. The interface-language code implements it; util
// itself knows no language database. Where none is installed (tools, tests of one piece) the texts
// stay English.
class TextTranslator {
public:
    virtual ~TextTranslator() = default;
    // Called with a copy of the English text; returns true when it replaced the copy by its translation.
    virtual bool Translate(QString &text) = 0;
};
PELMORA_SERVICE_DECLARE(TextTranslator)

// Text `id` of the string table, translated when the translator knows it; empty when there is no such text.
// Every call returns its own value: the two shared result slots of old are not needed, so `slot` is
// accepted and ignored.
QString LoadText(int id);
QString LoadText(int slot, int id);

// The untranslated text cut at its first newline: the prompt of a "prompt\ntip" text.
QString LoadTextLine(int id);
QString LoadTextLine(int slot, int id);
