/*
 * Turns a paragraph's indents and tab stops into markers that can be dragged, and the markers back
 * into a paragraph change. UpdateFromView loads the model through SetPara; the mouse on the band
 * drives Press, Move and Release, whose result goes to the view's ApplyParaChange. The model
 * counts twips from the left edge of the text, and the band converts them to pixels from Origin.
 * While m_drag names an item SetPara does nothing, so Release has to come before the view is told.
 */
#include "textedit/text_ruler_bar.h"

#include "textedit/pel_text_doc.h"
#include "textedit/pel_text_view.h"
#include "textedit/text_settings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>

void RulerModel::SetPara(const textfmt::ParaSelection &p, int textWidth, int limit) {
    if (m_drag != NoItem)
        return;
    m_textWidth = textWidth;
    m_limit = limit;
    const int s = p.start.value_or(0), o = p.offset.value_or(0), r = p.right.value_or(0);
    m.leftIndent = s + o;
    m.firstLine = s;
    m.rightIndent = textWidth - r;
    m.tabs.fill(0);
    if (p.tabs)
        for (int i = 0; i < p.tabs->size() && i < textfmt::MaxTabStops; ++i)
            m.tabs[size_t(i)] = (*p.tabs)[i];
}

// Integer division cuts toward zero, so negatives are mirrored with a smaller addend to keep
// halves going up. With a step of 90, 45 gives 90, 44 and -45 give 0, and -46 gives -90.
int RulerModel::Snap(int x) const {
    const int step = qMax(1, m_unit.snapStep);
    // Nearest multiple; a half step rounds up.
    const int q = x >= 0 ? (x + step / 2) / step : -((-x + (step - 1) / 2) / step);
    return q * step;
}

// The reach is 5 pixels either way, 75 twips at 15 per pixel. Height tells apart markers at the
// same place: y under 8 is the first line, from 8 the left indent, from BandHeight its box. The
// earlier test wins, so indents go before tab stops.
int RulerModel::Press(int x, int y, double twipsPerPixel) {
    const int tol = int(5 * twipsPerPixel);
    auto near = [&](int pos) { return std::abs(x - pos) <= tol; };
    m_drag = NoItem;
    if (y >= 8 && near(m.leftIndent))
        m_drag = y >= BandHeight ? LeftBox : LeftTriangle;
    else if (y < 8 && near(m.firstLine))
        m_drag = FirstLine;
    else if (y >= 8 && near(m.rightIndent))
        m_drag = RightIndent;
    else
        for (int i = 0; i < textfmt::MaxTabStops; ++i)
            if (m.tabs[size_t(i)] > 0 && near(m.tabs[size_t(i)])) {
                m_drag = i;
                break;
            }
    if (m_drag == NoItem) {
        // An empty spot adds a tab stop there, while one is free.
        for (int i = 0; i < textfmt::MaxTabStops; ++i)
            if (m.tabs[size_t(i)] == 0) {
                m_drag = i;
                break;
            }
        if (m_drag == NoItem)
            return NoItem;
    }
    switch (m_drag) {
    case FirstLine:
    case LeftTriangle:
        m_low = 0, m_high = m.rightIndent;
        break;
    case LeftBox: {
        // Both markers move: neither may leave 0..right.
        m_boxGap = m.firstLine - m.leftIndent;
        m_low = qMax(0, -m_boxGap);
        m_high = qMin(m.rightIndent, m.rightIndent - m_boxGap);
        break;
    }
    case RightIndent:
        // The marker may go past the text width as far as m_limit, and Release then returns a
        // negative right indent.
        m_low = qMax(m.firstLine, m.leftIndent), m_high = m_limit;
        break;
    default:
        m_low = 0, m_high = m_limit;
    }
    Move(x, y);
    return m_drag;
}

void RulerModel::Move(int x, int y) {
    if (m_drag == NoItem)
        return;
    // Bounding follows snapping, so a marker can rest on a limit that is off the grid. qMax keeps
    // the range valid when the upper bound falls below the lower.
    const int pos = qBound(m_low, Snap(x), qMax(m_low, m_high));
    switch (m_drag) {
    case FirstLine:
        m.firstLine = pos;
        break;
    case LeftTriangle:
        m.leftIndent = pos;
        break;
    case LeftBox:
        m.leftIndent = pos;
        m.firstLine = pos + m_boxGap;
        break;
    case RightIndent:
        m.rightIndent = pos;
        break;
    default: {
        // A tab stop pulled off the band goes away.
        const bool off = y < 0 || y > BandHeight || x < 0 || x > m_limit;
        // The slot stays grabbed at 0, so the tab stop comes back if the pointer returns to the
        // band before the release.
        m.tabs[size_t(m_drag)] = off ? 0 : qMax(0, pos);
    }
    }
}

