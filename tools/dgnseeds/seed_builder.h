// Builds the inflated content of the library's built-in seeds: the version 8 streams of an empty
// 2D and an empty 3D design file.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

namespace dgnseeds {

struct Seed {
    const char *name;   // symbol name in the generated source
    QByteArray content; // inflated content
    int plain;          // leading bytes stored as they are; Template stores only the template's ends
};

// The summary information is stored as a template: its first and last bytes, zero between.
constexpr int Template = -1;
constexpr int TemplateHead = 384, TemplateTail = 48, TemplateSize = 22304;

// Every seed, in a fixed order.
QList<Seed> BuildSeeds();

// zlib's compress2 at level 4 of the bytes; empty on failure.
using Compressor = QByteArray (*)(const QByteArray &bytes);

// The stored form: the plain bytes, then the compressed rest.
QByteArray StoredForm(const Seed &seed, Compressor compress);

// The generated C++ source holding the stored forms.
QByteArray GenerateSource(const QList<Seed> &seeds, Compressor compress);

} // namespace dgnseeds
