#include "util/fold_accents.h"

namespace {

// Base letters of codes 192..255; '\0' keeps the character.
constexpr char kFold[64] = {
    'A', 'A', 'A', 'A', 'A', 'A', 0,   'C', // 192-199: AE kept
    'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I', // 200-207
    0,   'N', 'O', 'O', 'O', 'O', 'O', 0,   // 208-215: ETH, multiply kept
    0,   'U', 'U', 'U', 'U', 'Y', 0,   0,   // 216-223: O-stroke, THORN, sharp s kept
    'a', 'a', 'a', 'a', 'a', 'a', 0,   'c', // 224-231: ae kept
    'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i', // 232-239
    0,   'n', 'o', 'o', 'o', 'o', 'o', 0,   // 240-247: eth, divide kept
    0,   'u', 'u', 'u', 'u', 'y', 0,   'y', // 248-255: o-stroke, thorn kept
};

} // namespace

void FoldAccents(QString &text) {
    for (QChar &ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 192 && u <= 255 && kFold[u - 192] != 0)
            ch = QLatin1Char(kFold[u - 192]);
    }
}
