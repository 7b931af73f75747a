/*
 * Writes a set of small manuals, as PDF and HTML, into a MANUALS folder. WriteDemoManuals drives
 * it: it makes the folder, lists chapter and section pages, has DemoPdf turn them into one PDF,
 * and writes that and the HtmlPage results under names starting with the maker. DemoManualTopic
 * supplies both the PDF outline titles and the HTML anchors, so one topic string finds the same
 * section in either format. DemoManualFile gives the matching relative paths, which have to stay
 * in step with the names written. The folder kept in ManualFolder is just stored and handed back;
 * WriteDemoManuals works on its own argument.
 */
#include "tools/mkcatalogue/demo_manuals.h"

#include <QDir>
#include <QFile>

namespace {

QString ManualFolder;
// PDF and HTML loop over the same two counts, so both offer the topics 1.1 to 9.9, 81 in all.
constexpr int kChapters = 9;
constexpr int kSections = 9;
// Data languages with a page of their own: code and the manual's title in that language.
const char *const kLanguages[][2] = {
    {"FR", "Manuel d'utilisation"}, {"GE", "Bedienungsanleitung"}, {"SP", "Manual del operador"}};

// Makes text fit for a PDF literal string, which parentheses delimit and a backslash escapes:
// "a(b)" becomes "a\(b\)". Latin-1 gives one byte per character, as the font's WinAnsiEncoding
// expects; characters outside it are lost.
QByteArray PdfText(const QString &text) {
    QByteArray out;
    for (const char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        // The conditional takes in both comparisons, so a line break is added as a space; a CR LF
        // pair gives two.
        out += c == '\r' || c == '\n' ? ' ' : c;
    }
    return out;
}

// Escapes the double quote as well as the markup characters, so the result also fits inside
// double-quoted attributes. UTF-8 matches the charset the page declares.
QByteArray HtmlText(const QString &text) {
    return text.toHtmlEscaped().toUtf8();
}

// A short write counts as failure. The parent folder must exist already, since opening a file does
// not create it.
bool WriteFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The manuals' style sheet, the script that builds a page's table of contents from its headings, and the
// exploded view shown as a figure: what a manual written by a documentation tool brings with it.
const char kManualCss[] = R"(body { font-family: "Liberation Sans", sans-serif; margin: 0; color: #222; }
header { background: #1f4e79; color: #fff; padding: 12px 24px; }
header h1 { margin: 0; font-size: 26px; color: rgb(255, 214, 0); }
header p { margin: 4px 0 0; }
nav#contents { float: right; width: 220px; margin: 16px; padding: 8px 12px; border: 1px solid #9ab;
               background: #eef4fa; font-size: 13px; }
nav#contents ol { margin: 4px 0; padding-left: 18px; }
main { margin: 16px 24px; }
figure { margin: 16px 0; }
figcaption { font-style: italic; font-size: 13px; }
h2 { color: #1f4e79; border-bottom: 2px solid #1f4e79; }
h3 { margin-bottom: 2px; }
)";

// Waits for DOMContentLoaded because the page loads it in the head, before the nav and headings
// exist. It relies on the "contents" id and the chapter ids that HtmlPage writes.
const char kManualScript[] = R"(// Builds the table of contents from the page's chapter headings.
document.addEventListener("DOMContentLoaded", function () {
  var nav = document.getElementById("contents");
  var list = document.createElement("ol");
  document.querySelectorAll("main h2").forEach(function (chapter) {
    var item = document.createElement("li");
    var link = document.createElement("a");
    link.href = "#" + chapter.id;
    link.textContent = chapter.textContent;
    item.appendChild(link);
    list.appendChild(item);
  });
  nav.appendChild(list);
  nav.setAttribute("data-entries", String(list.children.length));
});
)";

const char kManualFigure[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="320" height="200" viewBox="0 0 320 200">
<rect x="1" y="1" width="318" height="198" fill="#ffffff" stroke="#1f4e79" stroke-width="2"/>
<circle cx="90" cy="100" r="50" fill="#9fc5e8" stroke="#1f4e79" stroke-width="3"/>
<circle cx="90" cy="100" r="12" fill="#1f4e79"/>
<rect x="170" y="70" width="110" height="60" fill="#f6b26b" stroke="#783f04" stroke-width="3"/>
<line x1="140" y1="100" x2="170" y2="100" stroke="#000" stroke-width="2" stroke-dasharray="6 4"/>
<text x="90" y="180" font-family="Liberation Sans" font-size="14" text-anchor="middle">1 Pulley</text>
<text x="225" y="180" font-family="Liberation Sans" font-size="14" text-anchor="middle">2 Housing</text>
</svg>
)";

// Style sheet, script and figure are named without a path, so the page must lie in the same folder
// as them. `other` is the file name of a page to link to; empty leaves the link out.
QByteArray HtmlPage(const QString &title, const QString &language, const QString &other) {
    QByteArray html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlText(title) +
                      "</title>\n<link rel=\"stylesheet\" href=\"MANUAL.CSS\">\n"
                      "<script src=\"MANUAL.JS\"></script></head>\n<body>\n<header><h1>" +
                      HtmlText(title) + "</h1>\n<p>" + HtmlText(language) + "</p></header>\n" +
                      "<nav id=\"contents\"><b>Contents</b></nav>\n<main>\n";
    if (!other.isEmpty())
        html += "<p><a href=\"" + HtmlText(other) + "\">" + HtmlText(other) + "</a></p>\n";
    html += "<figure><img id=\"figure\" src=\"FIGURE.SVG\" width=\"320\" height=\"200\" alt=\"Exploded "
            "view\"><figcaption>Figure 1. Pulley and housing</figcaption></figure>\n";
    for (int c = 1; c <= kChapters; ++c) {
        html +=
            "<h2 id=\"chapter" + QByteArray::number(c) + "\">Chapter " + QByteArray::number(c) + "</h2>\n";
        // The anchor name is the topic text itself, such as "CHAPTER 2.3", so a jump must use
        // exactly what DemoManualTopic returns.
        for (int s = 1; s <= kSections; ++s)
            html += "<h3><a name=\"" + HtmlText(DemoManualTopic(c, s)) + "\">" +
                    HtmlText(DemoManualTopic(c, s)) + "</a></h3>\n<p>Check, clean and adjust as shown.</p>\n";
    }
    return html + "</main>\n</body></html>\n";
}

} // namespace

