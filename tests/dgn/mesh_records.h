// Hand-made three-dimensional records of the kinds the sample files lack: a complex surface and a
// complex solid, each around one line, and an indexed mesh with its matrix header, index and point
// records.
#pragma once

#include "dgn/dgn.h"
#include "dgn/internal/cplx_impl.h"
#include "dgn/internal/elem_impl.h"

#include <vector>

namespace dgntest {

inline dgn::CElement *AddLineComponent(dgn::IDgnFile *file, dgn::CElement *owner, double x) {
    auto *line = dgn::MakeGraphicElementV8(3, true);
    line->SetFile(static_cast<dgn::CDgnFileBase *>(file->GetImpl()));
    line->m_list = 1;
    owner->AddComponent(line);
    auto *face = static_cast<dgn::ILine3 *>(line->Face());
    *face->GetGeometry() = {{x, 0, 0}, {x + 10, 5, 2}};
    line->Update();
    return line;
}

// The records, appended to a 3D file's model 0: surface, solid, mesh header (with its components).
inline std::vector<dgn::CElement *> AddSurfaceSolidAndMesh(dgn::IDgnFile *file) {
    using namespace dgn;
    auto *fileImpl = static_cast<CDgnFileBase *>(file->GetImpl());
    std::vector<CElement *> made;

    ISurface *surface = ISurface::Make(file, 1, 0);
    *surface->GetHeaderData() = {7, {1, 2, 3, 4}};
    made.push_back(static_cast<CElement *>(surface->GetImpl()));
    AddLineComponent(file, made.back(), 0);
    ISolid *solid = ISolid::Make(file, 1, 0);
    *solid->GetHeaderData() = {9, {5, 6, 7, 8}};
    made.push_back(static_cast<CElement *>(solid->GetImpl()));
    AddLineComponent(file, made.back(), 100);

    IMeshHeader *mesh = IMeshHeader::Make(file, 1, 0);
    mesh->SetMeshType(1);
    auto *meshImpl = static_cast<CElement *>(mesh->GetImpl());
    made.push_back(meshImpl);
    auto *header = new CMatrixHeader;
    header->SetFile(fileImpl);
    header->m_words[0] = 1;
    header->m_words[1] = 4;
    header->m_params.words[0] = 2;
    auto *indices = new CMatrixInt;
    indices->SetFile(fileImpl);
    const qint32 faces[8] = {1, 2, 3, 0, 1, 3, 4, 0};
    indices->m_data->Append(faces, 8);
    indices->m_words[1] = 8;
    auto *points = new CMatrixDbl;
    points->SetFile(fileImpl);
    const double corners[12] = {0, 0, 0, 50, 0, 0, 50, 50, 10, 0, 50, 10};
    points->m_data->Append(corners, 4);
    points->m_words[1] = 4;
    for (CElement *c : std::initializer_list<CElement *>{header, indices, points}) {
        c->m_list = 1;
        meshImpl->AddComponent(c);
        c->Update();
        made.push_back(c);
    }
    for (CElement *e : made)
        e->Update();
    return made;
}

} // namespace dgntest
