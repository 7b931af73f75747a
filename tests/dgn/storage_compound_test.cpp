// Compound-file wrapper: what it writes must be read back the same by an independent reader.
#include "dgn/internal/storage_wrapper.h"

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <map>
#include <memory>

using namespace dgn;

namespace {

// Writes compound files through the storage wrapper and compares them with what the Python module
// olefile reads in a child process. Both readers flatten a file into a map from slash path to
// kind, size and SHA-1, so one comparison covers names, nesting and contents. The wrapper works on
// a stack of open storages, and streams and sub-storages are made, opened and enumerated in the
// top one, which makes the order of open and close calls decide every path. Each writer lives in
// its own block, so it is destroyed before the file is opened for reading.
const QString kPython = "/usr/bin/python3";

// path -> "stream\tSIZE\tSHA1" or "storage"
using Tree = std::map<QString, QString>;

QString StreamLine(const QByteArray &data) {
    return QString("stream\t%1\t%2")
        .arg(data.size())
        .arg(QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex()));
}

// A helper that does not start, crashes, fails the import or runs past 30 seconds counts as a
// missing module.
bool OlefileAvailable() {
    QProcess p;
    p.start(kPython, {"-c", "import olefile"});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The script prints one entry a line and only the first tab splits it: "Dgn~H", tab, "stream",
// tab, "700", tab, hash gives the key "Dgn~H" and keeps the other tabs in the value, in the form
// StreamLine builds. A failing script is reported here, and the map then holds whatever was
// printed.
Tree OlefileTree(const QString &path) {
    QProcess p;
    p.start(kPython, {QStringLiteral(PELMORA_TEST_DATA "/../dgn/storage_olefile_tree.py"), path});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    Tree tree;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QString text = QString::fromUtf8(line);
        const qsizetype tab = text.indexOf('\t');
        tree[text.left(tab)] = text.mid(tab + 1);
    }
    return tree;
}

// Everything below the top storage, read through the wrapper.
void OwnTree(CDgnStorage &s, const QString &prefix, Tree &tree) {
    // Each level of the recursion has its own position, so walking a child does not disturb the
    // place reached in its parent.
    int pos = 0;
    QString name;
    while (int type = s.Enumerate(&pos, &name)) {
        const QString path = prefix + name;
        if (type == CDgnStorage::StorageEntry) {
            tree[path] = "storage";
            ASSERT_TRUE(s.OpenSubStorage(name)) << path.toStdString();
            OwnTree(s, path + "/", tree);
            // The parent has to be on top again before the next Enumerate, or its position would
            // be applied to the child.
            ASSERT_TRUE(s.CloseSubStorage());
        } else {
            ASSERT_TRUE(s.OpenStream(name)) << path.toStdString();
            // The buffer takes its length from StreamSize and the count read has to match it. For
            // an empty stream that means a successful read of 0 bytes.
            QByteArray data(s.StreamSize(), 0);
            unsigned read = 0;
            ASSERT_TRUE(s.Read(data.data(), unsigned(data.size()), &read));
            ASSERT_EQ(read, unsigned(data.size()));
            tree[path] = StreamLine(data);
            s.CloseStream();
        }
    }
}

// Byte i is (31 * i + seed) mod 256: seed 1 starts 1, 32, 63. A seed of its own for each stream
// makes swapped contents show up in the hash.
QByteArray Pattern(int size, int seed) {
    QByteArray b(size, 0);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed) & 0xFF);
    return b;
}

