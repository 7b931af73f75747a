// A file that does not open says why: missing, not a design file, unreadable storage, cut short or
// too large; the reason also goes to the "pelmora.dgn" logging category, which is quiet by default.
#include "dgnfile_helpers.h"

#include "dgn/dgn_log.h"
#include "dgn/internal/dgnfile_v8io.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>

using namespace dgn;
using namespace dgntest;

namespace {

// Builds a broken or real design file for each case, opens it, and checks that the three answers
// about the outcome agree: what Open returns, the status it leaves and IsLoaded. Each case carries
// a function that runs inside the test, so files are written into that test's own temporary
// folder, while the two sample cases ignore the folder and point at existing data. Separate tests
// cover the status of a file made with New and the log message a failed open produces. That log
// test swaps process-wide Qt state and has to put it back.
const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

// Returns nothing because ASSERT_TRUE needs a void function; a failure here leaves only this
// helper, not the calling test. The file is closed when `f` goes out of scope, so the bytes are
// written out before the path is used.
void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A compound file whose header stream holds `header` as it is (no compression applied).
void WriteCompound(const QString &path, const char *stream, const QByteArray &header) {
    CV8Io io(CDgnStorage::CreateDgnStorage(path));
    ASSERT_TRUE(io.AllocWriteBuffers());
    ASSERT_TRUE(io.WritePlain(stream, header.constData(), unsigned(header.size())));
    ASSERT_TRUE(io.Storage()->Finish());
}

// EXPECT_TRUE is used because an ASSERT cannot return from a function with a result. The returned
// array is a deep copy, so it outlives `out`.
QByteArray Deflated(const QByteArray &plain) {
    std::unique_ptr<IByteArray> out(IByteArray::Make(0u));
    EXPECT_TRUE(CV8Io::Deflate(reinterpret_cast<const quint8 *>(plain.constData()), unsigned(plain.size()),
                               out.get()));
    return QByteArray(reinterpret_cast<const char *>(out->GetData()), qsizetype(out->GetSize()));
}

struct StatusCase {
    const char *name;
    std::function<QString(const QDir &)> make; // writes the file, returns its path
    DgnOpenStatus expected;
};

// GoogleTest finds this by argument type and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const StatusCase &c, std::ostream *os) {
    *os << c.name;
}

class OpenStatus : public Toolkit, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(OpenStatus, TellsWhyAnOpenFailed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = GetParam().make(QDir(dir.path()));
    // The checks below are EXPECTs, so a mismatch still reaches Release.
    IDgnFile *f = IDgnFile::Make();
    EXPECT_EQ(f->Open(path), GetParam().expected == DgnOpenStatus::Loaded);
    EXPECT_EQ(f->GetOpenStatus(), GetParam().expected);
    EXPECT_EQ(f->IsLoaded(), GetParam().expected == DgnOpenStatus::Loaded);
    f->Release();
}

// The uncompressed part that precedes the deflated data in a "Dgn~H" stream. Cases that are to
// fail later, while inflating, need all 20 bytes of it.
const QByteArray kHeaderPlain(20, '\0');

