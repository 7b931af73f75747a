// Folding of accented Latin letters to their base letters, for comparisons in dictionary order.
#pragma once

#include <QString>

// Replaces in place every accented letter of the Latin-1 range (A-grave to y-diaeresis) by its base
// letter; letters without a plain base (AE, ETH, sharp s, O-stroke, THORN and their lower cases) and the
// signs multiply and divide stay as they are.
void FoldAccents(QString &text);
