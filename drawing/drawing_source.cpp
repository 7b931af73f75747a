#include "drawing/drawing_source.h"

#include "data/tables/drawing_table.h"
#include "data/tables/note_table.h"
#include "drawing/pp/pp_header.h"
#include "drawing/raster/image_raster_reader.h"
#include "platform/paths.h"
#include "util/external_command.h"
#include "util/files.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool IsTrue(const QString &flag) {
    return flag.startsWith(QLatin1Char('T'), Qt::CaseInsensitive);
}

bool EndsWith(const QString &name, const char *ext) {
    return name.size() > 3 && name.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
}

// Joined with one backslash, none when the folder is empty: the name then stays relative, never
// turned into one at the root.
QString Join(const QString &folder, const QString &name) {
    return folder.isEmpty() ? name : folder + QLatin1Char('\\') + name;
}

quint16 Le16(const QByteArray &b) {
    return quint16(quint8(b[0]) | quint8(b[1]) << 8);
}

class TableStore : public DrawingStore {
public:
    bool StoresDrawings() const override { return TDrawingTable::HasDrawBlobColumn; }

    DrawingRow CurrentDrawingRow() override {
        DrawingRow r;
        if (!TabDrawing)
            return r;
        TabDrawing->ReadRecord();
        r.factNo = TabDrawing->Value(QStringLiteral("FACTNO"));
        r.drawNo = TabDrawing->Value(QStringLiteral("DRAW_NO"));
        r.drawFile = TabDrawing->Value(QStringLiteral("DRAWFILE"));
        r.isDir = TabDrawing->Value(QStringLiteral("ISDIR"));
        if (IsTrue(r.isDir))
            TabDrawing->GetLongDir(r.longDir);
        return r;
    }

    QByteArray DrawingBlob() override {
        QByteArray out;
        if (!TabDrawing || !TabDrawing->LoadDrawBlob())
            return out;
        const qint64 size = TabDrawing->GetDrawBlobSize();
        if (size > 0) {
            out.resize(size);
            out.resize(TabDrawing->ReadDrawBlob(out.data(), 0, size));
        }
        TabDrawing->ReleaseDrawBlob();
        return out;
    }

    QByteArray NoteItem(int index) override {
        QByteArray out;
        if (!TabNotes)
            return out;
        TabNotes->ReadRecord();
        if (!TabNotes->LoadBlob())
            return out;
        const qint64 size = TabNotes->GetBlobItem(index, 0);
        const qint64 offset = TabNotes->GetBlobItem(index, 1);
        if (size > 0 && offset >= 0) {
            out.resize(size);
            out.resize(TabNotes->ReadBlob(out.data(), offset, size));
        }
        TabNotes->ReleaseBlob();
        return out;
    }

    QString NoteCode() override { return TabNotes ? TabNotes->Value(QStringLiteral("CODE")) : QString(); }
};

} // namespace

DrawingPath BuildDrawingPath(const DrawingRow &row, bool storesDrawings, const QString &drawingFolder) {
    DrawingPath out;
    if (IsTrue(row.isDir)) {
        out.isVector = true;
        const QChar first = row.drawFile.isEmpty() ? QChar() : row.drawFile.front();
        if (first == QLatin1Char('|'))
            out.path = row.longDir;
        else if (first == QLatin1Char('}') || first == QLatin1Char('?'))
            out.path = Join(drawingFolder, row.longDir);
        else
            out.path = Join(row.longDir, row.drawFile);
        if (out.path.endsWith(QLatin1String(".DGN"), Qt::CaseInsensitive)) {
            out.isVector = false;
            out.isDgn = true;
        }
    } else {
        out.isVector = EndsWith(row.drawFile, ".DWG") || EndsWith(row.drawFile, ".DXF");
        out.isDgn = EndsWith(row.drawFile, ".DGN");
        if (!storesDrawings || out.isVector || out.isDgn)
            out.path = Join(drawingFolder, row.drawFile);
    }
    // Kept whole: a path cut short would name another file or none.
    out.root = drawingFolder;
    return out;
}

QString DrawingFileOnDisk(const QString &storedPath) {
    return FindFileNoCase(FromStoredPath(storedPath));
}

DrawingStore &CatalogueDrawingStore() {
    static TableStore store;
    return store;
}

int DrawingTypeFromHead(const QByteArray &head, bool isVector, bool isDgn, bool *pcx) {
    *pcx = false;
    const quint16 magic = Le16(head);
    if (magic == 0x5050)
        return 0;
    if (magic == 0x5151)
        return 3;
    // A raster of a known format is never handed to the vector or DGN readers, whatever its name.
    if (ImageRasterReader::Recognise(head) == Recognition::Ours && magic != 0x050A)
        return 1;
    if (isVector)
        return 2;
    if (isDgn)
        return 4;
    *pcx = magic == 0x050A;
    return 1;
}

Detection DetectDrawing(DrawingStore &store, const DrawingPath &path, int noteItem) {
    Detection d;
    if (store.StoresDrawings() && path.path.isEmpty()) {
        d.data = noteItem >= 1 ? store.NoteItem(noteItem) : store.DrawingBlob();
        if (d.data.isEmpty()) {
            d.code = 11;
            return d;
        }
        if (d.data.size() < 4) {
            d.code = 13;
            return d;
        }
        const quint16 magic = Le16(d.data);
        if (magic == 0x5050)
            d.code = d.data.size() < RasterHeaderSize ? 12 : 0;
        else if (magic == 0x5151)
            d.code = 3;
        else {
            // Other stored data would go to the image reader.
            d.pcx = magic == 0x050A;
            d.code = 1;
        }
        return d;
    }
    // A file: its first bytes decide before its name does, also for vector and DGN names.
    const QString file = DrawingFileOnDisk(path.path);
    // Whatever its form ("|" with a path of its own, a link in the folder): a file outside is not read.
    if (!path.root.isEmpty() && !path.path.isEmpty() && QFileInfo::exists(file) &&
        !LiesInsideFolders(file, {FromStoredPath(path.root)})) {
        d.code = 21;
        return d;
    }
    QFile f(file);
    if (path.path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        d.code = !path.path.isEmpty() && QFileInfo::exists(file) ? 20 : 11;
        return d;
    }
    const QByteArray head = f.read(4);
    if (head.size() < 4) {
        d.code = 13;
        return d;
    }
    // Every drawing in a folder of its own counts as a vector one by its path; a PCX head, too weak to
    // overrule a DWG or DXF name, is a PCX under any other name.
    const bool vectorName = EndsWith(path.path, ".DWG") || EndsWith(path.path, ".DXF");
    const bool pcxHead = quint8(head[0]) == 0x0A && quint8(head[1]) == 0x05;
    d.code = DrawingTypeFromHead(head, path.isVector && (vectorName || !pcxHead), path.isDgn, &d.pcx);
    d.clearPathFlags = d.code == 0 || d.code == 3 || d.code == 1;
    return d;
}

int DetectionToResult(int code) {
    switch (code) {
    case 11:
        return 1;
    case 12:
        return 2;
    case 13:
        return 3;
    case 20:
        return 10;
    case 21:
        return LoadOutside;
    default:
        return code > 10 ? 1 : 0;
    }
}