INSTANTIATE_TEST_SUITE_P(
    Files, OpenStatus,
    ::testing::Values(
        StatusCase{"Missing", [](const QDir &d) { return d.filePath("none.dgn"); }, DgnOpenStatus::NotFound},
        StatusCase{"Folder", [](const QDir &d) { return d.path(); }, DgnOpenStatus::StorageUnreadable},
        StatusCase{"Empty",
                   [](const QDir &d) {
                       WriteBytes(d.filePath("e.dgn"), {});
                       return d.filePath("e.dgn");
                   },
                   DgnOpenStatus::NotDesignFile},
        StatusCase{"Text",
                   [](const QDir &d) {
                       WriteBytes(d.filePath("t.dgn"), "plain text, no design header");
                       return d.filePath("t.dgn");
                   },
                   DgnOpenStatus::NotDesignFile},
        StatusCase{"Version7HeaderCut",
                   [](const QDir &d) {
                       // The design header claims 766 words; the file ends after 100 bytes.
                       QByteArray b(100, '\0');
                       b[0] = 8;
                       b[1] = 9;
                       // Low byte first: 0xFE + 0x02 * 256 = 766. At two bytes a word that is 1532
                       // bytes, far more than the 100 written.
                       b[2] = char(0xFE);
                       b[3] = 0x02;
                       WriteBytes(d.filePath("cut7.dgn"), b);
                       return d.filePath("cut7.dgn");
                   },
                   DgnOpenStatus::Truncated},
        StatusCase{"CompoundSignatureOnly",
                   [](const QDir &d) {
                       // The signature alone marks the file as compound, and filler follows it.
                       // The expected status is therefore a storage that cannot be read, not a
                       // file of another kind.
                       WriteBytes(d.filePath("sig.dgn"),
                                  QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x'));
                       return d.filePath("sig.dgn");
                   },
                   DgnOpenStatus::StorageUnreadable},
        StatusCase{"CompoundWithoutHeader",
                   [](const QDir &d) {
                       // The storage itself is sound here but has no "Dgn~H" stream, which is what
                       // separates this case from the one above.
                       WriteCompound(d.filePath("other.doc"), "WordDocument", QByteArray(64, 'w'));
                       return d.filePath("other.doc");
                   },
                   DgnOpenStatus::NotDesignFile},
        StatusCase{"HeaderShorterThanItsPlainPart",
                   [](const QDir &d) {
                       // 12 bytes are fewer than the 20 of the plain part, so the stream ends
                       // before any compressed data.
                       WriteCompound(d.filePath("short.dgn"), "Dgn~H", QByteArray(12, '\0'));
                       return d.filePath("short.dgn");
                   },
                   DgnOpenStatus::Truncated},
        StatusCase{"HeaderStreamCut",
                   [](const QDir &d) {
                       // The plain part is whole and the compressed data starts correctly, but
                       // stops halfway.
                       const QByteArray z = Deflated(QByteArray(4000, 'h'));
                       WriteCompound(d.filePath("cut8.dgn"), "Dgn~H", kHeaderPlain + z.left(z.size() / 2));
                       return d.filePath("cut8.dgn");
                   },
                   DgnOpenStatus::Truncated},
        StatusCase{"HeaderStreamDamaged",
                   [](const QDir &d) {
                       // Nothing is missing from this stream; only its first byte is wrong, so it
                       // must be reported as damaged and not as cut short.
                       QByteArray z = Deflated(QByteArray(4000, 'h'));
                       z[0] = char(0xFF); // no zlib stream starts so
                       WriteCompound(d.filePath("bad8.dgn"), "Dgn~H", kHeaderPlain + z);
                       return d.filePath("bad8.dgn");
                   },
                   DgnOpenStatus::StorageUnreadable},
        StatusCase{"HeaderInflatesPastTheLimit",
                   [](const QDir &d) {
                       // One byte over the limit once inflated. Equal bytes compress very well, so
                       // the file on disk stays small and only the inflated size can trigger the
                       // status.
                       const QByteArray z = Deflated(QByteArray(v8limits::MaxInflated + 1, '\0'));
                       WriteCompound(d.filePath("big.dgn"), "Dgn~H", kHeaderPlain + z);
                       return d.filePath("big.dgn");
                   },
                   DgnOpenStatus::OverLimit},
        StatusCase{"Version7", [](const QDir &) { return kOutside + "/dgn7/smalltest.dgn"; },
                   DgnOpenStatus::Loaded},
        StatusCase{"Version8", [](const QDir &) { return kOutside + "/dgn8/testDGN8.dgn"; },
                   DgnOpenStatus::Loaded}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Toolkit, NewFileIsNotTriedThenLoadedFromTheSeeds) {
    IDgnFile *f = IDgnFile::Make();
    // A new object has its own status, so "never opened" cannot be mistaken for a failure.
    EXPECT_EQ(f->GetOpenStatus(), DgnOpenStatus::NotTried);
    ASSERT_TRUE(f->New(QString(), false));
    EXPECT_EQ(f->GetOpenStatus(), DgnOpenStatus::Loaded);
    f->Release();
}

// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry
// captured state.
QStringList g_messages;
void Collect(QtMsgType, const QMessageLogContext &context, const QString &text) {
    g_messages << QString::fromLatin1(context.category) + ": " + text;
}

TEST_F(Toolkit, FailuresGoToTheQuietDgnCategory) {
    EXPECT_STREQ(lcDgn().categoryName(), "pelmora.dgn");
    EXPECT_FALSE(lcDgn().isDebugEnabled());
    EXPECT_FALSE(lcDgn().isInfoEnabled());
    EXPECT_TRUE(lcDgn().isWarningEnabled());

    g_messages.clear();
    // From here to the restoring call there are only EXPECTs, since an early return would leave
    // Collect installed for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    IDgnFile *f = IDgnFile::Make();
    f->Open(QStringLiteral("/nonexistent/plan.dgn"));
    EXPECT_TRUE(g_messages.isEmpty()) << "nothing is said by default";

    // Warnings were already enabled during the first, silent attempt, so a message that appears
    // only under this rule is logged at info level.
    QLoggingCategory::setFilterRules(QStringLiteral("pelmora.dgn.info=true"));
    f->Open(QStringLiteral("/nonexistent/plan.dgn"));
    // Filter rules and message handler apply to the whole process; both are put back before the
    // assertions that may leave the test.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    f->Release();
    // Exactly one message for the one failed open made with the rule on. This must be an ASSERT,
    // as the lines below index the list.
    ASSERT_EQ(g_messages.size(), 1);
    EXPECT_TRUE(g_messages[0].startsWith("pelmora.dgn: ")) << g_messages[0].toStdString();
    EXPECT_TRUE(g_messages[0].contains("/nonexistent/plan.dgn")) << g_messages[0].toStdString();
    EXPECT_TRUE(g_messages[0].contains("not found")) << g_messages[0].toStdString();
}

} // namespace
