// The user options the drawing windows read and toggle. They live in the shell's options record;
// the shell installs a store over it, so the drawing layer never keeps a copy of its own.
#pragma once

#include <QString>

enum class DrawOption {
    HO,  // hot spots on
    AO,  // annotations on
    RO,  // redline objects on
    VR,  // show the parts in the shopping list
    VPT, // show part types
    VF,  // show manufacturer part types
    VC,
    VB,  // black background of vector drawings
    AV,  // vector library 0, 1 or 2
    Z14, // big command-bar buttons: refresh them after view changes
    Z17, // send the selected part to the Part Server
    Z27, // annotations shown as flags
};

class DrawOptionStore {
public:
    virtual ~DrawOptionStore() = default;
    virtual int Get(DrawOption option) const = 0;
    virtual void Set(DrawOption option, int value) = 0;
    virtual QString DrawingFolder() const = 0; // "DD"
    virtual bool AnnotationsWritable() const = 0;
    virtual bool AnnotationDatabaseOpen() const = 0;
};

// The installed store, else one holding the defaults (tools and tests).
DrawOptionStore &DrawOptions();
// Installs a store (null: back to the defaults); the caller keeps it alive while installed.
void InstallDrawOptions(DrawOptionStore *store);

// A store of plain values: the default store, and what tests install.
class DrawOptionValues : public DrawOptionStore {
public:
    int Get(DrawOption option) const override;
    void Set(DrawOption option, int value) override;
    QString DrawingFolder() const override { return Folder; }
    bool AnnotationsWritable() const override { return Writable; }
    bool AnnotationDatabaseOpen() const override { return DatabaseOpen; }

    int Values[12] = {1, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    QString Folder = QStringLiteral("DATA");
    bool Writable = false;
    bool DatabaseOpen = false;
};
