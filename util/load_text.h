// String-table texts by number, passed through the interface-language translator when one is set.
#pragma once

#include <QString>
#include <functional>

// Called with a copy of the English text; returns true when it replaced the copy by its translation.
// The interface-language code installs its translator here; util itself knows no language database.
using TextTranslator = std::function<bool(QString &text)>;

// An empty translator turns translation off (the default).
void SetTextTranslator(TextTranslator translator);

// Text `id` of the string table, translated when the translator knows it; empty when there is no such text.
// Every call returns its own value: the two shared result slots of old are not needed, so `slot` is
// accepted and ignored.
QString LoadText(int id);
QString LoadText(int slot, int id);

// The untranslated text cut at its first newline: the prompt of a "prompt\ntip" text.
QString LoadTextLine(int id);
QString LoadTextLine(int slot, int id);