std::optional<int> RulerModel::DraggedPosition() const {
    switch (m_drag) {
    case NoItem:
        return std::nullopt;
    case FirstLine:
        return m.firstLine;
    case LeftTriangle:
    case LeftBox:
        return m.leftIndent;
    case RightIndent:
        return m.rightIndent;
    default:
        return m.tabs[size_t(m_drag)] > 0 ? std::optional<int>(m.tabs[size_t(m_drag)]) : std::nullopt;
    }
}

// Reverses the arithmetic of SetPara; align stays absent, as no marker stands for it. Sorting a
// copy brings the unused zeros to the front, where they are skipped, and repeats side by side:
// 1440, 720, 720, 0 gives 720, 1440.
textfmt::ParaSelection RulerModel::Release() {
    textfmt::ParaSelection p;
    p.start = m.firstLine;
    p.offset = m.leftIndent - m.firstLine;
    p.right = m_textWidth - m.rightIndent;
    std::array<int, textfmt::MaxTabStops> sorted = m.tabs;
    std::sort(sorted.begin(), sorted.end());
    QList<int> tabs;
    for (int t : sorted)
        if (t > 0 && (tabs.isEmpty() || tabs.back() != t))
            tabs.append(t);
    p.tabs = tabs;
    m_drag = NoItem;
    return p;
}

// The band the ruler draws and the mouse drags on.
class TextRulerBar::Band : public QWidget {
public:
    Band(TextRulerBar *bar) : QWidget(bar), m_bar(bar) {
        // The first 4 pixels are the space above the band; they match top in paintEvent and the 4
        // taken from y in the mouse handlers.
        setFixedHeight(4 + RulerModel::BandHeight + 6 + 10);
        setMinimumWidth(200);
        setMouseTracking(false);
    }

    double TwipsPerPixel() const { return 15.0; }
    // The band's x for twip 0. Viewport and band are compared in window coordinates; the document
    // margin moves the text right and scrolling moves it left. With the viewport at 10, the band
    // at 4, a margin of 4 and a scroll of 30 it is -20.
    int Origin() const {
        CPelTextView *v = m_bar->m_view;
        const QPoint viewTopLeft = v->viewport()->mapTo(window(), QPoint(0, 0));
        const QPoint mine = mapTo(window(), QPoint(0, 0));
        return viewTopLeft.x() - mine.x() + int(v->document()->documentMargin()) -
               v->horizontalScrollBar()->value();
    }
    int ToPixel(int twips) const { return Origin() + int(twips / TwipsPerPixel()); }
    int ToTwips(int px) const { return int((px - Origin()) * TwipsPerPixel()); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const RulerModel &model = m_bar->m_model;
        const QPalette pal = palette();
        p.fillRect(rect(), pal.button());
        const int top = 4;
        const int textRight = ToPixel(model.TextWidth());
        const int paperRight = ToPixel(model.Limit());
        p.fillRect(QRect(QPoint(ToPixel(0), top + 1), QPoint(textRight, top + 15)), pal.base());
        p.setPen(pal.shadow().color());
        p.drawRect(QRect(QPoint(ToPixel(0), top + 1), QPoint(textRight, top + 15)));
        p.setPen(pal.mid().color());
        p.drawLine(textRight, top + 1, paperRight, top + 1);
        // Ticks and numbers, never at the text width itself.
        const TextUnit &u = model.Unit();
        QFont f = font();
        f.setPixelSize(8);
        p.setFont(f);
        p.setPen(pal.text().color());
        // Steps by the finer tick and draws the first kind that divides t: number, medium, small.
        // Both tick sizes must be above 0, or the loop would not advance.
        for (int t = qMin(u.smallTick, u.mediumTick); t < model.Limit();
             t += qMin(u.smallTick, u.mediumTick)) {
            if (t == model.TextWidth())
                continue;
            const int x = ToPixel(t);
            if (t % u.numberStep == 0) {
                const QString n = QString::number(t / u.twips);
                p.drawText(QRect(x - 15, top + 1, 30, 14), Qt::AlignCenter, n);
            } else if (t % u.mediumTick == 0) {
                p.drawLine(x, top + 6, x, top + 11);
            } else if (t % u.smallTick == 0) {
                p.drawLine(x, top + 7, x, top + 9);
            }
        }
        // Tab stops, then the default stops after the last one.
        int last = 0;
        for (int t : model.Markers().tabs)
            if (t > 0) {
                last = qMax(last, t);
                const int x = ToPixel(t);
                p.setPen(QPen(pal.text().color(), 2));
                p.drawLine(x, top + 8, x, top + 15);
                p.drawLine(x, top + 15, x + 5, top + 15);
            }
        p.setPen(pal.dark().color());
        // Default stops stand every 720 twips, strictly beyond the last set one: after 0 they
        // begin at 720, after 720 or 1000 at 1440.
        for (int t = (last / 720 + 1) * 720; t < model.TextWidth(); t += 720)
            p.drawLine(ToPixel(t), top + 16, ToPixel(t), top + 18);
        // Indent markers.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pal.text().color());
        p.setBrush(pal.button());
        // Downward triangles end above y 8 and upward ones begin below it, matching the heights
        // that Press tests; the two have to change together.
        auto triangle = [&](int twips, bool down) {
            const int x = ToPixel(twips);
            QPainterPath path;
            if (down) {
                path.moveTo(x - 4, top - 1);
                path.lineTo(x + 4, top - 1);
                path.lineTo(x, top + 5);
            } else {
                path.moveTo(x - 4, top + 15);
                path.lineTo(x + 4, top + 15);
                path.lineTo(x, top + 9);
            }
            path.closeSubpath();
            p.drawPath(path);
        };
        triangle(model.Markers().firstLine, true);
        triangle(model.Markers().leftIndent, false);
        p.drawRect(ToPixel(model.Markers().leftIndent) - 4, top + 16, 8, 5);
        triangle(model.Markers().rightIndent, false);
    }

