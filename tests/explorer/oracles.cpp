#include "tests/explorer/oracles.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/shared_tables.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/shop_list_table.h"
#include "dialogs/part_detail_dlg.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "platform/widgets/print_setup.h"
#include "shell/options_record.h"
#include "shell/subsystem_hooks.h"
#include "shopping/list_files.h"
#include "shopping/position_dlgs.h"
#include "shopping/selected_parts_dlg.h"
#include "shopping/shopping_list_dlg.h"
#include "textedit/pel_text_doc.h"
#include "textedit/pel_text_frame.h"
#include "textedit/rtf_codec.h"
#include "textedit/text_edit_request.h"
#include "util/files.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "viewer/assembly_tree.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"
#include "viewer/part_list.h"
#include "viewer/view_catalogue.h"

#include <QtGui/private/qzipreader_p.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

namespace explorer {

namespace {

struct Name {
    unsigned bit;
    const char *name;
};
constexpr Name kNames[] = {{OracleGeometry, "geometry"},
                           {OracleCancel, "cancel"},
                           {OracleStored, "stored"},
                           {OracleShown, "shown"},
                           {OracleRoundTrip, "roundtrip"}};

QString ClassOf(const QObject *o) {
    return QString::fromLatin1(o->metaObject()->className());
}

// A control as a report names it: its class, its text and its number.
QString Describe(const QWidget *w) {
    QString out = ClassOf(w);
    if (auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        out += QStringLiteral(" \"") + QString(b->text()).remove(QLatin1Char('&')) + QLatin1Char('"');
    if (const int id = ControlId(w))
        out += QStringLiteral(" (id %1)").arg(id);
    return out;
}

// Inside a scrolled area a control may lie beyond what is shown; menus and tool bars hide what does not
// fit themselves.
bool Scrolled(const QWidget *w, const QWidget *window) {
    for (const QWidget *x = w->parentWidget(); x && x != window; x = x->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(x) || qobject_cast<const QTabBar *>(x) ||
            qobject_cast<const QMenuBar *>(x) || qobject_cast<const QToolBar *>(x) ||
            qobject_cast<const QComboBox *>(x) || qobject_cast<const QAbstractSpinBox *>(x))
            return true;
    return false;
}

// Below a collapsed pane of a splitter nothing is shown, whatever its size.
bool InCollapsedPane(const QWidget *w, const QWidget *window) {
    for (const QWidget *x = w; x && x != window; x = x->parentWidget())
        if ((x->width() <= 0 || x->height() <= 0) && x != w)
            return true;
    return false;
}

bool IsControl(const QWidget *w) {
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w);
}

QList<QWidget *> ShownWindows() {
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && !w->isMinimized() && w->windowType() != Qt::ToolTip &&
            w->windowType() != Qt::Desktop && !w->testAttribute(Qt::WA_DontShowOnScreen) &&
            !qobject_cast<QMenu *>(w))
            out << w;
    return out;
}

// The dialogs whose Cancel the rule speaks of: those that return an answer. A message box's Escape is one
// of its answers, a progress window's Cancel stops work already done.
bool Answers(const QDialog *d) {
    return !qobject_cast<const QMessageBox *>(d) && !qobject_cast<const QProgressDialog *>(d) &&
           d->windowModality() != Qt::NonModal;
}

QString Rows(QSqlQuery &q) {
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        const QSqlRecord r = q.record();
        for (int c = 0; c < r.count(); ++c)
            cells << q.value(c).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows.join(QLatin1Char('\n'));
}

// Every row of every table of the list files, read by a connection of the walk's own, read only.
QString ListRows(bool *known) {
    *known = true;
    if (!Options)
        return {};
    const QDir folder(ListFolderOf(*Options));
    QString out;
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    for (const QString &name : files) {
        if (!name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive) ||
            name.compare(QLatin1String("DBTEMP.MDB"), Qt::CaseInsensitive) == 0)
            continue;
        const QString connection = QStringLiteral("explorer.oracle");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(folder.filePath(name));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
            if (!db.open()) {
                *known = false;
            } else {
                for (const QString &table : db.tables()) {
                    QSqlQuery q(db);
                    if (!q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table))) {
                        *known = false;
                        continue;
                    }
                    out += QStringLiteral("[%1 %2]\n").arg(name, table) + Rows(q) + QLatin1Char('\n');
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }
    return out;
}

QString NoteRows(bool *known) {
    const CatalogueRows r =
        QueryCatalogue(QStringLiteral("SELECT * FROM %1ANNOT").arg(CatalogueSession.SchemaPrefix), {});
    *known = r.ok;
    QStringList rows;
    for (const QVariantList &row : r.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                          : v.toString());
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows.join(QLatin1Char('\n'));
}

// The profile's settings a user chooses, as the program holds them (written out later): the places and
// sizes the program keeps of its windows, panes, dialogs and grid columns as they change (the drawing
// window's size, the panes' view mode, a dialog's place, a column's width) are left out.
QString ProfileSettings() {
    static const QRegularExpression placeSection(QStringLiteral("^(TD|TDW|[0-9A-Fa-f]{3}|B[0-9A-Fa-f]{2})$"));
    const QSettings settings(ProfileFilePath(), QSettings::IniFormat);
    QStringList out;
    // System Info learns whether the profile takes writes by writing HO again with its own value.
    const QString probe = QStringLiteral("UD/HO");
    for (const QString &key : settings.allKeys())
        if (!placeSection.match(key.section(QLatin1Char('/'), 0, 0)).hasMatch() &&
            key.compare(probe, Qt::CaseInsensitive) != 0)
            out << key + QLatin1Char('=') + settings.value(key).toString();
    out.sort();
    return out.join(QLatin1Char('\n'));
}

QString FilterText(const ApplicabilityFilter &f) {
    return QStringList{f.serial, f.fromSerial, f.toSerial, f.model, QString::number(f.rangeSwitch)}.join(
        QLatin1Char('|'));
}

QString PrinterText() {
    QPrinter &p = AppPrinter();
    const QPageLayout l = p.pageLayout();
    const QMarginsF m = l.margins(QPageLayout::Point);
    return QStringLiteral("%1|%2|%3|%4|%5,%6,%7,%8")
        .arg(p.printerName(), p.outputFileName(), l.pageSize().key())
        .arg(int(l.orientation()))
        .arg(m.left(), 0, 'f', 1)
        .arg(m.top(), 0, 'f', 1)
        .arg(m.right(), 0, 'f', 1)
        .arg(m.bottom(), 0, 'f', 1);
}

// The first two fields of a key ("FACTNO<tab>NUMBER"), trimmed.
QString AssemblyOf(const QString &key) {
    return key.section(QLatin1Char('\t'), 0, 0).trimmed() + QLatin1Char('\t') +
           key.section(QLatin1Char('\t'), 1, 1).trimmed();
}

QList<TDrawViewWnd *> Views() {
    QList<TDrawViewWnd *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        out += w->findChildren<TDrawViewWnd *>();
    return out;
}

