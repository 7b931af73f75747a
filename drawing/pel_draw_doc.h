// The document under every drawing display: it turns the drawing commands of menus, toolbars and
// the hotspot menu into the window's operations, and answers their enabled and checked states.
#pragma once

#include <QObject>

class TPelDrawWindow;

namespace DrawCmd {
constexpr int Print = 16059;
constexpr int Pan = 16056;
constexpr int ZoomOut = 16253;
constexpr int ZoomIn = 16255;
constexpr int HotspotsOn = 16111;
constexpr int AnnotationsText = 16007;
constexpr int AnnotationsFlag = 33070;
constexpr int AnnotationsListAll = 33056;
constexpr int AnnotationAdd = 16003;
constexpr int AnnotationEdit = 16005;
constexpr int AnnotationMove = 16006;
constexpr int AnnotationDelete = 16004;
constexpr int AnnotationsSave = 16008;
constexpr int HotspotNoAction1 = 16124;
constexpr int HotspotNoAction2 = 16125;
constexpr int HotspotDetail = 16034;
constexpr int HotspotAddToList = 16002;
constexpr int UserFields = 16238;
constexpr int SendToServers = 16118;
constexpr int DrawingExtents = 16048;
constexpr int Layers = 16123;
constexpr int VectorOptions = 16241;
constexpr int RedlineOn = 16170;
constexpr int RedlineViewAll = 16173;
constexpr int EditUndo = 33086;
constexpr int FilePrint = 0xE107;
} // namespace DrawCmd

// The tools the annotation commands start.
constexpr int ToolAnnotationAdd = 26;
constexpr int ToolAnnotationMove = 27;
constexpr int ToolAnnotationDelete = 29;
constexpr int ToolAnnotationEdit = 30;

struct CommandState {
    bool enabled = true;
    bool checked = false;
};

class TPelDrawDoc : public QObject {
    Q_OBJECT
public:
    explicit TPelDrawDoc(QObject *parent = nullptr);
    ~TPelDrawDoc() override;

    TPelDrawWindow *Window() const { return m_window; }
    void SetWindow(TPelDrawWindow *window) { m_window = window; }

    // Runs a command of the table; false when it is not one of the document's.
    virtual bool OnCommand(int id);
    // Fills the state of a command of the table; false when the document does not answer for it
    // (Print belongs to the viewer's document).
    virtual bool OnUpdateCommand(int id, CommandState &state) const;

private:
    TPelDrawWindow *m_window = nullptr;
};