// Each test gets a fresh folder that is removed with the fixture. If it cannot be made, the
// assertion in SetUp keeps the test body from running.
class CompoundFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(CompoundFile, WrittenTreeReadsBackTheSameInOlefileAndInTheWrapper) {
    const QString path = dir.filePath("tree.dgn");
    // Small streams live in the mini stream, large ones in big sectors: both kinds are here.
    const std::map<QString, QByteArray> streams = {
        {"Dgn~H", Pattern(700, 1)},
        {QString(QChar(5)) + "SummaryInformation", Pattern(22304, 2)},
        {"Dgn^Nm/$1", Pattern(5000, 3)},
        {"Dgn-Md/#000000/Dgn^G/$1", Pattern(70000, 4)},
        {"Dgn-Md/#000000/Dgn^G/$2", Pattern(10, 5)},
        {"Dgn-Md/#000000/Dgn~Mh", Pattern(4676, 6)},
        {"Empty", QByteArray()},
    };
    {
        std::unique_ptr<CDgnStorage> s(CDgnStorage::CreateDgnStorage(path));
        ASSERT_TRUE(s && s->IsOk() && s->IsWritable());
        // The stream lands in whatever storage is on top, so the CreateSubStorage and
        // CloseSubStorage calls around each use must follow the paths in the map.
        auto write = [&](const QString &name, const QByteArray &data) {
            ASSERT_TRUE(s->CreateStream(name)) << name.toStdString();
            ASSERT_TRUE(s->Write(data.constData(), unsigned(data.size())));
            s->CloseStream();
        };
        write("Dgn~H", streams.at("Dgn~H"));
        write(QString(QChar(5)) + "SummaryInformation", streams.at(QString(QChar(5)) + "SummaryInformation"));
        write("Empty", {});
        // Names are compared without regard to case, so this clashes with "Dgn~H".
        EXPECT_FALSE(s->CreateStream("dgn~h")) << "a second entry of the same name";
        ASSERT_TRUE(s->CreateSubStorage("Dgn^Nm"));
        write("$1", streams.at("Dgn^Nm/$1"));
        ASSERT_TRUE(s->CloseSubStorage());
        ASSERT_TRUE(s->CreateSubStorage("Dgn-Md"));
        ASSERT_TRUE(s->CreateSubStorage("#000000"));
        ASSERT_TRUE(s->CreateSubStorage("Dgn^G"));
        write("$1", streams.at("Dgn-Md/#000000/Dgn^G/$1"));
        write("$2", streams.at("Dgn-Md/#000000/Dgn^G/$2"));
        ASSERT_TRUE(s->CloseSubStorage());
        // This storage stays empty and must still be listed by both readers.
        ASSERT_TRUE(s->CreateSubStorage("Dgn^C"));
        ASSERT_TRUE(s->CloseSubStorage());
        write("Dgn~Mh", streams.at("Dgn-Md/#000000/Dgn~Mh"));
        // The root, Dgn-Md and #000000 are still open. They are left so, and destroying the
        // wrapper alone has to complete the file.
        EXPECT_EQ(s->Depth(), 3);
    }

    Tree expected;
    for (const auto &[name, data] : streams)
        expected[name] = StreamLine(data);
    for (const char *storage :
         {"Dgn^Nm", "Dgn-Md", "Dgn-Md/#000000", "Dgn-Md/#000000/Dgn^G", "Dgn-Md/#000000/Dgn^C"})
        expected[storage] = "storage";

    if (OlefileAvailable())
        EXPECT_EQ(OlefileTree(path), expected);
    else
        ADD_FAILURE() << "python3-olefile is missing: the independent check did not run";

    std::unique_ptr<CDgnStorage> r(CDgnStorage::OpenDgnStorage(path, false));
    ASSERT_TRUE(r && r->IsOk());
    Tree own;
    OwnTree(*r, QString(), own);
    EXPECT_EQ(own, expected);
}

TEST_F(CompoundFile, OutsideFilesReadTheSameAsOlefileReadsThem) {
    // The contents of these files are not known beforehand and olefile is the only reference, so
    // without it the test fails at once. The test above can still check the wrapper against its
    // own patterns.
    if (!OlefileAvailable())
        GTEST_FAIL() << "python3-olefile is missing: the independent check did not run";
    const QDir outside(PELMORA_OUTSIDE_DATA "/dgn8");
    const QStringList files = outside.entryList({"*.dgn"}, QDir::Files);
    // With an empty list the loop would check nothing and the test would pass.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &f : files) {
        const QString path = outside.filePath(f);
        ASSERT_TRUE(IStorage::IsStorageFile(path)) << f.toStdString();
        std::unique_ptr<CDgnStorage> r(CDgnStorage::OpenDgnStorage(path, false));
        ASSERT_TRUE(r) << f.toStdString();
        Tree own;
        OwnTree(*r, QString(), own);
        EXPECT_EQ(own, OlefileTree(path)) << f.toStdString();
    }
}

