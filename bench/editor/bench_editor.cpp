// Loading and saving a 1 MB RTF memo: opened in the editor until its first screen is painted, and through the
// codec into and out of a bare QTextDocument; beside them, as the reference, Qt's own HTML reader and writer
// on the same document.
#include "bench/common/bench_main.h"
#include "textedit/pel_text_doc.h"
#include "textedit/pel_text_frame.h"
#include "textedit/pel_text_view.h"
#include "textedit/rtf_codec.h"
#include "textedit/text_edit_request.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// A memo in the form rich-edit controls write: paragraphs of mixed runs, accents, tabs, bullets, colours.
QByteArray MakeMemo(qsizetype size) {
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
        "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue128;}\r\n\\viewkind4\\uc1";
    int n = 0;
    while (rtf.size() < size) {
        switch (n++ % 4) {
        case 0:
            rtf +=
                "\\pard\\qc\\cf2\\b\\f0\\fs28 Section " + QByteArray::number(n) + "\\cf0\\b0\\fs20\\par\r\n";
            break;
        case 1:
            rtf += "\\pard\\f1\\fs20 Remplir de 2,5 l d'huile de bo\\'eete apr\\'e8s le montage; \\b "
                   "serrer\\b0  "
                   "les vis en croix, \\i contr\\'f4ler\\i0  le jeu avant le montage d\\'e9finitif.\\par\r\n";
            break;
        case 2:
            rtf += "\\pard\\li360\\tx2160\\tx4320 \\i Torque:\\i0\\tab 25 Nm\\tab \\ul M10\\ulnone\\par\r\n";
            break;
        default:
            rtf += "\\pard{\\pntext\\f2\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf2\\pnindent0{\\pntxtb\\'B7}}\\fi-"
                   "360\\li720 "
                   "\\cf1 Use genuine parts only\\cf0\\par\r\n";
        }
    }
    return rtf + "}\r\n";
}

const QByteArray &Memo() {
    static const QByteArray memo = MakeMemo(1 << 20);
    return memo;
}

QTextCharFormat Base() {
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Times New Roman")});
    f.setFontPointSize(10);
    return f;
}

// Marks the first paint of a widget.
class PaintSeen : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// What the user waits for: from the load of the memo into the open editor's document until the editor has
// painted its first screen. The frame is built, and deleted, outside the timing.
void BM_OpenMemoInEditor(benchmark::State &state) {
    const QString title = QStringLiteral("Memo");
    qint64 loadNs = 0, paintedNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TextEditRequest = {};
        TextEditRequest.EditRight = 1;
        auto *frame = new CPelTextFrame;
        PaintSeen seen;
        frame->View()->viewport()->installEventFilter(&seen);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        frame->Doc()->LoadMemo(Memo(), title);
        loadNs += clock.nsecsElapsed();
        frame->ShowLoaded(title);
        while (!seen.painted)
            QCoreApplication::processEvents();
        paintedNs += clock.nsecsElapsed();
        state.PauseTiming();
        benchmark::DoNotOptimize(frame->Doc()->Document()->characterCount());
        frame->View()->viewport()->removeEventFilter(&seen);
        delete frame;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // The load into the document, and the rest until the first paint, in wall milliseconds.
    const double n = double(qMax<qint64>(1, state.iterations()));
    state.counters["load_ms"] = double(loadNs) / 1e6 / n;
    state.counters["to_screen_ms"] = double(paintedNs - loadNs) / 1e6 / n;
    state.SetBytesProcessed(state.iterations() * Memo().size());
}
BENCHMARK(BM_OpenMemoInEditor)->Unit(benchmark::kMillisecond);

// The codec alone into a document without a view; the document's deletion is timed too.
void BM_LoadRtfMemo(benchmark::State &state) {
    for (auto _ : state) {
        QTextDocument doc;
        ReadRtf(Memo(), &doc, Base());
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * Memo().size());
}
BENCHMARK(BM_LoadRtfMemo)->Unit(benchmark::kMillisecond);

void BM_SaveRtfMemo(benchmark::State &state) {
    QTextDocument doc;
    ReadRtf(Memo(), &doc, Base());
    qint64 bytes = 0;
    for (auto _ : state) {
        const RtfWriteResult w = WriteRtf(doc);
        bytes = w.bytes.size();
        benchmark::DoNotOptimize(w.bytes.data());
    }
    state.counters["written_bytes"] = double(bytes);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_SaveRtfMemo)->Unit(benchmark::kMillisecond);

// Reference: the same document through Qt's own HTML writer and reader.
void BM_ReferenceQtHtmlWrite(benchmark::State &state) {
    QTextDocument doc;
    ReadRtf(Memo(), &doc, Base());
    for (auto _ : state) {
        const QString html = doc.toHtml();
        benchmark::DoNotOptimize(html.size());
    }
}
BENCHMARK(BM_ReferenceQtHtmlWrite)->Unit(benchmark::kMillisecond);

void BM_ReferenceQtHtmlRead(benchmark::State &state) {
    QTextDocument source;
    ReadRtf(Memo(), &source, Base());
    const QString html = source.toHtml();
    for (auto _ : state) {
        QTextDocument doc;
        doc.setHtml(html);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
BENCHMARK(BM_ReferenceQtHtmlRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    bench::PrepareApplication();
    // The editor's settings and window placement go to a profile of the run's own.
    QTemporaryDir home;
    qputenv("PELMORA_PROFILE", home.filePath(QStringLiteral("profile.ini")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
