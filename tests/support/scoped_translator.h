// An interface language for the length of a test: the English texts given are replaced by theirs.
#pragma once

#include "util/load_text.h"

#include <QHash>
#include <QString>

namespace support {

class ScopedTranslator {
public:
    explicit ScopedTranslator(QHash<QString, QString> texts) {
        SetTextTranslator([texts = std::move(texts)](QString &text) {
            const auto it = texts.find(text);
            if (it == texts.end())
                return false;
            text = *it;
            return true;
        });
    }
    ~ScopedTranslator() { SetTextTranslator({}); }
    ScopedTranslator(const ScopedTranslator &) = delete;
    ScopedTranslator &operator=(const ScopedTranslator &) = delete;
};

} // namespace support
