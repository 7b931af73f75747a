// The readers of outside bytes (the ".HEA" file, CSV imports) on a mutated corpus: nothing crashes
// or reads out of bounds, and what comes back stays within its limits.
#include "tests/shopping/shop_fixture.h"

#include "shopping/csv_import.h"
#include "shopping/header_fields.h"
#include "shopping/list_files.h"

#include <random>

namespace {

QByteArray Mutate(QByteArray bytes, std::mt19937 &rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    const int edits = 1 + int(rng() % 8);
    for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
        const qsizetype at = qsizetype(rng() % quint32(bytes.size()));
        switch (rng() % 4) {
        case 0:
            bytes[at] = char(byte(rng));
            break;
        case 1:
            bytes.remove(at, qsizetype(rng() % 16));
            break;
        case 2:
            bytes.insert(at, QByteArray(int(rng() % 300), char(byte(rng))));
            break;
        default:
            bytes.truncate(at);
            break;
        }
    }
    return bytes;
}

class MutatedFiles : public ShopListTest {};

TEST_F(MutatedFiles, HeaderReaderAndCsvParserSurvive) {
    MakeList(QStringLiteral("fuzz"));
    const QByteArray hea =
        "REPAIR\r\nASSEMBLIES\r\nABCD\tA7\tM2\t\r\nHEADER\r\nOrder\tL1\r\nWhen\t2020/01/01\r\n"
        "Currency\tUSD\r\n";
    const QByteArray csv = "P1,2\r\nP2,,7\rP3\n\n x.y , 3.5 ,z\r\n";
    std::mt19937 rng(35);
    for (int round = 0; round < 400; ++round) {
        HeaderFields = std::make_unique<THeaderFieldArray>(ParseHeaderFields(
            Mutate("FIELD 0 0 0 12 1 \"Order|REQNO\" FIELD 0 0 0 10 0 \"When|DATE\" OFFSET 1 2 "
                   "FIELD 0 0 0 3 0 \"Currency|USD\"",
                   rng)));
        QFile f(folder + QStringLiteral("/fuzz.HEA"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Mutate(hea, rng));
        f.close();
        ReadHeaderFile();
        for (const auto &h : *HeaderFields) {
            ASSERT_LE(h->MaxLen, 80);
            ASSERT_LE(h->Label.size(), 30);
        }
        for (const CsvImportLine &l : ParseCsvImport(Mutate(csv, rng), 10)) {
            ASSERT_FALSE(l.Part.isEmpty());
            ASSERT_LE(l.Part.size(), 10);
            ASSERT_GE(l.Quantity, 0.0);
            ASSERT_TRUE(std::isfinite(l.Quantity));
        }
    }
    FreeHeaderFields();
}

} // namespace
