/*
 * Keeps one table of three makers, indexed by choice, which registration overwrites and starting
 * reads, with the same range check in front of both.
 */
#include "drawing/vector_library.h"

#include "drawing/dxf/dxf_library.h"

#include <array>

namespace {

std::array<VectorLibraryMaker, 3> &Makers() {
    // Built on the first call, so a registration made during static initialisation elsewhere still
    // finds a constructed table.
    static std::array<VectorLibraryMaker, 3> makers{&MakeDxfLibrary, &MakeDxfLibrary, &MakeDxfLibrary};
    return makers;
}

} // namespace

std::unique_ptr<VectorLibrary> StartVectorLibrary(int choice, bool blackBackground) {
    if (choice < 0 || choice > 2 || !Makers()[std::size_t(choice)])
        return nullptr;
    return Makers()[std::size_t(choice)](blackBackground);
}

void RegisterVectorLibrary(int choice, VectorLibraryMaker maker) {
    if (choice >= 0 && choice <= 2)
        Makers()[std::size_t(choice)] = maker;
}