TEST_F(CompoundFile, ReadOnlyWrapperAndRefusals) {
    const QString path = dir.filePath("ro.dgn");
    {
        std::unique_ptr<CDgnStorage> s(CDgnStorage::CreateDgnStorage(path));
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->CreateStream("A"));
        // The stream is not closed before the wrapper goes, and its 6 bytes must still be in the
        // file.
        ASSERT_TRUE(s->Write("abcdef", 6));
        EXPECT_FALSE(s->CloseSubStorage()) << "the root is never popped";
    }
    std::unique_ptr<CDgnStorage> r(CDgnStorage::OpenDgnStorage(path, false));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->IsWritable());
    EXPECT_FALSE(r->CreateStream("B"));
    EXPECT_FALSE(r->CreateSubStorage("S"));
    EXPECT_FALSE(r->OpenStream("Missing"));
    EXPECT_FALSE(r->OpenSubStorage("A")) << "a stream is no storage";
    // The failed opens above leave no stream open, which gives a size of 0.
    EXPECT_EQ(r->StreamSize(), 0u);
    ASSERT_TRUE(r->OpenStream("A"));
    EXPECT_FALSE(r->Write("x", 1));
    EXPECT_EQ(r->StreamSize(), 6u);
    // From position 4 of 6 only "ef" is left: asking for 8 bytes succeeds and reports 2.
    ASSERT_TRUE(r->Seek(4));
    char buf[8] = {};
    unsigned read = 0;
    ASSERT_TRUE(r->Read(buf, 8, &read));
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(QByteArray(buf, 2), "ef");

    const QString plain = dir.filePath("plain.dgn");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 1024 bytes are more than the 512-byte header of a compound file, so a short file is not the
    // reason for the refusal.
    f.write(QByteArray(1024, '\x08'));
    f.close();
    EXPECT_FALSE(IStorage::IsStorageFile(plain));
    EXPECT_EQ(CDgnStorage::OpenDgnStorage(plain, false), nullptr);
    EXPECT_EQ(CDgnStorage::OpenDgnStorage(dir.filePath("missing"), false), nullptr);
    EXPECT_EQ(CDgnStorage::CreateDgnStorage(dir.filePath("no/such/dir/x.dgn")), nullptr);

    // A compound-file signature over garbage is refused without a fault.
    QByteArray fake("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    fake += QByteArray(600, '\xFF');
    QFile g(dir.filePath("fake.dgn"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(fake);
    g.close();
    EXPECT_EQ(CDgnStorage::OpenDgnStorage(g.fileName(), false), nullptr);
}

TEST_F(CompoundFile, StackHoldsTenStorages) {
    const QString path = dir.filePath("deep.dgn");
    {
        std::unique_ptr<CDgnStorage> s(CDgnStorage::CreateDgnStorage(path));
        ASSERT_TRUE(s);
        // The root takes the first place on the stack, so the count starts at 1: S1 to S9 and the
        // root make ten.
        for (int i = 1; i < CDgnStorage::MaxDepth; ++i)
            ASSERT_TRUE(s->CreateSubStorage(QString("S%1").arg(i)));
        EXPECT_EQ(s->Depth(), 10);
        EXPECT_FALSE(s->CreateSubStorage("S10")) << "an eleventh storage";
        // The refused storage must leave the stack as it was. The leaf goes into S9, where the
        // read below looks for it.
        ASSERT_TRUE(s->CreateStream("leaf"));
        ASSERT_TRUE(s->Write("x", 1));
    }
    std::unique_ptr<CDgnStorage> r(CDgnStorage::OpenDgnStorage(path, false));
    ASSERT_TRUE(r);
    for (int i = 1; i < CDgnStorage::MaxDepth; ++i)
        ASSERT_TRUE(r->OpenSubStorage(QString("S%1").arg(i)));
    EXPECT_TRUE(r->OpenStream("leaf"));
    EXPECT_EQ(r->StreamSize(), 1u);
}

} // namespace