// Object numbers are worked out from the page index beforehand, so objects can refer to others not
// yet built. The bytes are joined at the end, when the offsets for the cross-reference table
// become known.
QByteArray DemoPdf(const QList<DemoPdfPage> &pages) {
    // Objects: 1 catalog, 2 page tree, 3 outline root, 4 font; then per page its page, content and
    // outline item.
    const int n = int(pages.size());
    // Page 0 takes objects 5, 6 and 7, page 1 takes 8, 9 and 10.
    const auto pageObj = [](int i) { return 5 + 3 * i; };
    const auto itemObj = [](int i) { return 7 + 3 * i; };
    // Object number k sits at index k - 1, as PDF numbers start at 1.
    QList<QByteArray> objects(4 + 3 * n);

    QByteArray kids;
    for (int i = 0; i < n; ++i)
        kids += QByteArray::number(pageObj(i)) + " 0 R ";
    objects[0] = "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R /PageMode /UseOutlines >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(n) + " >>";
    objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

    // The outline: titled pages of level 0 are top items, those of level 1 go under the last top item.
    QList<int> top;
    // Runs parallel to `top`: children[t] holds the page indexes under top[t], so both must grow
    // together.
    QList<QList<int>> children;
    for (int i = 0; i < n; ++i) {
        // An untitled page stays in the page tree but gets no outline entry.
        if (pages[i].title.isEmpty())
            continue;
        // A level 1 page with no top item before it becomes a top item itself, which also keeps
        // children.last() from being called on an empty list.
        if (pages[i].level > 0 && !top.isEmpty()) {
            children.last().append(i);
        } else {
            top.append(i);
            children.append(QList<int>());
        }
    }
    const auto ref = [](int obj) { return QByteArray::number(obj) + " 0 R"; };
    // `prev` and `next` are page indexes among siblings, -1 for none; `parent` is already an
    // object number.
    const auto item = [&](int i, int parent, int prev, int next, const QList<int> &kidsOf) {
        QByteArray o = "<< /Title (" + PdfText(pages[i].title) + ") /Parent " + ref(parent);
        if (prev >= 0)
            o += " /Prev " + ref(itemObj(prev));
        if (next >= 0)
            o += " /Next " + ref(itemObj(next));
        // A negative count marks the item as closed, with that many children hidden until it is
        // opened.
        if (!kidsOf.isEmpty())
            o += " /First " + ref(itemObj(kidsOf.first())) + " /Last " + ref(itemObj(kidsOf.last())) +
                 " /Count -" + QByteArray::number(kidsOf.size());
        // Jumps to the top left corner of the 792 point high page; zoom 0 keeps the reader's
        // current zoom.
        o += " /Dest [" + ref(pageObj(i)) + " /XYZ 0 792 0] >>";
        objects[itemObj(i) - 1] = o;
    };
    for (int t = 0; t < top.size(); ++t) {
        item(top[t], 3, t > 0 ? top[t - 1] : -1, t + 1 < top.size() ? top[t + 1] : -1, children[t]);
        const QList<int> &kidsOf = children[t];
        for (int k = 0; k < kidsOf.size(); ++k)
            item(kidsOf[k], itemObj(top[t]), k > 0 ? kidsOf[k - 1] : -1,
                 k + 1 < kidsOf.size() ? kidsOf[k + 1] : -1, {});
    }
    objects[2] = "<< /Type /Outlines";
    // Counts the top items alone, since their children start out hidden.
    if (!top.isEmpty())
        objects[2] += " /First " + ref(itemObj(top.first())) + " /Last " + ref(itemObj(top.last())) +
                      " /Count " + QByteArray::number(top.size());
    objects[2] += " >>";

    for (int i = 0; i < n; ++i) {
        // Td moves relative to the start of the previous line, so lines step down 18 points from
        // the title at 720: the first at 702, the second at 684. Long lines are not wrapped.
        QByteArray text = "BT /F1 20 Tf 72 720 Td (" + PdfText(pages[i].title) + ") Tj /F1 11 Tf";
        for (const QString &line : pages[i].lines)
            text += " 0 -18 Td (" + PdfText(line) + ") Tj";
        text += " ET";
        objects[pageObj(i) - 1] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font "
                                  "<< /F1 4 0 R >> >> /Contents " +
                                  ref(pageObj(i) + 1) + " >>";
        // The content object is number pageObj(i) + 1, hence index pageObj(i). The length covers
        // the text alone, without the line breaks next to the stream keywords.
        objects[pageObj(i)] =
            "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "\nendstream";
        // An untitled page's outline number is still reserved; a null object fills it so that the
        // numbering has no gap.
        if (objects[itemObj(i) - 1].isEmpty())
            objects[itemObj(i) - 1] = "null";
    }

    // The bytes above 127 in the second line tell transfer programs that the file is binary.
    QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's first byte.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The size includes object 0, the head of the free list. Entries must be exactly 20 bytes
    // long, which is why a space precedes each line break.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

void SetDemoManualFolder(const QString &folder) {
    ManualFolder = folder;
}

QString DemoManualFolder() {
    return ManualFolder;
}

// For maker "ABC", manual 3 gives "MANUALS/ABC_SM03%s.HTM"; arg() leaves "%s" alone. The files on
// disk have a space before the code ("ABC_SM03 EN.HTM"), so the text filled in must bring that
// space.
QString DemoManualFile(const QString &maker, int manual) {
    switch (manual) {
    case 1:
        return QStringLiteral("MANUALS/%1_SM01.PDF").arg(maker);
    case 2:
        return QStringLiteral("MANUALS/%1_SM02.HTM").arg(maker);
    default:
        // The language code is filled in where "%s" stands.
        return QStringLiteral("MANUALS/%1_SM%2%s.HTM").arg(maker).arg(manual, 2, 10, QLatin1Char('0'));
    }
}

// 2 goes with the PDF and 3 with the HTML files, so this must follow the extensions chosen in
// DemoManualFile.
int DemoManualKind(int manual) {
    return manual == 1 ? 2 : 3;
}

QString DemoManualTopic(int chapter, int section) {
    return QStringLiteral("CHAPTER %1.%2").arg(chapter).arg(section);
}

// Stops at the first failure and leaves the files written so far; existing files are overwritten.
bool WriteDemoManuals(const QString &folder, const QStringList &makers) {
    const QString dir = folder + QStringLiteral("/MANUALS");
    if (!QDir().mkpath(dir))
        return false;
    QList<DemoPdfPage> pages;
    // Chapters come before their sections because DemoPdf hangs a level 1 page under the last
    // level 0 page. The list ends up with 1 + 9 * 10 = 91 pages.
    pages.append({QStringLiteral("CONTENTS"), {QStringLiteral("Workshop manual")}, 0});
    for (int c = 1; c <= kChapters; ++c) {
        pages.append({QStringLiteral("CHAPTER %1").arg(c), {QStringLiteral("Chapter %1").arg(c)}, 0});
        for (int s = 1; s <= kSections; ++s)
            pages.append({DemoManualTopic(c, s),
                          {QStringLiteral("Remove the cover, check the seals and refit."),
                           QStringLiteral("Tighten to the torque of the table.")},
                          1});
    }
    // Built once, as nothing in it depends on the maker.
    const QByteArray pdf = DemoPdf(pages);
    if (!WriteFile(dir + QStringLiteral("/MANUAL.CSS"), kManualCss) ||
        !WriteFile(dir + QStringLiteral("/MANUAL.JS"), kManualScript) ||
        !WriteFile(dir + QStringLiteral("/FIGURE.SVG"), kManualFigure))
        return false;
    for (const QString &maker : makers) {
        const QString base = dir + QLatin1Char('/') + maker;
        if (!WriteFile(base + QStringLiteral("_SM01.PDF"), pdf))
            return false;
        // The operator's manual: a plain page and one per language; the bulletins only per language.
        if (!WriteFile(base + QStringLiteral("_SM02.HTM"),
                       HtmlPage(QStringLiteral("Operator's manual"), QStringLiteral("English"),
                                maker + QStringLiteral("_SM03 EN.HTM"))))
            return false;
        if (!WriteFile(base + QStringLiteral("_SM03 EN.HTM"),
                       HtmlPage(QStringLiteral("Service bulletins"), QStringLiteral("English"),
                                maker + QStringLiteral("_SM02.HTM"))))
            return false;
        // These pages pass no `other`, so they carry no link, unlike the English pair, which link
        // to each other. With three languages a maker gets nine files.
        for (const auto &language : kLanguages) {
            const QString code = QString::fromLatin1(language[0]);
            const QString title = QString::fromUtf8(language[1]);
            if (!WriteFile(base + QStringLiteral("_SM02 %1.HTM").arg(code), HtmlPage(title, code, {})) ||
                !WriteFile(base + QStringLiteral("_SM03 %1.HTM").arg(code),
                           HtmlPage(QStringLiteral("Service bulletins"), code, {})))
                return false;
        }
    }
    return true;
}
