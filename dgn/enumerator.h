// Filtered walks over the record list.
#pragma once

#include <QtGlobal>

namespace dgn {

class CRecordWalker;
class IRecord;

class IEnumRecords {
public:
    // Over the whole record list, or from `first` to `last` inclusive; filters copied from the parent.
    static IEnumRecords *Make(IEnumRecords *parent);
    static IEnumRecords *Make(IEnumRecords *parent, IRecord *first, IRecord *last);
    explicit IEnumRecords(CRecordWalker *walker) : m_walker(walker) {}
    ~IEnumRecords();
    IEnumRecords(const IEnumRecords &) = delete;
    IEnumRecords &operator=(const IEnumRecords &) = delete;

    void IncludeComponents();
    void GraphicsOnly();
    bool DisplayedGraphicsOnly();
    void SetModel(int model);
    void SetView(int view);
    void SkipNonModel();
    void SkipGraphic();
    void SkipControl();
    void PrimaryClassOnly();
    // `mask` is a level mask record (ILevelMask); null or another record sets no mask.
    void SetLevelMask(IRecord *mask);
    IRecord *Next();
    void Reset();
    int GetDepth() const;
    CRecordWalker *GetWalker() const { return m_walker; }

private:
    CRecordWalker *m_walker;
};

} // namespace dgn
