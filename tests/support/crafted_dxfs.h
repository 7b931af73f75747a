// DXF files of tens of kilobytes whose few entities make much work or many copies at reading and
// painting: a fill of many loops copied by a MINSERT, attributes of a MINSERT, attributed inserts
// nested deep, and a rotated MTEXT.
#pragma once

#include <QByteArray>

namespace testfiles {

// A solid HATCH of `loops` concentric circles (each an edge of its own) in block "H", placed by a
// `copies` x `copies` MINSERT.
inline QByteArray DxfHatchOfManyLoops(int loops = 1500, int copies = 20) {
    QByteArray hatch =
        "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n" +
        QByteArray::number(loops) + "\n";
    for (int i = 1; i <= loops; ++i)
        hatch += "92\n0\n93\n1\n72\n2\n10\n50\n20\n50\n40\n" + QByteArray::number(i * 0.03) +
                 "\n50\n0\n51\n360\n73\n1\n97\n0\n";
    hatch += "75\n0\n76\n1\n98\n0\n";
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nH\n70\n0\n10\n0\n20\n0\n30\n0\n" + hatch +
           "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n66\n0\n2\nH\n10\n0\n20\n0\n30\n0"
           "\n70\n" +
           QByteArray::number(copies) + "\n71\n" + QByteArray::number(copies) + "\n44\n100\n45\n100\n" +
           "0\nENDSEC\n0\nEOF\n";
}

// An ATTRIB of tag `tag` at (x, y).
inline QByteArray DxfAttribute(int tag, double x, double y) {
    return "0\nATTRIB\n8\n0\n10\n" + QByteArray::number(x) + "\n20\n" + QByteArray::number(y) +
           "\n30\n0\n40\n1\n1\nvalue " + QByteArray::number(tag) + "\n2\nTAG" + QByteArray::number(tag) +
           "\n70\n0\n";
}

// An INSERT of `block` with `attributes` attributes, as `n` x `n` copies `spacing` apart.
inline QByteArray DxfAttributedInsert(const QByteArray &block, int attributes, int n = 1,
                                      double spacing = 10) {
    QByteArray e = "0\nINSERT\n8\n0\n66\n1\n2\n" + block + "\n10\n0\n20\n0\n30\n0\n";
    if (n > 1)
        e += "70\n" + QByteArray::number(n) + "\n71\n" + QByteArray::number(n) + "\n44\n" +
             QByteArray::number(spacing) + "\n45\n" + QByteArray::number(spacing) + "\n";
    for (int i = 0; i < attributes; ++i)
        e += DxfAttribute(i, i % 30, i / 30);
    return e + "0\nSEQEND\n8\n0\n";
}

inline QByteArray DxfWithBlocks(const QByteArray &blocks, const QByteArray &entities) {
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

inline QByteArray DxfBlockOf(const QByteArray &name, const QByteArray &entities) {
    return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n2\n10\n0\n20\n0\n30\n0\n" + entities + "0\nENDBLK\n";
}

// A MINSERT of 100 x 100 copies with 900 attributes: each attribute once for every copy.
inline QByteArray DxfMinsertOfManyAttributes() {
    return DxfWithBlocks(DxfBlockOf("A", "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"),
                         DxfAttributedInsert("A", 900, 100, 40));
}

// Blocks nested two levels, each placing the one below as a 100 x 100 MINSERT with 24 attributes.
inline QByteArray DxfNestedAttributedBlocks() {
    return DxfWithBlocks(DxfBlockOf("A", "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n") +
                             DxfBlockOf("B", DxfAttributedInsert("A", 24, 100, 40)),
                         DxfAttributedInsert("B", 24, 100, 5000));
}

// One MTEXT at `degrees` (group 50) and nothing else, no header.
inline QByteArray DxfRotatedMText(double degrees = 45) {
    return "0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n10\n50\n" +
           QByteArray::number(degrees) + "\n1\nROTATED TEXT\n0\nENDSEC\n0\nEOF\n";
}

} // namespace testfiles