QString TreeSelection(TDrawViewWnd *view) {
    if (!view->Frame())
        return {};
    auto *tree = view->Frame()->findChild<TTreeView *>();
    if (!tree || !tree->Tree || !tree->isVisible())
        return {};
    QStringList path;
    for (QTreeWidgetItem *i = tree->Tree->currentItem(); i; i = i->parent())
        path.prepend(i->text(0));
    return path.join(QLatin1Char('/'));
}

// What changed: a one-line value with both values, a text of many lines by the lines that differ.
QString Line(const QString &label, const QString &before, const QString &now) {
    if (!before.contains(QLatin1Char('\n')) && !now.contains(QLatin1Char('\n')))
        return QStringLiteral("%1: was \"%2\", now \"%3\"").arg(label, before.left(300), now.left(300));
    const QStringList a = before.split(QLatin1Char('\n')), b = now.split(QLatin1Char('\n'));
    QStringList out;
    for (const QString &l : a)
        if (!b.contains(l))
            out << QStringLiteral("- ") + l.left(300);
    for (const QString &l : b)
        if (!a.contains(l))
            out << QStringLiteral("+ ") + l.left(300);
    return label + QStringLiteral(": the lines that differ\n") + out.mid(0, 40).join(QLatin1Char('\n'));
}

// The first field that differs, with both values; empty when they are equal.
QString Difference(const State &a, const State &b, bool stored) {
    if (stored) {
        if (a.listKnown && b.listKnown && a.listRows != b.listRows)
            return Line(QStringLiteral("the shopping list's stored rows"), a.listRows, b.listRows);
        if (a.notesKnown && b.notesKnown && a.noteRows != b.noteRows)
            return Line(QStringLiteral("the stored notes"), a.noteRows, b.noteRows);
        return {};
    }
    // A viewer opened by the dialog's command (the home window's Search) is no change of what was on view.
    if (a.views.size() == b.views.size() && a.views != b.views)
        return Line(QStringLiteral("the item on view"), a.views.join(QStringLiteral(" / ")),
                    b.views.join(QStringLiteral(" / ")));
    if (a.filters != b.filters)
        return Line(QStringLiteral("the filters"), a.filters, b.filters);
    if (a.printer != b.printer)
        return Line(QStringLiteral("the application printer's layout"), a.printer, b.printer);
    if (a.profile != b.profile)
        return Line(QStringLiteral("the profile"), a.profile, b.profile);
    return Difference(a, b, true);
}

// The stored row of a part, every column as text (a long text as its bytes): its text flags and texts
// among them. Empty with *found false when there is no such row.
QStringList PartRow(const QString &factNo, const QString &partNo, bool *found) {
    const CatalogueRows r =
        QueryCatalogue(QStringLiteral("SELECT * FROM %1PCS WHERE FACTNO = ? AND PCS_NO = ?")
                           .arg(CatalogueSession.SchemaPrefix),
                       {factNo, partNo});
    *found = r.ok && r.rows.size() == 1;
    QStringList out;
    if (*found)
        for (qsizetype c = 0; c < r.rows.front().size(); ++c) {
            const QVariant &v = r.rows.front()[c];
            out << r.columns.value(c) + QLatin1Char('=') +
                       (v.isNull() ? QStringLiteral("(null)") : QString::fromLatin1(v.toByteArray().toHex()));
        }
    return out;
}

// Where two rows first differ, column by column, the bytes shown from a little before the difference.
QString RowDifference(const QStringList &was, const QStringList &now) {
    const auto bytes = [](const QString &cell) {
        return QByteArray::fromHex(cell.section(QLatin1Char('='), 1).toLatin1());
    };
    const auto shown = [](const QByteArray &b) {
        QString out;
        for (const char c : b)
            out += c >= 0x20 && c < 0x7f ? QString(QLatin1Char(c))
                                         : QStringLiteral("\\x%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
        return out;
    };
    QStringList out;
    for (qsizetype c = 0; c < std::max(was.size(), now.size()); ++c) {
        if (was.value(c) == now.value(c))
            continue;
        const QByteArray a = bytes(was.value(c)), b = bytes(now.value(c));
        qsizetype k = 0;
        while (k < a.size() && k < b.size() && a[k] == b[k])
            ++k;
        const qsizetype from = std::max<qsizetype>(0, k - 30);
        out << QStringLiteral("%1: %2 bytes, now %3; from byte %4 was \"%5\", now \"%6\"")
                   .arg(was.value(c, now.value(c)).section(QLatin1Char('='), 0, 0))
                   .arg(a.size())
                   .arg(b.size())
                   .arg(from)
                   .arg(shown(a.mid(from, 90)), shown(b.mid(from, 90)));
    }
    return out.join(QLatin1Char('\n'));
}

// A file as it is on the disk now: its inode, size and time; empty when it is not there.
QString Stamp(const QString &path) {
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1/%2/%3.%4")
        .arg(st.st_ino)
        .arg(st.st_size)
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec);
}

// The files the open list is exported to: the workbook and the ASCII file in the list folder, the XML file
// in the folder the XML export last chose.
QStringList ExportFiles() {
    if (!TabShopList)
        return {};
    const QString folder = TabShopList->ListFolder(), name = TabShopList->TableName();
    const QString xmlFolder = ProfileGetString(QStringLiteral("UD"), QStringLiteral("XML"), folder);
    return {JoinPath(name + QStringLiteral(".xlsx"), folder), JoinPath(name + QStringLiteral(".ASC"), folder),
            JoinPath(name + QStringLiteral(".XML"), xmlFolder)};
}

QString CellName(int column, int row) {
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QLatin1Char(char('A' + (c - 1) % 26)));
    return letters + QString::number(row + 1);
}

bool SameNumber(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a));
}

// The list dialog's grid: its part rows (the key in column 2), and the columns of the part number, the
// quantity and the comment as the dialog set them up (3 + the place in the list's shown columns).
struct ListGrid {
    const TSpread *grid = nullptr;
    QList<int> rows;
    int quantity = -1, comment = -1;
};

ListGrid ListGridOf(const TSpread *grid) {
    ListGrid g;
    g.grid = grid;
    for (int r = 1; r <= grid->GetMaxRows(); ++r)
        if (grid->GetData(2, r).contains(QLatin1Char('\t')))
            g.rows << r;
    const std::vector<ListColumn> columns = ShownListColumns(1);
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = int(i) + 3;
        if (columns[i].Code == 5)
            g.quantity = c;
        if (columns[i].Code == 24 && !grid->IsColHidden(c))
            g.comment = c;
    }
    return g;
}

QString KeyField(const ListGrid &g, int row, int field) {
    return g.grid->GetData(2, row).section(QLatin1Char('\t'), field, field).trimmed();
}

