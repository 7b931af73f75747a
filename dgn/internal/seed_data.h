// The built-in seeds in their stored form (written by tools/dgnseeds).
#pragma once

namespace dgn::seeds {

extern const unsigned char Header2D[], Header3D[], Mf[], SummaryInformation[], ModelHeader2D[], ModelHeader3D[],
    NonModel2D[], NonModel3D[], Control2D[], Control3D[];
extern const unsigned Header2DSize, Header3DSize, MfSize, SummaryInformationSize, ModelHeader2DSize,
    ModelHeader3DSize, NonModel2DSize, NonModel3DSize, Control2DSize, Control3DSize;

// Plain bytes at the head of each stored form.
constexpr unsigned HeaderPlain = 20, ElementStreamPlain = 16;
// The summary information template: its first bytes start the buffer, its last bytes end it.
constexpr unsigned SummaryHead = 384, SummaryTail = 48, SummarySize = 22304;

} // namespace dgn::seeds
