// An interface language for the length of a test: the English texts given are replaced by theirs.
#pragma once

#include "util/load_text.h"

#include <QHash>
#include <QString>

namespace support {

class ScopedTranslator : public TextTranslator {
public:
    explicit ScopedTranslator(QHash<QString, QString> texts) : texts(std::move(texts)) {}
    ScopedTranslator(const ScopedTranslator &) = delete;
    ScopedTranslator &operator=(const ScopedTranslator &) = delete;

    bool Translate(QString &text) override {
        const auto it = texts.find(text);
        if (it == texts.end())
            return false;
        text = *it;
        return true;
    }

private:
    QHash<QString, QString> texts;
    ScopedService<TextTranslator> installed{this};
};

} // namespace support
