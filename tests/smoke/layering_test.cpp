// Every #include of the tree points down the layers: a lower subsystem never includes a higher one
// (that dependency goes through an interface declared low and implemented high), and the DGN
// library's private headers stay with the library and its own tests.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

const QString Root = QDir::cleanPath(QStringLiteral(PELMORA_TEST_DATA "/../.."));

// Each layer and what it may include besides itself. A folder that does not exist yet keeps its place.
const std::map<QString, QStringList> &Allowed() {
    static const QStringList base = {"res", "platform"};
    static const QStringList util = base + QStringList{"util"};
    static const QStringList widgets = util + QStringList{"platform/widgets", "util/widgets"};
    static const QStringList data = widgets + QStringList{"dgn", "data"};
    static const QStringList print = data + QStringList{"drawing", "textedit"};
    static const std::map<QString, QStringList> layers = {
        {"res", {}},
        {"platform", {"res"}},
        {"platform/widgets", base},
        {"util", base},
        {"util/widgets", widgets},
        {"dgn", util},
        {"data", util},
        {"drawing", data},
        {"textedit", data},
        {"print", print},
        {"dialogs", print + QStringList{"print"}},
        {"shopping", print + QStringList{"print", "dialogs"}},
        {"viewer", print + QStringList{"print", "dialogs", "shopping"}},
        {"shell", print + QStringList{"print", "dialogs", "shopping", "viewer"}},
    };
    return layers;
}

// The layer of a path inside the tree (the longest known folder), or empty for tools, tests, benchmarks.
QString LayerOf(const QString &path) {
    QString best;
    for (const auto &[folder, allowed] : Allowed())
        if ((path == folder || path.startsWith(folder + QLatin1Char('/'))) && folder.size() > best.size())
            best = folder;
    return best;
}

bool MayInclude(const QString &from, const QString &target) {
    const QString a = LayerOf(from), b = LayerOf(target);
    if (b.isEmpty())
        return true; // not a layer's header (a test's own helper, a tool's part)
    // The DGN library's private headers: the library, its tests and its benchmark.
    if (target.startsWith(QLatin1String("dgn/internal/")) &&
        !(from.startsWith(QLatin1String("dgn/")) || from.startsWith(QLatin1String("tests/dgn/")) ||
          from.startsWith(QLatin1String("bench/dgn"))))
        return false;
    if (a.isEmpty() || a == b)
        return true;
    return Allowed().at(a).contains(b);
}

struct Include {
    QString file, target;
};

// Build folders, hidden folders and other checkouts kept below the tree (a developer's worktrees) are
// not part of it; they are passed over without being walked.
void CollectIncludes(const QString &folder, std::vector<Include> &out) {
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    const QDir dir(folder);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        const QString name = entry.fileName();
        if (entry.isDir()) {
            if (name.startsWith(QLatin1String("build")) || name.startsWith(QLatin1Char('.')) ||
                QFileInfo::exists(entry.filePath() + QStringLiteral("/.git")))
                continue;
            CollectIncludes(entry.filePath(), out);
            continue;
        }
        if (!name.endsWith(QLatin1String(".h")) && !name.endsWith(QLatin1String(".cpp")))
            continue;
        QFile f(entry.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString rel = QDir(Root).relativeFilePath(entry.filePath());
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();)
            out.push_back({rel, m.next().captured(1)});
    }
}

std::vector<Include> TreeIncludes() {
    std::vector<Include> out;
    CollectIncludes(Root, out);
    return out;
}

TEST(Layering, NoIncludePointsUpTheLayers) {
    const std::vector<Include> includes = TreeIncludes();
    ASSERT_GT(includes.size(), 500u) << "the tree was not found at " << Root.toStdString();
    QStringList wrong;
    for (const Include &i : includes)
        if (!MayInclude(i.file, i.target))
            wrong << i.file + QStringLiteral(" -> ") + i.target;
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// The rule itself, on cases that must pass and cases that must fail.
TEST(Layering, RuleKnowsTheOrder) {
    struct Case {
        const char *from, *target;
        bool allowed;
    };
    const Case cases[] = {
        {"data/tables/part_table.cpp", "util/load_text.h", true},
        {"data/part_list.cpp", "util/widgets/status_window.h", false},
        {"util/files.cpp", "platform/widgets/print_setup.h", false},
        {"util/widgets/pic_edit.cpp", "platform/widgets/print_setup.h", true},
        {"platform/paths.cpp", "util/files.h", false},
        {"dgn/design_file.cpp", "data/catalogue.h", false},
        {"data/catalogue.cpp", "dgn/dgn.h", false},
        {"drawing/reader.cpp", "dgn/dgn.h", true},
        {"drawing/reader.cpp", "textedit/editor.h", false},
        {"print/layout.cpp", "drawing/window.h", true},
        {"dialogs/search_dlg.cpp", "viewer/view.h", false},
        {"viewer/view.cpp", "dialogs/search_dlg.h", true},
        {"shopping/order.cpp", "shell/main_frame.h", false},
        {"shell/main_frame.cpp", "viewer/view.h", true},
        {"tests/shell/x_test.cpp", "shell/main_frame.h", true},
        {"tests/data/x_test.cpp", "dgn/internal/record.h", false},
        {"tests/dgn/x_test.cpp", "dgn/internal/record.h", true},
        {"dgn/element.cpp", "dgn/internal/record.h", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MayInclude(QString::fromLatin1(c.from), QString::fromLatin1(c.target)), c.allowed)
            << c.from << " -> " << c.target;
}

} // namespace