QString XmlUnescaped(QString text) {
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// The XML export made from the walk's own template (child.cpp): one <I p q c f/> a line, in the grid's
// order.
QString CompareXml(const QByteArray &xml, const ListGrid &g) {
    static const QRegularExpression line(
        QStringLiteral("<I p=\"([^\"]*)\" q=\"([^\"]*)\" c=\"([^\"]*)\" f=\"([^\"]*)\"/>"));
    QList<QStringList> lines;
    for (auto it = line.globalMatch(QString::fromLatin1(xml)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        lines << QStringList{XmlUnescaped(m.captured(1)), m.captured(2), XmlUnescaped(m.captured(3)),
                             XmlUnescaped(m.captured(4))};
    }
    if (lines.size() != g.rows.size())
        return QStringLiteral("the file has %1 lines, the grid %2 parts")
            .arg(lines.size())
            .arg(g.rows.size());
    QStringList out;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const int r = g.rows[k];
        const QStringList &l = lines[k];
        const QString shown = QString::fromLatin1(ToAnsi(KeyField(g, r, 1)));
        if (l[0].trimmed() != shown.trimmed())
            out << QStringLiteral("line %1: part \"%2\", the grid's row %3 shows \"%4\"")
                       .arg(k + 1)
                       .arg(l[0], QString::number(r), shown);
        if (l[3].trimmed() != KeyField(g, r, 0))
            out << QStringLiteral("line %1: maker \"%2\", the grid's row %3 \"%4\"")
                       .arg(k + 1)
                       .arg(l[3], QString::number(r), KeyField(g, r, 0));
        bool ok = false;
        const QString quantity = g.quantity > 0 ? g.grid->GetData(g.quantity, r).trimmed() : QString();
        const double want = quantity.toDouble(&ok);
        if (ok && !SameNumber(want, l[1].toDouble()))
            out << QStringLiteral("line %1: quantity %2, the grid's row %3 shows \"%4\"")
                       .arg(k + 1)
                       .arg(l[1], QString::number(r), quantity);
        if (g.comment > 0) {
            const QString comment = QString::fromLatin1(ToAnsi(g.grid->GetData(g.comment, r)));
            if (l[2] != comment)
                out << QStringLiteral("line %1: comment \"%2\", the grid's row %3 shows \"%4\"")
                           .arg(k + 1)
                           .arg(l[2].left(80), QString::number(r), comment.left(80));
        }
    }
    return out.mid(0, 20).join(QLatin1Char('\n'));
}

// The ASCII file: a line for each line of the list, holding its part number and its quantity among its
// fields (tab or space separated; the file's columns are a set of their own).
QString CompareAscii(const QByteArray &text, const ListGrid &g, bool withQuantity) {
    QList<QStringList> lines;
    for (const QByteArray &l : text.split('\n')) {
        const QString line = QString::fromLatin1(l).trimmed();
        if (!line.isEmpty())
            lines << line.split(QRegularExpression(QStringLiteral("[\\t ]+")), Qt::SkipEmptyParts);
    }
    if (lines.size() != g.rows.size())
        return QStringLiteral("the file has %1 lines, the grid %2 parts")
            .arg(lines.size())
            .arg(g.rows.size());
    QStringList out;
    for (const int r : g.rows) {
        const QString part = QString::fromLatin1(ToAnsi(KeyField(g, r, 1)));
        bool ok = false;
        const QString quantity = g.quantity > 0 ? g.grid->GetData(g.quantity, r).trimmed() : QString();
        const double want = quantity.toDouble(&ok);
        bool found = false;
        for (const QStringList &fields : lines)
            if (fields.contains(part) &&
                (!withQuantity || !ok || std::any_of(fields.begin(), fields.end(), [&](const QString &f) {
                    bool number = false;
                    const double v = f.toDouble(&number);
                    return number && SameNumber(v, want);
                })))
                found = true;
        if (!found)
            out << QStringLiteral("no line holds the grid's row %1: part \"%2\", quantity \"%3\"")
                       .arg(r)
                       .arg(part, quantity);
    }
    return out.mid(0, 20).join(QLatin1Char('\n'));
}

} // namespace

bool ParseOracles(const QString &text, unsigned *set) {
    *set = 0;
    if (text == QLatin1String("all")) {
        *set = OracleAll;
        return true;
    }
    if (text == QLatin1String("none") || text.isEmpty())
        return true;
    for (const QString &word : text.split(QLatin1Char(','))) {
        bool known = false;
        for (const Name &n : kNames)
            if (word.trimmed() == QLatin1String(n.name)) {
                *set |= n.bit;
                known = true;
            }
        if (!known)
            return false;
    }
    return true;
}

QString OracleNames(unsigned set) {
    QStringList out;
    for (const Name &n : kNames)
        if (set & n.bit)
            out << QString::fromLatin1(n.name);
    return out.isEmpty() ? QStringLiteral("none") : out.join(QLatin1Char(','));
}

Oracles::Oracles(unsigned s, OracleFailure f) : set(s), fail(std::move(f)) {
    qApp->installEventFilter(this);
}

Oracles::~Oracles() = default;

State Oracles::Take() const {
    State s;
    if (set & OracleCancel) {
        for (TDrawViewWnd *v : Views())
            s.views << QStringList{v->OnView.Key, v->CurrentItemKey, QString::number(v->CurrentPage),
                                   v->TopLevelKey, TreeSelection(v)}
                           .join(QLatin1Char('|'));
        if (TabPcsSse1)
            s.filters += FilterText(TabPcsSse1->filter);
        if (TabSseDraw)
            s.filters += QLatin1Char(';') + FilterText(TabSseDraw->filter);
        s.printer = PrinterText();
        s.profile = ProfileSettings();
    }
    if (set & (OracleCancel | OracleStored)) {
        s.listRows = ListRows(&s.listKnown);
        s.noteRows = NoteRows(&s.notesKnown);
    }
    return s;
}

