// Attribute tags (type 37): a value of a tag set's definition attached to another element.
#pragma once

#include "dgn/element.h"
#include "dgn/geom_records.h"

namespace dgn {

class IDgnFile;
class IStg;
class ITagSet;

enum TagValueType {
    TagValue_None = 0,
    TagValue_Text = 1,
    TagValue_Short = 2,
    TagValue_Long = 3,
    TagValue_Double = 4,
    TagValue_Binary = 5
};

struct TagData {
    double carried1[6] = {0, 0, 0, 0, 0, 0};
    quint16 leadingWord = 3;
    quint16 flags = 1; // bit 0 associative, bit 1 draw at origin + offset
    qint32 leadingValue = 0;
    GPOINT3 origin{0, 0, 0};
    GPOINT3 offset{0, 0, 0};
    quint16 tagId = 0;
    quint16 valueType = 0;
    quint16 words[2] = {0, 0};
    double carried2[3] = {0, 0, 0};
    double lengthMultiplier = 10000.0;
    double heightMultiplier = 10000.0;
    double rotation[4] = {1, 0, 0, 0}; // 2D: the angle in radians first
    quint32 values[3] = {0, 0, 0};
    qint32 font = 0;
    qint16 justification = 2;
    quint8 bytes[2] = {0, 0};
    quint32 value1 = 0;
    quint16 valueLength = 0;
    quint16 word2 = 0;
    quint32 value2 = 0;
};

template <int Dim> class ITag : public IEntity {
public:
    using IEntity::IEntity;
    static ITag *Make(IDgnFile *file, unsigned list, unsigned model);
    TagData *GetGeometry();
    // Sets the value type to text; the caller fills the text.
    IStg *TextValue();
    qint32 GetIntValue() const;
    void SetIntValue(qint32 value);
    double GetDoubleValue() const;
    void SetDoubleValue(double value);
    ITagSet *GetTagSet();
    IRecord *GetTarget();
    void SetLinks(ElementId setId, ElementId targetId);
    // The value as text; formatted values stay valid until the next one is formatted.
    const char *GetValueText();
};

using ITag2 = ITag<2>;
using ITag3 = ITag<3>;

} // namespace dgn
