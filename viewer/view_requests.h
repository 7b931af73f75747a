// The drawing view's pieces that need no window: item keys, the stack of recent items, request
// texts from outside, list requests, "TEMPREQ.ASC" records and the region polygon.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>

// Work-buffer limits of the view, in characters (the terminating byte of a 57-byte slot excluded).
constexpr int ItemKeySize = 56;
constexpr int FoundPositionSize = 23;
constexpr int RequestTextSize = 255;
constexpr int ListNameSize = 64;

// Manufacturer code, tab, number: the key cut before its second tab.
QString AssemblyKeyOf(const QString &itemKey);
// The text after the second tab (the revision), empty when there is none.
QString RevisionOf(const QString &itemKey);
// The key with the fifth character made a blank, as messages show it.
QString KeyForMessage(const QString &key);

// The classic-mode stack: six slots, the top one the item shown.
class ItemStack {
public:
    static constexpr int Slots = 6;
    void Push(const QString &key);
    // Drops the top slot and gives the one below it; false while one item or none is left.
    bool Pop(QString &shown);
    int Count() const { return count_; }
    QString At(int index) const { return index >= 0 && index < count_ ? keys_[size_t(index)] : QString(); }
    void Clear() { count_ = 0; }

private:
    std::array<QString, Slots> keys_;
    int count_ = 0;
};

// An outside request of UM_NAVIGATE 100 (F, tab, N), 101 (I) or 102 (A, tab, N), each optionally
// followed by a tab and a position, and "{" with a list request.
struct ViewRequest {
    QString Key;           // "F\tN", "A\tN" or the internal number I
    bool Nothing = false;  // the text "NOTHING"
    QString FoundPosition; // ITEM_NO, or ITEM_NO "|" POS_NO
    QString InternalNo;    // after ";": an internal number to look for on the page
    bool HasListRequest = false;
    QString ListRequest; // the text after "{"
};
ViewRequest ParseViewRequest(int kind, const QString &text);
// 101: the number and its alternative after "\" (or else "|"; an empty one counts as none).
void SplitInternalAlternatives(const QString &text, QString &first, QString &alternative);

// UM_DDEREQUEST 2: list name, optionally tab and "L" (open) or "A" (append), optionally tab "M".
struct ListRequest {
    enum Mode { Create, Open, Append };
    QString Name;
    Mode How = Create;
    bool Confirm = false;
    bool Valid = false; // a bare file name of at most 64 characters
};
ListRequest ParseListRequest(const QString &text);

// One "TEMPREQ.ASC" record: fields blank-padded to their widths (a longer value whole), the
// quantity "%5.0f", CR LF.
struct TempRequestFields {
    QString Alias, PartNo, Description, Spec, Interno;
    int PartNoWidth = 15, DescriptionWidth = 45, InternoWidth = 15;
    double Quantity = 1;
};
QByteArray TempRequestRecord(const TempRequestFields &fields);

// The first number in a quantity text ("2", " 1.5 pcs"), 0 when there is none.
double NumberIn(const QString &text);

// Group keys under which the title bar looks for an assembly's applicability: empty when the
// number is too short for a group.
QStringList ApplicabilityGroups(const QString &number);

// The polygon of the region tool in client coordinates. The point buffer holds 250 points: the
// vertices and the moving end after them, so the polygon closes on its 249th vertex.
class RegionPolygon {
public:
    static constexpr int MaxVertices = 249;
    enum Result { Added, Closed };
    // One click: closes within `tolerance` of the first vertex (from the fourth click on), or
    // adds a vertex; the 249th vertex closes the polygon.
    Result Click(QPoint point, int tolerance);
    const QList<QPoint> &Vertices() const { return vertices_; }
    int Count() const { return int(vertices_.size()); }
    void Clear() { vertices_.clear(); }

private:
    QList<QPoint> vertices_;
};