void Oracles::BeforeStep(const Step &s, QWidget *window, QWidget *widget) {
    ++stepNo;
    step = s;
    stepWindow = window;
    stepWidget = widget;
    modalBefore = QApplication::activeModalWidget();
    if (s.verb == Verb::Request)
        requestsAt = stepNo;
    clickedPartList = (s.verb == Verb::Click || s.verb == Verb::DoubleClick) && widget && PartListPaneWnd &&
                      PartListPaneWnd->isAncestorOf(widget);
    // On a row: a click on the grid's empty space below its rows names none.
    if (clickedPartList && PartListPaneWnd->GetGrid() && widget == PartListPaneWnd->GetGrid()->viewport()) {
        const QPoint at(int(s.at.x() * (widget->width() - 1)), int(s.at.y() * (widget->height() - 1)));
        clickedPartList = PartListPaneWnd->GetGrid()->indexAt(at).isValid();
    }
    clickedWindow = clickedPartList ? widget->window()->windowHandle() : nullptr;
    clickedWindowPressed = false;
    // A viewer's window, or a menu opened over one (a popup's window is itself; it goes with its step).
    QWidget *over = window;
    if (qobject_cast<QMenu *>(over)) {
        over = over->parentWidget() ? over->parentWidget()->window() : nullptr;
        if (!over && !Views().isEmpty())
            over = Views().front()->window();
    }
    stepInViewer = over && over->findChild<TDrawViewWnd *>();
    // What can store: a button, a menu entry, a key that is not a move, a request, a click or drag on the
    // drawing, the grids and the lists, closing a window (it may save). Looking, typing, turning the wheel,
    // moving between fields and placing windows store nothing.
    switch (s.verb) {
    case Verb::Type:
    case Verb::Wheel:
    case Verb::Resize:
    case Verb::Maximize:
    case Verb::Wait:
        stepStores = false;
        break;
    case Verb::Key: {
        static const QStringList moves = {
            QStringLiteral("Tab"),  QStringLiteral("Shift+Tab"), QStringLiteral("Up"),
            QStringLiteral("Down"), QStringLiteral("Left"),      QStringLiteral("Right"),
            QStringLiteral("PgUp"), QStringLiteral("PgDown"),    QStringLiteral("Home"),
            QStringLiteral("End"),  QStringLiteral("Esc")};
        stepStores = !moves.contains(s.text);
        break;
    }
    default:
        stepStores = !(widget && (qobject_cast<QLineEdit *>(widget) || qobject_cast<QTabBar *>(widget)));
        break;
    }
    // A step that does more in an open dialog than look at it: its Cancel may leave what that did.
    if (!open.empty()) {
        QDialog *top = open.back().dialog;
        const bool pressing =
            (s.verb == Verb::Click || s.verb == Verb::DoubleClick) && qobject_cast<QAbstractButton *>(widget);
        const bool committing = s.verb == Verb::Key && s.text != QLatin1String("Esc") && stepStores;
        const bool choosing = s.verb == Verb::DoubleClick || s.verb == Verb::Drag || s.verb == Verb::Request;
        if (top && (pressing || committing || choosing) && CancelledBy(top).isEmpty())
            for (Open &o : open)
                o.touched = true;
    }
    if (set & (OracleCancel | OracleStored)) {
        // The state the step starts from: the one the last step left when nothing ran between.
        before = after ? after : std::make_shared<const State>(Take());
        viewedBefore = Viewed();
        viewKeysBefore.clear();
        for (TDrawViewWnd *v : Views())
            viewKeysBefore << v->OnView.Key;
        QWidget *dialog = modalBefore                       ? modalBefore.data()
                          : qobject_cast<QDialog *>(window) ? window
                                                            : nullptr;
        namedBefore = DialogNames(dialog);
        // What the list dialog's grid showed while it was open: its Save stores rows deleted steps ago.
        if (listSeenAt < stepNo - 2)
            gridSeen.clear();
        for (const QString &n : namedBefore)
            if (n.startsWith(QLatin1String("grid:"))) {
                listSeenAt = stepNo;
                gridSeen << n;
            }
    }
}

void Oracles::AfterStep() {
    if (!set)
        return;
    if (clickedPartList && !clickedWindowPressed)
        clickedPartList = false;
    if (set & (OracleCancel | OracleStored))
        after = std::make_shared<const State>(Take());
    if (set & OracleGeometry)
        CheckGeometry();
    if (set & OracleStored)
        CheckStored();
    if (set & OracleCancel)
        CheckPendingCancels();
    if (set & OracleShown)
        CheckShown();
    if (set & OracleRoundTrip) {
        CheckPartText();
        CheckExports();
    }
}

bool Oracles::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::MouseButtonPress && clickedWindow && o == clickedWindow.data())
        clickedWindowPressed = true;
    if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && o->isWidgetType()) {
        auto *w = static_cast<QWidget *>(o);
        if (w->isWindow()) {
            if (e->type() == QEvent::Show && (set & OracleGeometry))
                CheckWindowPlace(w);
            if (auto *d = qobject_cast<QDialog *>(w)) {
                if (e->type() == QEvent::Show)
                    DialogShown(d);
                else
                    DialogHidden(d);
            }
        }
    }
    return false;
}

void Oracles::DialogShown(QDialog *d) {
    if (!(set & OracleCancel) || !Answers(d))
        return;
    for (const Open &o : open)
        if (o.dialog == d)
            return;
    // A dialog that opens from inside another dialog's work makes what it changes the outer's.
    for (Open &o : open)
        o.touched = true;
    Open o;
    o.dialog = d;
    // After another dialog's answer in the same step, it starts from what that answer made.
    o.before = answeredAt == stepNo ? std::make_shared<const State>(Take()) : before;
    o.opener = modalBefore;
    o.openedAt = stepNo;
    o.name = Describe(d);
    open.push_back(o);
}

void Oracles::DialogHidden(QDialog *d) {
    const auto it = std::find_if(open.begin(), open.end(), [d](const Open &o) { return o.dialog == d; });
    if (it == open.end()) {
        // A message box answered or a window the program closed itself: what it did is the step's.
        if (d->result() == QDialog::Accepted || CancelledBy(d).isEmpty() || qobject_cast<QMessageBox *>(d))
            answeredAt = stepNo;
        return;
    }
    const Open o = *it;
    open.erase(it);
    const QString how = d->result() == QDialog::Accepted ? QString() : CancelledBy(d);
    if (how.isEmpty()) {
        answeredAt = stepNo;
        // Its OK may change anything: an outer dialog's Cancel no longer speaks for what is now.
        for (Open &outer : open)
            outer.touched = true;
        pending.clear();
        return;
    }
    if (o.touched || !o.before || requestsAt >= o.openedAt - 1)
        return;
    pending.push_back({o.before, o.opener, o.name, how, stepNo});
}

