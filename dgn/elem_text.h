// Text elements (type 17), their geometry records, and text nodes (type 7).
#pragma once

#include "dgn/element.h"
#include "dgn/geom_records.h"

#include <cstdint>

namespace dgn {

class IDgnFile;
class IGDevice;
class IStg;

// The geometry of one line of text as the devices and fonts take it.
struct GTEXT2 {
    int32_t font;
    int16_t justification;
    uint16_t byteCount; // text bytes including a wide-text marker
    double lengthMultiplier;
    double heightMultiplier;
    double length; // along the baseline, units of resolution
    double height;
    double rotation; // radians, counter-clockwise
    GPOINT2 origin;
    uint16_t enterDataCount;
    int16_t justification2;     // 0 for text elements; the justification index for tags
    const void *textAttributes; // the element's text attribute linkage, or null
};

struct GTEXT3 {
    int32_t font;
    int16_t justification;
    uint16_t byteCount;
    double lengthMultiplier;
    double heightMultiplier;
    double length;
    double height;
    QROT rotation;
    GPOINT3 origin;
    uint16_t enterDataCount;
    int16_t justification2;
    const void *textAttributes;
};

void TFormGText2(const TMAT *matrix, GTEXT2 *text);
void TFormGText3(const TMAT *matrix, GTEXT3 *text);

class IText2 : public IEntity {
public:
    using IEntity::IEntity;
    static IText2 *Make(IDgnFile *file, unsigned list, unsigned model);
    GTEXT2 *GetGeometry();
    IStg *GetText();
    double MeasureLength();
    void GetUserOrigin(IGDevice *context, GPOINT2 *out);
    void SetUserOrigin(IGDevice *context, const GPOINT2 *point);
};

class IText3 : public IEntity {
public:
    using IEntity::IEntity;
    static IText3 *Make(IDgnFile *file, unsigned list, unsigned model);
    GTEXT3 *GetGeometry();
    IStg *GetText();
    double MeasureLength();
    void GetUserOrigin(IGDevice *context, GPOINT3 *out);
    void SetUserOrigin(IGDevice *context, const GPOINT3 *point);
};

struct TextNodeData2 {
    qint32 nodeNumber = 1;
    qint32 font = 3;
    quint16 maxLength = 255;
    qint16 justification = 2;
    double lineSpacing = 5000.0;
    double lengthMultiplier = 416666.0;
    double heightMultiplier = 416666.0;
    double rotation = 0;
    GPOINT2 origin{0, 0};
};

struct TextNodeData3 {
    qint32 nodeNumber = 1;
    qint32 font = 3;
    quint16 maxLength = 255;
    qint16 justification = 2;
    double lineSpacing = 5000.0;
    double lengthMultiplier = 416666.0;
    double heightMultiplier = 416666.0;
    QROT rotation{1, 0, 0, 0};
    GPOINT3 origin{0, 0, 0};
};

class ITextNode2 : public IEntity {
public:
    using IEntity::IEntity;
    static ITextNode2 *Make(IDgnFile *file, unsigned list, unsigned model);
    TextNodeData2 *GetGeometry();
};

class ITextNode3 : public IEntity {
public:
    using IEntity::IEntity;
    static ITextNode3 *Make(IDgnFile *file, unsigned list, unsigned model);
    TextNodeData3 *GetGeometry();
};

} // namespace dgn