    void mousePressEvent(QMouseEvent *e) override {
        // The edit right is asked at the press alone; moves and the release act just on a drag
        // begun here.
        if (!m_bar->m_view->Document()->EditRight() || e->button() != Qt::LeftButton)
            return;
        if (m_bar->m_model.Press(ToTwips(int(e->position().x())), int(e->position().y()) - 4,
                                 TwipsPerPixel()) != RulerModel::NoItem) {
            m_bar->MoveGuide();
            update();
        }
    }
    void mouseMoveEvent(QMouseEvent *e) override {
        if (m_bar->m_model.Dragging() == RulerModel::NoItem)
            return;
        m_bar->m_model.Move(ToTwips(int(e->position().x())), int(e->position().y()) - 4);
        m_bar->MoveGuide();
        update();
    }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (m_bar->m_model.Dragging() == RulerModel::NoItem)
            return;
        m_bar->m_model.Move(ToTwips(int(e->position().x())), int(e->position().y()) - 4);
        // With the drag ended first, MoveGuide finds no position and hides the line, and SetPara
        // accepts the changed paragraph when the view signals it.
        const textfmt::ParaSelection para = m_bar->m_model.Release();
        m_bar->MoveGuide();
        m_bar->m_view->ApplyParaChange(para);
        update();
    }

private:
    TextRulerBar *m_bar;
};

// The dotted vertical line over the text, from the view's top to its bottom, at a dragged marker.
class TextRulerBar::GuideLine : public QWidget {
public:
    explicit GuideLine(QWidget *viewport) : QWidget(viewport) {
        setObjectName(QStringLiteral("rulerGuide"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(QPen(palette().text().color(), 1, Qt::DotLine));
        p.drawLine(0, 0, 0, height());
    }
};

TextRulerBar::TextRulerBar(CPelTextView *view, TextEditorSettings *settings, QWidget *parent)
    : QToolBar(QStringLiteral("Ruler"), parent), m_view(view), m_settings(settings) {
    setObjectName(QStringLiteral("ruler"));
    setMovable(false);
    // Origin and MoveGuide map through one window shared with the view, which a floating bar would
    // leave.
    setFloatable(false);
    m_band = new Band(this);
    m_band->setObjectName(QStringLiteral("rulerBand"));
    m_guide = new GuideLine(view->viewport());
    m_band->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    addWidget(m_band);
    connect(view, &QTextEdit::cursorPositionChanged, this, &TextRulerBar::UpdateFromView);
    connect(view->document(), &QTextDocument::contentsChanged, this, [this] {
        if (isVisible())
            UpdateFromView();
    });
    // Scrolling shifts Origin but no marker, so a repaint is enough.
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, m_band, qOverload<>(&QWidget::update));
}

void TextRulerBar::UpdateFromView() {
    const int unit = m_settings ? qBound(0, m_settings->units, 3) : 0;
    m_model.SetUnit(TextUnits()[size_t(unit)]);
    const QSize paper = m_view->PaperSize();
    // The limit is the paper's right edge seen from the text's left edge: a width of 12240 with a
    // left margin of 1800 gives 10440.
    m_model.SetPara(textfmt::ReadSelectionPara(m_view->textCursor()), m_view->TextWidthTwips(),
                    paper.width() - m_view->Margins().left());
    m_band->update();
}

QWidget *TextRulerBar::Guide() const {
    return m_guide;
}

void TextRulerBar::MoveGuide() {
    const std::optional<int> at = m_model.DraggedPosition();
    if (!at) {
        m_guide->hide();
        return;
    }
    QWidget *viewport = m_view->viewport();
    const QPoint x = viewport->mapFrom(window(), m_band->mapTo(window(), QPoint(m_band->ToPixel(*at), 0)));
    m_guide->setGeometry(x.x(), 0, 1, viewport->height());
    m_guide->show();
    m_guide->raise();
}