QString Oracles::CancelledBy(QDialog *d) const {
    if (step.verb == Verb::Key && step.text == QLatin1String("Esc"))
        return QStringLiteral("Escape");
    if (step.verb == Verb::Close && stepWindow == d)
        return QStringLiteral("its close box");
    if (step.verb == Verb::Click && stepWindow == d)
        if (auto *b = qobject_cast<QAbstractButton *>(stepWidget.data())) {
            const QString text = QString(b->text()).remove(QLatin1Char('&')).trimmed();
            if (text.compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("Cancel");
        }
    return {};
}

void Oracles::CheckPendingCancels() {
    // A cancelled dialog is judged once the command that opened it has ended: no dialog of its own is
    // open any more, and the window it was opened from takes input again.
    std::vector<Pending> still;
    for (const Pending &p : pending) {
        if (QApplication::activeModalWidget() != p.opener.data() || QApplication::activePopupWidget()) {
            if (stepNo - p.closedAt < 20)
                still.push_back(p);
            continue;
        }
        if (requestsAt >= p.closedAt - 20)
            continue;
        const QString diff = Difference(*p.before, *after, false);
        if (!diff.isEmpty())
            fail("cancel", QStringLiteral("%1 in %2 changed %3")
                                   .arg(p.how, p.name, diff.section(QLatin1Char(':'), 0, 0)) +
                               QLatin1Char('\n') + diff);
    }
    pending = still;
}

void Oracles::CheckStored() {
    if (!before || !after || requestsAt >= stepNo - 5)
        return;
    if (stepStores) {
        CheckNamedRows();
        return;
    }
    const QString diff = Difference(*before, *after, true);
    if (!diff.isEmpty())
        fail("stored", QStringLiteral("a %1 step changed %2")
                               .arg(VerbName(step.verb), diff.section(QLatin1Char(':'), 0, 0)) +
                           QLatin1Char('\n') + QStringLiteral("step: ") + ToLine(step) + QLatin1Char('\n') +
                           diff);
}

void Oracles::CheckWindowPlace(QWidget *window) {
    if (qobject_cast<QMenu *>(window) || window->windowType() == Qt::ToolTip || !window->screen())
        return;
    const QRect screen = window->screen()->geometry();
    const QRect g = window->geometry();
    if (g.width() <= screen.width() && g.height() <= screen.height() && !screen.contains(g))
        fail("geometry", QStringLiteral("%1 opens outside the screen").arg(Describe(window)) +
                             QStringLiteral("\nwindow %1,%2 %3x%4, screen %5x%6")
                                 .arg(g.x())
                                 .arg(g.y())
                                 .arg(g.width())
                                 .arg(g.height())
                                 .arg(screen.width())
                                 .arg(screen.height()));
}

void Oracles::CheckGeometry() {
    // Layouts not yet applied are applied first: a check between a resize and its layout is no failure.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *window : ShownWindows()) {
        const QRect area = window->rect().adjusted(-1, -1, 1, 1);
        QRect screen;
        if (window->screen() && window->screen()->geometry().contains(window->geometry()))
            screen = window->screen()->geometry();
        // Every control out of place, the buttons first: the title names the first.
        QStringList out, others;
        QList<QWidget *> buttons;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->window() != window || !w->isVisible() || !IsControl(w) || Scrolled(w, window) ||
                InCollapsedPane(w, window))
                continue;
            const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
            QString wrong;
            if (w->width() <= 0 || w->height() <= 0) {
                if (!qobject_cast<QSplitter *>(w->parentWidget()))
                    wrong = QStringLiteral("%1 of %2 is shown with no size");
            } else if (!area.contains(r)) {
                wrong = QStringLiteral("%1 leaves its window %2");
            } else if (!screen.isNull() && !screen.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()))) {
                wrong = QStringLiteral("%1 of %2 leaves the screen");
            }
            if (!wrong.isEmpty()) {
                wrong = wrong.arg(Describe(w), Describe(window)) + QStringLiteral(": %1,%2 %3x%4 in %5x%6")
                                                                       .arg(r.x())
                                                                       .arg(r.y())
                                                                       .arg(r.width())
                                                                       .arg(r.height())
                                                                       .arg(window->width())
                                                                       .arg(window->height());
                (qobject_cast<QAbstractButton *>(w) ? out : others) << wrong;
            } else if (qobject_cast<QAbstractButton *>(w) && w->width() > 0 && w->height() > 0) {
                buttons << w;
            }
        }
        out += others;
        if (!out.isEmpty())
            fail("geometry", out.front().section(QLatin1Char(':'), 0, 0) + QLatin1Char('\n') +
                                 out.join(QLatin1Char('\n')));
        for (qsizetype i = 0; i < buttons.size(); ++i)
            for (qsizetype j = i + 1; j < buttons.size(); ++j) {
                QWidget *a = buttons[i], *b = buttons[j];
                if (a->isAncestorOf(b) || b->isAncestorOf(a))
                    continue;
                const QRect ra(a->mapTo(window, QPoint(0, 0)), a->size());
                const QRect rb(b->mapTo(window, QPoint(0, 0)), b->size());
                const QRect both = ra.intersected(rb);
                if (both.width() > 1 && both.height() > 1)
                    fail("geometry", QStringLiteral("%1 and %2 overlap in %3")
                                         .arg(Describe(a), Describe(b), Describe(window)));
            }
    }
}

// The text of the control with this number in a window; empty when there is none.
QString ControlText(QWidget *window, int id) {
    for (QWidget *w : window->findChildren<QWidget *>())
        if (ControlId(w) == id) {
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                return edit->text().trimmed();
            if (auto *label = qobject_cast<QLabel *>(w))
                return label->text().trimmed();
        }
    return {};
}

void Oracles::CheckShown() {
    // A click on a row of the parts list: the detail screen, when shown, names that row's part.
    if (clickedPartList && PartListPaneWnd && PartListPaneWnd->CurrentRow > 0 && PartListPaneWnd->GetGrid())
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *detail = qobject_cast<TPartDetailDlg *>(w);
            if (!detail || !detail->isVisible() || !detail->Loaded())
                continue;
            const int column = PartListPaneWnd->ColumnOfCode(6);
            if (column < 0)
                continue;
            const QString row =
                PartListPaneWnd->GetGrid()->GetData(column, PartListPaneWnd->CurrentRow).trimmed();
            const QString shown = ControlText(detail, TPartDetailDlg::kPartNoId);
            if (!row.isEmpty() && !shown.isEmpty() && row != shown)
                fail("shown",
                     QStringLiteral("the detail screen names another part than the parts list's row") +
                         QLatin1Char('\n') + Line(QStringLiteral("row / detail screen"), row, shown) +
                         QStringLiteral("\nrow %1, its key %2; on view: %3")
                             .arg(PartListPaneWnd->CurrentRow)
                             .arg(QString(PartListPaneWnd->ClickedRowKey)
                                      .replace(QLatin1Char('\t'), QLatin1Char(' ')),
                                  Views().isEmpty() ? QString()
                                                    : QString(Views().front()->OnView.Key)
                                                          .replace(QLatin1Char('\t'), QLatin1Char(' '))));
        }

    for (TDrawViewWnd *v : Views()) {
        if (!v->Frame())
            continue;
        auto *tree = v->Frame()->findChild<TTreeView *>();
        if (!tree || !tree->isVisible() || tree->RootKey().isEmpty() || v->TopLevelKey.isEmpty())
            continue;
        if (AssemblyOf(tree->RootKey()) != AssemblyOf(v->TopLevelKey))
            fail("shown", QStringLiteral("the tree's root is not the top level on view") + QLatin1Char('\n') +
                              Line(QStringLiteral("root / top level"), tree->RootKey(), v->TopLevelKey));
    }
}

namespace {

// A part number as the catalogue stores it: the parts list shows it through its mask ("K-408295" for
// "K408295").
QString PartKey(const QString &number) {
    QString out;
    for (const QChar c : number)
        if (c.isLetterOrNumber())
            out += c.toUpper();
    return out;
}

} // namespace

