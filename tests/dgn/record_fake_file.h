// A design file that answers the element base from plain members, for the record tests.
#pragma once

#include "dgn/element.h"
#include "dgn/enumerator.h"
#include "dgn/internal/element_impl.h"
#include "dgn/linkage.h"
#include "dgn/raw_fields.h"
#include "dgn/record.h"
#include "dgn/toolkit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace dgntest {

class FakeFile : public dgn::CDgnFileBase {
public:
    FakeFile() { InstallFace(new dgn::IRecord(this)); }

    // Only compared by the tests, never used as an object.
    dgn::IDgnFile *FileFace() const override {
        return reinterpret_cast<dgn::IDgnFile *>(const_cast<char *>(&m_token));
    }
    const char *FileName() const override { return name.c_str(); }
    bool IsV8() const override { return v8; }
    bool Is3D() const override { return is3d; }
    quint32 NextElementId() override { return nextId++; }
    void IndexElement(quint32 id, dgn::CElement *element) override { index[id] = element; }
    void UnindexElement(quint32 id, dgn::CElement *element) override {
        if (auto it = index.find(id); it != index.end() && it->second == element)
            index.erase(it);
    }
    const dgn::DgnSymbology *LevelEntry(int level, quint16 *attributes) const override {
        auto it = levels.find(level);
        if (it == levels.end())
            return nullptr;
        *attributes = it->second.first;
        return &it->second.second;
    }
    const quint8 *ModelInfo(int model) const override { return model == 0 ? modelInfo : nullptr; }
    double UorPerStorage(int) const override { return uorPerStorage; }
    double UorPerMaster(int) const override { return uorPerMaster; }
    void ModelOrigin(int, double origin[3]) const override {
        for (int i = 0; i < 3; ++i)
            origin[i] = this->origin[i];
    }

    std::string name;
    bool v8 = true;
    bool is3d = false;
    quint32 nextId = 100;
    std::map<quint32, dgn::CElement *> index;
    std::map<int, std::pair<quint16, dgn::DgnSymbology>> levels;
    const quint8 *modelInfo = nullptr;
    double uorPerStorage = 1000.0;
    double uorPerMaster = 1000.0;
    double origin[3] = {0, 0, 0};

private:
    char m_token = 0;
};

// Starts the toolkit for one test and ends it after, deleting what is left.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dgn::DgnTkInit(97, false)); }
    void TearDown() override { dgn::DgnTkEnd(); }

    // Records of the whole list in order, markers left out unless asked for.
    static std::vector<dgn::CRecord *> ListRecords(bool withMarkers = false) {
        std::vector<dgn::CRecord *> out;
        for (dgn::CRecord *r = dgn::RecordList()->First(); r; r = r->NextRecord())
            if (withMarkers || !r->IsMarker())
                out.push_back(r);
        return out;
    }
};

// A graphic element of a given type appended to a file, as a reader would make it.
inline dgn::CGraphicElement *AddGraphic(FakeFile *file, quint16 type, int level = 0) {
    auto *e = new dgn::CGraphicElement;
    e->SetFile(file);
    e->m_type = type;
    e->m_level = level;
    e->m_list = 1;
    file->AddComponent(e);
    return e;
}

} // namespace dgntest
