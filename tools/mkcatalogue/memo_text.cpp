/*
 * Turns a part's text into the bytes of its memo, with the part index choosing the form. Both
 * forms go through PackedAnsi, so they hold the same characters; the RTF form also escapes them
 * and sets them between fixed formatted passages.
 */
#include "tools/mkcatalogue/memo_text.h"

#include "tools/mkcatalogue/packed.h"

namespace {

// Escapes the ANSI bytes of a text for RTF.
QByteArray RtfText(const QString &text) {
    QByteArray out;
    for (const char c : PackedAnsi(text)) {
        // Plain char may be signed: the byte 0xe9 would then be -23 and miss the test for 0x80
        // below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += c;
        } else if (u >= 0x80) {
            // From 0x80 up the hex form always has two digits, as the RTF escape needs: é (0xe9)
            // gives \'e9.
            out += "\\'" + QByteArray::number(u, 16);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QByteArray PartMemo(const QString &text, qint64 partIndex) {
    // Indexes 0, 3 and 6 get RTF; 1, 2, 4 and 5 stay plain.
    if (partIndex % 3 != 0)
        return PackedAnsi(text);
    const QByteArray body = RtfText(text);
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
           "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
           "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
           "\\viewkind4\\uc1\\pard\\qc\\cf2\\b\\f0\\fs28 Fitting note\\cf0\\b0\\fs20\\par\r\n"
           "\\pard\\f1\\fs20 " +
           body +
           "\\par\r\n"
           "\\pard\\li360\\tx2160 \\i Torque:\\i0\\tab 25 Nm\\par\r\n"
           "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-360\\li720 "
           "Use genuine parts only\\par\r\n"
           "{\\pntext\\f2\\'B7\\tab}\\cf1\\ul Replace the seals\\ulnone\\cf0\\par\r\n"
           "}\r\n";
}