namespace {

// The parts of lines, a kit line's members among them.
QStringList LineParts(const QList<ViewLine> &lines) {
    QStringList out;
    for (const ViewLine &line : lines) {
        out << QStringLiteral("part:") + PartKey(line.PartChild);
        if (line.ItemSet.isEmpty())
            continue;
        const CatalogueRows sets =
            QueryCatalogue(QStringLiteral("SELECT * FROM %1SETS WHERE FACTNO = ? AND PCS_NO = ?")
                               .arg(CatalogueSession.SchemaPrefix),
                           {line.FactChild, line.PartChild});
        for (const QVariantList &row : sets.rows)
            for (const QVariant &cell : row)
                out << QStringLiteral("part:") + PartKey(cell.toString());
    }
    return out;
}

// The parts of a text: each word's, and the whole text's (a number shown with spaces).
QStringList PartsIn(const QString &text) {
    QStringList out{QStringLiteral("part:") + PartKey(text)};
    for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        out << QStringLiteral("part:") + PartKey(word);
    return out;
}

} // namespace

QStringList Oracles::Viewed() const {
    QStringList out;
    if (PartListPaneWnd && PartListPaneWnd->CurrentRow > 0 && PartListPaneWnd->GetGrid())
        if (const int column = PartListPaneWnd->ColumnOfCode(6); column >= 0)
            out << QStringLiteral("part:") +
                       PartKey(PartListPaneWnd->GetGrid()->GetData(column, PartListPaneWnd->CurrentRow));
    for (TDrawViewWnd *v : Views()) {
        out << QStringLiteral("part:") + PartKey(v->OnView.Key.section(QLatin1Char('\t'), 1, 1));
        out << QStringLiteral("assy:") + AssemblyOf(v->OnView.Key);
        // The hotspot or row the viewer stands on: what its Add takes.
        out << QStringLiteral("part:") + PartKey(v->LinkKey.section(QLatin1Char('\t'), 1, 1));
        out << QStringLiteral("part:") + PartKey(v->Link.LinkPartNo);
        out << QStringLiteral("item:") + v->OnView.Key;
        // The line of the hotspot chosen, and the parts a dialog chose for the next Add.
        if (QString position = v->LinkPositionKey.section(QLatin1Char('@'), 0, 0); !position.isEmpty())
            if (const std::optional<ViewLine> line = v->Catalogue().FindLine(v->OnView.Key, position))
                out += LineParts({*line});
        for (const QString &entry : v->SelectedParts)
            for (const QString &field : entry.split(QLatin1Char('\t')))
                out += PartsIn(field);
    }
    return out;
}

QStringList Oracles::DialogNames(QWidget *dialog) const {
    QStringList out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        // The quantity box asks about one part, shown as its maker and number first.
        if (auto *box = qobject_cast<TShoppingListItemDlg *>(w))
            out << QStringLiteral("box:") + PartKey(ControlText(box, TShoppingListItemDlg::kPartId));
        // The list dialog stores what its grid holds.
        if (auto *list = qobject_cast<TShoppingListDlg *>(w))
            if (const TSpread *grid = list->findChild<TSpread *>()) {
                const ListGrid g = ListGridOf(grid);
                for (const int r : g.rows)
                    out << QStringLiteral("grid:") + PartKey(KeyField(g, r, 1));
            }
    }
    // The rows chosen in the dialog the step is given in (a relation list's Add takes its current row).
    if (dialog) {
        for (auto *view : dialog->findChildren<QAbstractItemView *>()) {
            const QModelIndex at = view->currentIndex();
            if (!at.isValid() || !view->model())
                continue;
            for (int c = 0; c < view->model()->columnCount(at.parent()); ++c)
                out += PartsIn(view->model()->index(at.row(), c, at.parent()).data().toString());
        }
        for (auto *grid : dialog->findChildren<TSpread *>()) {
            int column = 0, row = 0;
            grid->GetActiveCell(&column, &row);
            for (int c = 1; row > 0 && c <= grid->GetMaxCols(); ++c)
                out += PartsIn(grid->GetData(c, row));
        }
    }
    return out;
}

namespace {

// The rows of the list files by file, table and part: "[file table]" -> "FACTNO|PCS_NO" -> row.
using ListIndex = QHash<QString, QHash<QString, QString>>;

ListIndex IndexRows(const QString &rows) {
    ListIndex out;
    QString section;
    for (const QString &line : rows.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line;
            out[section];
        } else if (!line.isEmpty()) {
            const QStringList f = line.split(QLatin1Char('|'));
            out[section].insert(f.value(0).trimmed() + QLatin1Char('|') + f.value(1).trimmed(), line);
        }
    }
    return out;
}

// The rows of `now` that `was` does not hold, each with the name of its list file and table.
QStringList RowsOnlyIn(const QString &now, const QString &was) {
    QSet<QString> old;
    QString section;
    for (const QString &line : was.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            section = line;
        else
            old.insert(section + line);
    }
    QStringList out;
    section.clear();
    for (const QString &line : now.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            section = line;
        else if (!line.isEmpty() && !old.contains(section + line))
            out << line;
    }
    return out;
}

} // namespace

