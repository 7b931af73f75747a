// The filtered record walker behind IEnumRecords.
#pragma once

#include <QtGlobal>

namespace dgn {

class CRecord;
class CMarker;

// Implemented by level mask records: whether a level is on.
class CLevelTest {
public:
  virtual ~CLevelTest() = default;
  virtual bool IsLevelOn(int level) const = 0;
};

// Moves a cursor marker through the list, so records may be added or removed around it.
class CRecordWalker {
public:
  // From `first` to `last` inclusive (the list's first and last when null).
  explicit CRecordWalker(CRecordWalker *parent, CRecord *first = nullptr, CRecord *last = nullptr);
  virtual ~CRecordWalker();
  CRecordWalker(const CRecordWalker &) = delete;
  CRecordWalker &operator=(const CRecordWalker &) = delete;

  virtual CRecord *Next();
  virtual void Reset();
  virtual int Depth() const;

  CRecord *Current() const { return m_current; }

  CRecord *m_last = nullptr;
  CMarker *m_cursor = nullptr;
  CRecord *m_current = nullptr;
  CRecord *m_first = nullptr;
  int m_depth = 0;
  bool m_done = false;
  bool m_includeComponents = false;
  bool m_graphicsOnly = false;
  bool m_skipList0 = false;
  bool m_skipList1 = false;
  bool m_skipList2 = false;
  bool m_skipHidden = false;
  bool m_primaryClassOnly = false;
  int m_model = 0x7FFFFFFF;
  int m_view = -1;
  CRecordWalker *m_parent = nullptr;
  const CLevelTest *m_levelMask = nullptr;

private:
  bool Passes(CRecord *record) const;
};

} // namespace dgn