void Oracles::CheckNamedRows() {
    // A file dialog's answer names a file (an import), not rows; a step with neither a viewer nor the list
    // dialog about it is another window's.
    const bool listDialog = namedBefore.join(QLatin1Char('\n')).contains(QLatin1String("grid:")) ||
                            DialogNames(nullptr).join(QLatin1Char('\n')).contains(QLatin1String("grid:")) ||
                            listSeenAt >= stepNo - 1;
    if (qobject_cast<QFileDialog *>(modalBefore.data()) || (!stepInViewer && !modalBefore && !listDialog))
        return;
    if (Views().isEmpty() && viewKeysBefore.isEmpty() && !listDialog)
        return;
    QStringList changed; // "part|assembly|row", each changed row once
    if (before->listKnown && after->listKnown) {
        const ListIndex was = IndexRows(before->listRows), now = IndexRows(after->listRows);
        for (auto file = now.cbegin(); file != now.cend(); ++file) {
            // A list file made, emptied or removed as a whole (New, Save As, Delete) is the list files'
            // business.
            if (!was.contains(file.key()) || file->isEmpty())
                continue;
            const QHash<QString, QString> &old = was[file.key()];
            for (auto row = file->cbegin(); row != file->cend(); ++row) {
                if (old.value(row.key()) == row.value())
                    continue;
                const QStringList f = row.value().split(QLatin1Char('|'));
                const QStringList o = old.value(row.key()).split(QLatin1Char('|'));
                const QString assembly = f.value(2).trimmed() + QLatin1Char('\t') + f.value(3).trimmed();
                // The assembly is named only when it is new to the row.
                const bool sameAssembly = old.contains(row.key()) &&
                                          o.value(2).trimmed() == f.value(2).trimmed() &&
                                          o.value(3).trimmed() == f.value(3).trimmed();
                changed << PartKey(f.value(1)) + QLatin1Char('|') +
                               (sameAssembly || f.value(3).trimmed().isEmpty() ? QString() : assembly) +
                               QLatin1Char('|') + row.value().left(200);
            }
            for (auto row = old.cbegin(); row != old.cend(); ++row)
                if (!file->contains(row.key()))
                    changed << PartKey(row.value().section(QLatin1Char('|'), 1, 1)) +
                                   QStringLiteral("||removed: ") + row.value().left(200);
        }
    }
    QStringList notes;
    if (before->notesKnown && after->notesKnown)
        notes = RowsOnlyIn(after->noteRows, before->noteRows);
    if (changed.isEmpty() && notes.isEmpty())
        return;

    QStringList named = viewedBefore + Viewed() + namedBefore + DialogNames(nullptr) + gridSeen;
    // Selected parts adds the lines of the item on view, at the revision on view, that the region holds.
    if (qobject_cast<TSelectedPartsDlg *>(modalBefore.data()) && !Views().isEmpty()) {
        QStringList items = viewKeysBefore;
        for (TDrawViewWnd *v : Views())
            items << v->OnView.Key;
        items.removeDuplicates();
        for (const QString &item : items)
            if (!item.isEmpty())
                named += LineParts(Views().front()->Catalogue().Lines(item));
    }
    const QSet<QString> names(named.cbegin(), named.cend());
    const QString box = [&] {
        for (const QString &n : namedBefore)
            if (n.startsWith(QLatin1String("box:")))
                return n.mid(4);
        return QString();
    }();

    QStringList wrong;
    QSet<QString> parts;
    for (const QString &c : changed) {
        const QString part = c.section(QLatin1Char('|'), 0, 0), assembly = c.section(QLatin1Char('|'), 1, 1);
        const QString row = c.section(QLatin1Char('|'), 2);
        parts.insert(part);
        if (listDialog) {
            // The list dialog's edits and its Save: rows its grid shows or showed.
            if (!names.contains(QStringLiteral("grid:") + part))
                wrong << QStringLiteral(
                             "a list row of part %1, which the list dialog's grid does not show: %2")
                             .arg(part, row);
            continue;
        }
        if (!assembly.isEmpty() && !names.contains(QStringLiteral("assy:") + assembly))
            wrong << QStringLiteral("a list row of assembly %1, which is not on view: %2")
                         .arg(QString(assembly).replace(QLatin1Char('\t'), QLatin1Char(' ')), row);
        if (!box.isEmpty() && !box.startsWith(PartKey(row.section(QLatin1Char('|'), 0, 0)) + part))
            wrong << QStringLiteral(
                         "the list row of part %1, which the quantity box did not ask about (%2): %3")
                         .arg(part, box, row);
        else if (!names.contains(QStringLiteral("part:") + part))
            wrong << QStringLiteral(
                         "the list row of part %1, which is neither the part chosen (the parts list's "
                         "row, the hotspot's line, a dialog's choice), nor the item on view: %2")
                         .arg(part, row);
    }
    // A click in the parts list stores its row's part, no other.
    if (clickedPartList && !modalBefore && parts.size() == 1) {
        const QString part = *parts.cbegin();
        const QStringList viewed = viewedBefore + Viewed();
        if (!viewed.contains(QStringLiteral("part:") + part))
            wrong << QStringLiteral("the list row of part %1, which is neither the parts list's row nor the "
                                    "item on view (%2)")
                         .arg(part, viewed.join(QStringLiteral(", ")));
    }
    for (const QString &row : notes) {
        const QStringList f = row.split(QLatin1Char('|'));
        if (f.size() >= 2 &&
            !names.contains(QStringLiteral("assy:") + f[0].trimmed() + QLatin1Char('\t') + f[1].trimmed()))
            wrong << QStringLiteral("a note of assembly %1 %2, which is not on view")
                         .arg(f[0].trimmed(), f[1].trimmed());
    }
    if (!wrong.isEmpty())
        fail("stored", QStringLiteral("a %1 step stored rows it does not name").arg(VerbName(step.verb)) +
                           QLatin1Char('\n') + QStringLiteral("step: ") + ToLine(step) + QLatin1Char('\n') +
                           wrong.mid(0, 10).join(QLatin1Char('\n')));
}

QString CompareWorkbook(const QByteArray &xlsx, const GridCells &grid) {
    QBuffer buffer;
    buffer.setData(xlsx);
    buffer.open(QIODevice::ReadOnly);
    QZipReader zip(&buffer);
    if (zip.status() != QZipReader::NoError)
        return QStringLiteral("the workbook is no zip file");
    const QByteArray sheet = zip.fileData(QStringLiteral("xl/worksheets/sheet1.xml"));
    if (sheet.isEmpty())
        return QStringLiteral("the workbook has no first sheet");
    QStringList shared;
    {
        QXmlStreamReader x(zip.fileData(QStringLiteral("xl/sharedStrings.xml")));
        QString item;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si"))
                item.clear();
            else if (x.isStartElement() && x.name() == QLatin1String("t"))
                item += x.readElementText();
            else if (x.isEndElement() && x.name() == QLatin1String("si"))
                shared << item;
        }
    }
    struct Cell {
        QString text;
        bool number = false;
    };
    QHash<QPair<int, int>, Cell> cells;
    QXmlStreamReader x(sheet);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("c"))
            continue;
        const QString ref = x.attributes().value(QLatin1String("r")).toString();
        const QString type = x.attributes().value(QLatin1String("t")).toString();
        int column = 0;
        qsizetype i = 0;
        for (; i < ref.size() && ref[i].isLetter(); ++i)
            column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        const int row = ref.mid(i).toInt() - 1;
        QString value;
        while (!x.atEnd() && !(x.isEndElement() && x.name() == QLatin1String("c"))) {
            x.readNext();
            if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t")))
                value += x.readElementText();
        }
        Cell c;
        if (type == QLatin1String("s"))
            c.text = shared.value(value.toInt());
        else
            c.text = value;
        c.number = type.isEmpty() || type == QLatin1String("n");
        cells.insert({column - 1, row}, c);
    }
    if (x.hasError())
        return QStringLiteral("the sheet cannot be read: ") + x.errorString();
    QStringList out;
    for (int c = 0; c < grid.columns.size(); ++c)
        for (int r = 0; r < grid.columns[c].size(); ++r) {
            const QString &want = grid.columns[c][r];
            const auto it = cells.constFind({c, r});
            const QString where = CellName(c, r);
            if (it == cells.cend()) {
                if (!want.isEmpty())
                    out << QStringLiteral("%1 is missing; the grid shows \"%2\"").arg(where, want);
                continue;
            }
            bool ok = false;
            const double number = want.trimmed().toDouble(&ok);
            if (it->number ? !ok || !SameNumber(number, it->text.toDouble()) : it->text != want)
                out << QStringLiteral("%1 is %2 \"%3\"; the grid shows \"%4\"")
                           .arg(where, it->number ? QStringLiteral("the number") : QStringLiteral("the text"),
                                it->text.left(80), want.left(80));
        }
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        if (it.key().first >= grid.columns.size() || it.key().second >= grid.columns[it.key().first].size())
            out << QStringLiteral("%1 holds \"%2\" beyond the grid")
                       .arg(CellName(it.key().first, it.key().second), it->text.left(80));
    return out.mid(0, 20).join(QLatin1Char('\n'));
}

namespace {

// A text as its reader sees it: the words, and for formatted text where bold, italic and underline begin
// and end. Pictures the save was told to leave out are not counted.
QString Reading(const QTextDocument &d, bool formatted, bool withoutObjects) {
    QString out, marks;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QString text = f.text();
            if (withoutObjects)
                text.remove(QChar::ObjectReplacementCharacter);
            if (text.isEmpty())
                continue;
            const QTextCharFormat c = f.charFormat();
            const QString now =
                !formatted ? QString()
                           : QString(c.fontWeight() > QFont::Normal ? QStringLiteral("b") : QString()) +
                                 (c.fontItalic() ? QStringLiteral("i") : QString()) +
                                 (c.fontUnderline() ? QStringLiteral("u") : QString());
            if (now != marks)
                out += QLatin1Char('{') + now + QLatin1Char('}');
            marks = now;
            out += text;
        }
        if (b.next().isValid())
            out += QLatin1Char('\n');
    }
    return out;
}

// The memo a part row stores for a data language, as the editor reads it; empty when its flag says there
// is none.
QByteArray StoredMemo(const QStringList &row, int language) {
    int texts = 0, flags = 0;
    QByteArray memo;
    bool exists = false;
    for (const QString &cell : row) {
        const QString name = cell.section(QLatin1Char('='), 0, 0);
        const QByteArray value = QByteArray::fromHex(cell.section(QLatin1Char('='), 1).toLatin1());
        if (name.startsWith(QLatin1String("ISTEXT"), Qt::CaseInsensitive) && flags++ == language)
            exists = value.trimmed().toUpper() == "T";
        else if (name.startsWith(QLatin1String("BTEXT"), Qt::CaseInsensitive) && texts++ == language)
            memo = value;
    }
    return exists ? memo : QByteArray();
}

// Where two readings first differ, a little of each from there.
QString ReadingDifference(const QString &shown, const QString &stored) {
    qsizetype k = 0;
    while (k < shown.size() && k < stored.size() && shown[k] == stored[k])
        ++k;
    const qsizetype from = std::max<qsizetype>(0, k - 30);
    return QStringLiteral("%1 characters shown, %2 read back; from character %3 the editor shows \"%4\", the "
                          "catalogue holds \"%5\"")
        .arg(shown.size())
        .arg(stored.size())
        .arg(from)
        .arg(shown.mid(from, 90), stored.mid(from, 90));
}

} // namespace

void Oracles::CheckPartText() {
    CPelTextFrame *frame = TextEditorOpen ? TextEditorFrame.data() : nullptr;
    CPelTextDoc *doc = frame ? frame->Doc() : nullptr;
    const auto look = [this] {
        if (text->edited)
            return;
        bool found = false;
        const QStringList now = PartRow(text->factNo, text->partNo, &found);
        if (found && now != text->stored)
            fail("roundtrip", QStringLiteral("the part text of %1 %2 was stored changed, not edited")
                                      .arg(text->factNo, text->partNo) +
                                  QLatin1Char('\n') + RowDifference(text->stored, now));
    };
    if (text && text->frame != frame) {
        // Closed (its close saves what it keeps): a last look.
        look();
        text.reset();
    }
    if (!text) {
        if (!doc || doc->Request().SourceKind != 0 || !doc->EditRight() || doc->RowKey().isEmpty())
            return;
        PartText t;
        t.frame = frame;
        t.factNo = doc->RowKey().section(QLatin1Char('\t'), 0, 0);
        t.partNo = doc->RowKey().section(QLatin1Char('\t'), 1, 1);
        t.undoSteps = doc->Document()->availableUndoSteps();
        bool found = false;
        t.stored = PartRow(t.factNo, t.partNo, &found);
        if (found)
            text = t;
        return;
    }
    // An edit is what the user can undo or redo, or the choice of plain or formatted text.
    if (doc && (doc->Document()->availableUndoSteps() != text->undoSteps ||
                doc->Document()->availableRedoSteps() > 0 || doc->CurrentType() != doc->LoadedType()))
        text->edited = true;
    look();
    // An edited text the editor holds as saved is stored as it is shown: read back from its row, it reads
    // the same.
    if (!text->edited || !doc || doc->IsModified())
        return;
    bool found = false;
    const QStringList row = PartRow(text->factNo, text->partNo, &found);
    if (!found || row == text->savedRow)
        return;
    text->savedRow = row;
    const QByteArray memo = StoredMemo(row, doc->Request().LanguageIndex);
    const bool rtf = memo.isEmpty() || memo.startsWith("{\\");
    QTextDocument stored;
    if (rtf)
        ReadRtf(memo, &stored, CPelTextDoc::DefaultCharFormat(false));
    else
        ReadPlainText(memo, &stored, CPelTextDoc::DefaultCharFormat(true));
    const bool formatted = doc->Formatted() && rtf;
    const bool dropped = CountPlaceholders(*doc->Document()) > 0;
    const QString shown = Reading(*doc->Document(), formatted, dropped),
                  back = Reading(stored, formatted, dropped);
    if (shown != back)
        fail("roundtrip",
             QStringLiteral("the part text of %1 %2 was saved otherwise than the editor shows it")
                     .arg(text->factNo, text->partNo) +
                 QLatin1Char('\n') + ReadingDifference(shown, back));
}

void Oracles::StampExports() {
    exportStamps.clear();
    for (const QString &path : ExportFiles())
        exportStamps.insert(path, Stamp(path));
}

void Oracles::CheckExports() {
    // What was written since the last look (a write the step posted lands later), while the list dialog
    // is open.
    const QHash<QString, QString> was = exportStamps;
    StampExports();
    const TSpread *grid = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TShoppingListDlg *>(w); d && d->isVisible())
            grid = d->findChild<TSpread *>();
    if (!grid)
        return;
    for (const QString &path : ExportFiles()) {
        const QString now = exportStamps.value(path);
        if (now.isEmpty() || !was.contains(path) || now == was.value(path))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        const ListGrid list = ListGridOf(grid);
        QString diff;
        if (path.endsWith(QLatin1String(".xlsx"))) {
            GridCells cells;
            for (int c = 1; c <= grid->GetMaxCols(); ++c) {
                if (grid->IsColHidden(c))
                    continue;
                QStringList column;
                for (int r = 0; r <= grid->GetMaxRows(); ++r)
                    column << grid->GetData(c, r);
                cells.columns << column;
            }
            diff = CompareWorkbook(bytes, cells);
        } else if (path.endsWith(QLatin1String(".XML"))) {
            diff = CompareXml(bytes, list);
        } else {
            bool quantity = false;
            for (const ListColumn &c : ShownListColumns(3))
                quantity = quantity || c.Code == 5;
            diff = CompareAscii(bytes, list, quantity);
        }
        if (!diff.isEmpty())
            fail("roundtrip", QStringLiteral("the list exported to %1 reads back otherwise than its grid")
                                      .arg(QFileInfo(path).fileName()) +
                                  QLatin1Char('\n') + diff);
    }
}

} // namespace explorer
