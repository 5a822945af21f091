/*
 * Holds the report template being designed, with its selection, undo history and clipboard, and
 * works out where bands and objects lie on the design sheet. Changes to the open template go
 * through edit, which records the state before, applies a function to the template and signals;
 * undo and redo put whole states back through restore. Objects are addressed by band and object
 * index, so methods that insert or remove set a new selection once the edit is done. Object
 * positions are relative to their band, while hit tests take sheet coordinates.
 */
#include "platform/report/ReportDesignDocument.h"

#include <QLineF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// From the back, so that removing one leaves the indexes of the others right.
void sortForRemoval(QList<ReportObjectRef> &refs)
{
    // Refs (0,1), (2,0), (0,3) become (2,0), (0,3), (0,1): object 3 of band 0 goes before object
    // 1, whose index is then still right.
    std::sort(refs.begin(), refs.end(), [](const ReportObjectRef &a, const ReportObjectRef &b) {
        return a.band != b.band ? a.band > b.band : a.object > b.object;
    });
}

// Bands in the order they print; a new band is placed by it.
constexpr ReportBandKind PrintOrder[] = {
    ReportBandKind::ReportTitle, ReportBandKind::PageHeader,  ReportBandKind::ColumnHeader,
    ReportBandKind::GroupHeader, ReportBandKind::MasterData,  ReportBandKind::DetailData,
    ReportBandKind::GroupFooter, ReportBandKind::Summary,     ReportBandKind::PageFooter,
};

int orderOf(ReportBandKind kind)
{
    // A kind not in the table gets the table's length, 9, and so ranks after all the others.
    const auto *it = std::find(std::begin(PrintOrder), std::end(PrintOrder), kind);
    return int(it - std::begin(PrintOrder));
}

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    // t is the place of the nearest point along the segment, held between its ends. For a segment
    // from (0,0) to (10,0), the point (5,3) gives t 0.5 and distance 3; (14,3) gives 1.4, held to
    // 1, and distance 5. A segment of no length would divide by zero, so its start point is used.
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0) : 0.0;
    return QLineF(p, a + t * d).length();
}

QString objectBaseName(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Line: return QStringLiteral("Line");
    case ReportObject::Kind::Rect: return QStringLiteral("Rect");
    case ReportObject::Kind::Picture: return QStringLiteral("Picture");
    case ReportObject::Kind::CheckBox: return QStringLiteral("CheckBox");
    case ReportObject::Kind::RichText: return QStringLiteral("Rich");
    case ReportObject::Kind::Barcode: return QStringLiteral("Barcode");
    default: return QStringLiteral("Text");
    }
}

} // namespace

// The saved copy starts equal to the template, as it is again after each open and successful save.
ReportDesignDocument::ReportDesignDocument(QObject *parent)
    : QObject(parent), m_t(newTemplate()), m_saved(m_t)
{
}

ReportTemplate ReportDesignDocument::newTemplate()
{
    ReportTemplate t;
    t.page = ReportPage(); // A4 portrait, 10 mm margins
    t.font.family = QStringLiteral("Arial");
    return t;
}

// A failed load still changes the document: it becomes a blank template with the error kept in
// m_loadError, while the path stays the one asked for. The history goes in either case, since its
// states belong to the previous report.
bool ReportDesignDocument::open(const QString &path)
{
    m_path = path;
    ReportTemplate t = ReportTemplate::loadFile(path);
    m_loadError = t.loaded() ? QString() : t.loadError();
    m_t = t.loaded() ? t : newTemplate();
    m_saved = m_t;
    m_undo.clear();
    m_redo.clear();
    m_lastKey.clear();
    // Runs after the template is replaced, so a listener to the selection signal already reads the
    // new one.
    setSelection({}, -1);
    emit changed();
    return t.loaded();
}

// Writes to the path given to open. On failure nothing in the document changes; on success the
// undo history stays, so steps from before the save can still be undone.
bool ReportDesignDocument::save(QString *error)
{
    if (!m_t.saveFile(m_path, error))
        return false;
    m_saved = m_t;
    m_loadError.clear();
    emit changed();
    return true;
}

// ---- layout ---------------------------------------------------------------------------------

QList<int> ReportDesignDocument::shownBands() const
{
    // The entries are indexes into the template's band list, not running positions: with an
    // unknown band in the middle of three, the result is 0 and 2.
    QList<int> out;
    for (int i = 0; i < m_t.bands.size(); ++i)
        if (m_t.bands[i].kind != ReportBandKind::Unknown)
            out.append(i);
    return out;
}

QRectF ReportDesignDocument::bandRect(int band) const
{
    const ReportPage &p = m_t.page;
    double y = p.marginTop;
    // Margins wider than the sheet would give a negative width, so at least 1 mm is kept.
    const double width = std::max(1.0, p.sheetWidth() - p.marginLeft - p.marginRight);
    for (int i : shownBands()) {
        // Each band sits below its own caption strip. With a top margin of 10 and bands 10 and 20
        // high, the first starts at 10 + CaptionHeight and the second at 20 + 2 * CaptionHeight.
        y += CaptionHeight;
        if (i == band)
            return QRectF(p.marginLeft, y, width, m_t.bands[i].height);
        y += m_t.bands[i].height;
    }
    // An unknown band or an index out of range gives a null rectangle, which captionRect tests
    // for.
    return {};
}

QRectF ReportDesignDocument::captionRect(int band) const
{
    const QRectF r = bandRect(band);
    // A band of height zero is not null, because its width is at least 1, so it still gets its
    // caption.
    return r.isNull() ? r : QRectF(r.x(), r.y() - CaptionHeight, r.width(), CaptionHeight);
}

double ReportDesignDocument::sheetHeight() const
{
    double y = m_t.page.marginTop;
    for (int i : shownBands())
        y += CaptionHeight + m_t.bands[i].height;
    // The design sheet grows past the paper when the bands and their captions need more room, and
    // never gets shorter than the paper.
    return std::max(m_t.page.sheetHeight(), y + m_t.page.marginBottom);
}

int ReportDesignDocument::bandAt(const QPointF &p) const
{
    for (int i : shownBands()) {
        const QRectF r = bandRect(i);
        // The caption strip counts as part of its band. Both borders are included, so a point
        // exactly between two bands belongs to the upper one.
        if (p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() - CaptionHeight
            && p.y() <= r.bottom())
            return i;
    }
    return -1;
}

int ReportDesignDocument::bandEdgeAt(const QPointF &p, double tolerance) const
{
    for (int i : shownBands()) {
        const QRectF r = bandRect(i);
        // Measures against the lower edge. Where the edges of two low bands both lie within the
        // tolerance, the upper band wins.
        if (p.x() >= r.left() && p.x() <= r.right() && std::abs(p.y() - r.bottom()) <= tolerance)
            return i;
    }
    return -1;
}

ReportObjectRef ReportDesignDocument::objectAt(const QPointF &p, double tolerance) const
{
    const QList<int> bands = shownBands();
    // Bands and objects are tried from the last to the first, so of several overlapping objects
    // the later one is hit. The point is not tested against the band, so an object reaching out of
    // its band can be hit there too.
    for (auto b = bands.crbegin(); b != bands.crend(); ++b) {
        const QPointF o = bandOrigin(*b);
        const QPointF local = p - o;
        const QList<ReportObject> &objects = m_t.bands[*b].objects;
        for (int i = int(objects.size()) - 1; i >= 0; --i) {
            const ReportObject &obj = objects[i];
            if (!editable(obj))
                continue;
            // A line is hit within the full tolerance of its segment, a box within half of it
            // outside its edges: at tolerance 1 that is 1 mm and 0.5 mm.
            const bool hit = obj.kind == ReportObject::Kind::Line
                                 ? distanceToSegment(local, obj.p1, obj.p2) <= tolerance
                                 : obj.rect.adjusted(-tolerance / 2, -tolerance / 2, tolerance / 2,
                                                     tolerance / 2)
                                       .contains(local);
            if (hit)
                return {*b, i};
        }
    }
    return {};
}

QRectF ReportDesignDocument::objectSheetRect(const ReportObjectRef &ref) const
{
    const ReportObject *obj = object(ref);
    if (!obj)
        return {};
    // Normalized because a line may run leftwards or upwards, which would give a negative width or
    // height.
    const QRectF local = obj->kind == ReportObject::Kind::Line
                             ? QRectF(obj->p1, obj->p2).normalized()
                             : obj->rect;
    return local.translated(bandOrigin(ref.band));
}

// The pointer leads into the template's own list, so it holds until the next change of that list.
// Callers that edit copy the object first. Any index out of range gives null, which makes this the
// test for a ref that still exists.
const ReportObject *ReportDesignDocument::object(const ReportObjectRef &ref) const
{
    if (ref.band < 0 || ref.band >= m_t.bands.size())
        return nullptr;
    const QList<ReportObject> &objects = m_t.bands[ref.band].objects;
    return ref.object >= 0 && ref.object < objects.size() ? &objects[ref.object] : nullptr;
}

bool ReportDesignDocument::editable(const ReportObject &object)
{
    // Objects of unknown kind stay in the template, but hit tests, frame selection and stepping
    // pass over them.
    return object.kind != ReportObject::Kind::Unknown;
}

const ReportBand *ReportDesignDocument::band(int index) const
{
    return index >= 0 && index < m_t.bands.size() ? &m_t.bands[index] : nullptr;
}

QString ReportDesignDocument::bandCaption(ReportBandKind kind)
{
    switch (kind) {
    case ReportBandKind::ReportTitle: return QStringLiteral("报表标题");
    case ReportBandKind::PageHeader: return QStringLiteral("页眉");
    case ReportBandKind::ColumnHeader: return QStringLiteral("列头");
    case ReportBandKind::MasterData: return QStringLiteral("主数据");
    case ReportBandKind::DetailData: return QStringLiteral("明细数据");
    case ReportBandKind::GroupHeader: return QStringLiteral("分组头");
    case ReportBandKind::GroupFooter: return QStringLiteral("分组尾");
    case ReportBandKind::Summary: return QStringLiteral("报表合计");
    case ReportBandKind::PageFooter: return QStringLiteral("页脚");
    case ReportBandKind::Unknown: break;
    }
    return QString();
}

// ---- selection ------------------------------------------------------------------------------

void ReportDesignDocument::setSelection(const QList<ReportObjectRef> &refs, int band)
{
    // Refs that no longer exist and duplicates are dropped here, so the methods that work on
    // m_selection can use its refs without a check of their own.
    QList<ReportObjectRef> valid;
    for (const ReportObjectRef &r : refs)
        if (object(r) && !valid.contains(r))
            valid.append(r);
    // The first object's band overrides the band passed in, so the two cannot disagree.
    if (!valid.isEmpty())
        band = valid.first().band;
    if (!this->band(band))
        band = -1;
    // Returning before m_lastKey is cleared lets a run of keyed edits go on merging when the same
    // selection is set again.
    if (valid == m_selection && band == m_band)
        return;
    m_selection = valid;
    m_band = band;
    // A new selection ends the run: the next edit gets its own undo step even under the same key.
    m_lastKey.clear();
    emit selectionChanged();
}

void ReportDesignDocument::select(const QList<ReportObjectRef> &refs)
{
    // An empty list clears the objects but keeps the selected band.
    setSelection(refs, refs.isEmpty() ? m_band : refs.first().band);
}

void ReportDesignDocument::toggle(const ReportObjectRef &ref)
{
    QList<ReportObjectRef> refs = m_selection;
    if (!refs.removeOne(ref))
        refs.append(ref);
    // The band passed matters when the last object was toggled off: it then stays selected.
    setSelection(refs, m_band);
}

void ReportDesignDocument::selectBand(int band)
{
    setSelection({}, band);
}

QList<ReportObjectRef> ReportDesignDocument::objectsIn(const QRectF &frame) const
{
    QList<ReportObjectRef> out;
    // A frame dragged up or to the left has negative sizes, which normalizing turns round.
    const QRectF f = frame.normalized();
    for (int b : shownBands())
        for (int i = 0; i < m_t.bands[b].objects.size(); ++i) {
            if (!editable(m_t.bands[b].objects[i]))
                continue;
            QRectF r = objectSheetRect({b, i});
            // A level or upright line has an empty box; give it some thickness to meet.
            r.adjust(-0.01, -0.01, 0.01, 0.01);
            // Touching the frame's inside is enough; an object need not lie wholly within it.
            if (f.intersects(r))
                out.append({b, i});
        }
    return out;
}

void ReportDesignDocument::selectNextInBand(bool backward)
{
    int b = m_band;
    if (!band(b)) {
        const QList<int> bands = shownBands();
        // With no band selected, stepping begins in the first shown band that has objects.
        const auto it = std::find_if(bands.begin(), bands.end(),
                                     [this](int i) { return !m_t.bands[i].objects.isEmpty(); });
        if (it == bands.end())
            return;
        b = *it;
    }
    const QList<ReportObject> &objects = m_t.bands[b].objects;
    const int n = int(objects.size());
    if (n == 0)
        return;
    const ReportObjectRef cur = current();
    // The start lies one step before the wanted object. Among 3 objects, going forward starts at
    // -1 and reaches 0, going backward starts at 0 and wraps to 2.
    int i = cur.band == b ? cur.object : (backward ? 0 : -1);
    // At most n steps, so a band with no editable object ends the loop and leaves the selection
    // alone.
    for (int step = 0; step < n; ++step) {
        i = (i + (backward ? -1 : 1) + n) % n;
        if (editable(objects[i])) {
            setSelection({{b, i}}, b);
            return;
        }
    }
}

// ---- changes --------------------------------------------------------------------------------

void ReportDesignDocument::edit(const QString &key,
                                const std::function<void(ReportTemplate &)> &change)
{
    // Taken before the change, with the selection, so that undo also brings back what was
    // selected.
    const State before = state();
    change(m_t);
    // A change that leaves the template equal makes no undo step and sends no signal.
    if (m_t == before.t)
        return;
    // Edits in a row with the same non-empty key share the first one's undo step: three with the
    // key "x" are undone together. An empty key never merges. Redo needs clearing just for a new
    // step, because undo and redo reset m_lastKey and so the next edit after them always starts
    // one.
    if (key.isEmpty() || key != m_lastKey) {
        m_undo.append(before);
        m_redo.clear();
    }
    m_lastKey = key;
    emit changed();
}

void ReportDesignDocument::restore(const State &s)
{
    // The template goes first, because setSelection checks the refs against it.
    m_t = s.t;
    m_lastKey.clear();
    m_selection.clear();
    m_band = -2; // makes setSelection signal
    setSelection(s.selection, s.band);
    emit changed();
}

void ReportDesignDocument::undo()
{
    if (m_undo.isEmpty())
        return;
    // The present state goes to the other stack before it is replaced, so each undo can be redone;
    // redo does the same the other way round.
    m_redo.append(state());
    restore(m_undo.takeLast());
}

void ReportDesignDocument::redo()
{
    if (m_redo.isEmpty())
        return;
    m_undo.append(state());
    restore(m_redo.takeLast());
}

QString ReportDesignDocument::uniqueName(const QString &base) const
{
    QString stem = base;
    // Trailing digits go, and numbering starts again from 1: "Text12" becomes "Text" and gets the
    // first free of Text1, Text2 and so on. A name made of digits alone leaves nothing and falls
    // back to "Text".
    stem.remove(QRegularExpression(QStringLiteral("\\d+$")));
    if (stem.isEmpty())
        stem = QStringLiteral("Text");
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        if (!nameTaken(name))
            return name;
    }
}

// Looks through all bands, including those not shown, and ignores letter case. The excepted ref
// lets an object keep its own name or change just its case.
bool ReportDesignDocument::nameTaken(const QString &name, const ReportObjectRef &except) const
{
    for (int b = 0; b < m_t.bands.size(); ++b)
        for (int i = 0; i < m_t.bands[b].objects.size(); ++i)
            if (ReportObjectRef{b, i} != except
                && m_t.bands[b].objects[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

ReportObjectRef ReportDesignDocument::insertObject(int band, ReportObject::Kind kind,
                                                   const QPointF &at, const QString &text)
{
    if (!this->band(band) || kind == ReportObject::Kind::Unknown)
        return {};
    ReportObject obj;
    obj.kind = kind;
    obj.name = uniqueName(objectBaseName(kind));
    // The position is relative to the band, like the stored coordinates, and is snapped before the
    // default size is added.
    const QPointF p(snap(at.x()), snap(at.y()));
    switch (kind) {
    case ReportObject::Kind::Line:
        obj.p1 = p;
        obj.p2 = p + QPointF(30, 0);
        break;
    case ReportObject::Kind::Rect:
        obj.rect = QRectF(p, QSizeF(30, 10));
        break;
    case ReportObject::Kind::Picture:
        obj.rect = QRectF(p, QSizeF(30, 30));
        break;
    case ReportObject::Kind::CheckBox:
        obj.rect = QRectF(p, QSizeF(5, 5));
        break;
    case ReportObject::Kind::RichText:
        obj.rect = QRectF(p, QSizeF(60, 20));
        break;
    case ReportObject::Kind::Barcode:
        obj.rect = QRectF(p, QSizeF(50, 15));
        break;
    default:
        obj.rect = QRectF(p, QSizeF(30, 5));
        break;
    }
    if (kind == ReportObject::Kind::Text)
        obj.text = text;
    // Worked out before the edit: the object is appended, so its index will be the present count.
    const ReportObjectRef ref{band, int(m_t.bands[band].objects.size())};
    edit({}, [&](ReportTemplate &t) { t.bands[band].objects.append(obj); });
    // Has to follow the edit, since before it the ref points at nothing and would be dropped.
    setSelection({ref}, band);
    return ref;
}

ReportObjectRef ReportDesignDocument::insertTextInBand(int band, const QString &text)
{
    const ReportBand *b = this->band(band);
    if (!b)
        return {};
    const double width = bandRect(band).width();
    const QSizeF size(30, 5);
    // Stays the position if no place is free; the new text then overlaps what is there.
    QPointF at(0, 0);
    // Tries places 30 mm wide along the band's top. A band 190 mm wide offers six, at 0 to 150;
    // one at 180 would end at 210.
    for (double x = 0; x + size.width() <= width; x += size.width()) {
        const QRectF spot(QPointF(x, 0), size);
        bool free = true;
        for (const ReportObject &o : b->objects) {
            // A level or upright line has an empty box, which QRectF never reports as
            // intersecting, so it gets a little thickness. Boxes that merely share an edge do not
            // intersect, so texts can stand side by side.
            const QRectF r = o.kind == ReportObject::Kind::Line
                                 ? QRectF(o.p1, o.p2).normalized().adjusted(0, 0, 0.01, 0.01)
                                 : o.rect;
            if (r.intersects(spot)) {
                free = false;
                break;
            }
        }
        if (free) {
            at = spot.topLeft();
            break;
        }
    }
    return insertObject(band, ReportObject::Kind::Text, at, text);
}

bool ReportDesignDocument::addTitleObject()
{
    static const QString name = QStringLiteral("Title");
    // An object of that name anywhere in the report stops the call, so calling it twice does not
    // give two titles.
    if (nameTaken(name))
        return false;
    int band = -1;
    for (int i = 0; i < m_t.bands.size() && band < 0; ++i)
        if (m_t.bands[i].kind == ReportBandKind::ReportTitle)
            band = i;
    // A missing title band is added through its own edit, so band and title are then two undo
    // steps.
    if (band < 0)
        band = addBand(ReportBandKind::ReportTitle);
    if (band < 0)
        return false;
    ReportObject title;
    title.kind = ReportObject::Kind::Text;
    title.name = name;
    title.text = QStringLiteral("标题");
    // Follows the band's height between 5 and 10 mm: a band of 3 gives 5, of 7 gives 7, of 20
    // gives 10.
    const double height = std::min(10.0, std::max(5.0, m_t.bands[band].height));
    title.rect = QRectF(0, 0, bandRect(band).width(), height);
    ReportFontSpec font = m_t.font;
    font.size = 16;
    font.bold = true;
    title.font = font;
    title.hAlign = ReportHAlign::Center;
    title.vAlign = ReportVAlign::Center;
    const ReportObjectRef ref{band, int(m_t.bands[band].objects.size())};
    edit({}, [&](ReportTemplate &t) { t.bands[band].objects.append(title); });
    setSelection({ref}, band);
    return true;
}

void ReportDesignDocument::setObject(const ReportObjectRef &ref, const ReportObject &value,
                                     const QString &key)
{
    setObjects({ref}, {value}, key);
}

void ReportDesignDocument::setObjects(const QList<ReportObjectRef> &refs,
                                      const QList<ReportObject> &values, const QString &key)
{
    edit(key, [&](ReportTemplate &t) {
        // Refs and values go in pairs up to the shorter list, and a ref that no longer exists is
        // passed over. All of it is one undo step.
        for (int i = 0; i < refs.size() && i < values.size(); ++i)
            if (object(refs[i]))
                t.bands[refs[i].band].objects[refs[i].object] = values[i];
    });
}

bool ReportDesignDocument::renameObject(const ReportObjectRef &ref, const QString &name)
{
    const ReportObject *obj = object(ref);
    const QString trimmed = name.trimmed();
    if (!obj || trimmed.isEmpty() || nameTaken(trimmed, ref))
        return false;
    // Edited as a copy, so the change goes through edit and can be undone.
    ReportObject changedObj = *obj;
    changedObj.name = trimmed;
    setObject(ref, changedObj);
    return true;
}

void ReportDesignDocument::nudgeSelection(double dx, double dy)
{
    if (m_selection.isEmpty())
        return;
    const QPointF d(dx, dy);
    edit({}, [&](ReportTemplate &t) {
        for (const ReportObjectRef &r : m_selection) {
            moveObject(t.bands[r.band].objects[r.object], d);
        }
    });
}

void ReportDesignDocument::moveToBand(const QList<ReportObjectRef> &refs, int target,
                                      const QString &key)
{
    if (!band(target) || m_t.bands[target].kind == ReportBandKind::Unknown)
        return;
    QList<ReportObjectRef> from;
    // Objects already in the target band are left out here and kept selected through the next
    // list.
    for (const ReportObjectRef &r : refs)
        if (object(r) && r.band != target && !from.contains(r))
            from.append(r);
    if (from.isEmpty())
        return;
    QList<ReportObjectRef> kept;
    // These refs stay right through the move: objects leave other bands, and the target's list
    // grows at its end.
    for (const ReportObjectRef &r : refs)
        if (r.band == target)
            kept.append(r);
    const QPointF to = bandOrigin(target);
    QList<ReportObject> moved;
    for (const ReportObjectRef &r : from) {
        ReportObject obj = *object(r);
        // Adding the difference of the two origins keeps the object where it is on the sheet. At y
        // 2 in a band starting at 20, moved to a band starting at 50, it gets 2 + 20 - 50 = -28,
        // still 22 on the sheet.
        moveObject(obj, bandOrigin(r.band) - to);
        moved.append(obj);
    }
    // A sorted copy serves the removal, while the moved objects land in the order of the refs
    // given.
    QList<ReportObjectRef> order = from;
    sortForRemoval(order);
    QList<ReportObjectRef> landed = kept;
    edit(key, [&](ReportTemplate &t) {
        for (const ReportObjectRef &r : order)
            t.bands[r.band].objects.removeAt(r.object);
        for (const ReportObject &obj : moved) {
            // Filled while edit runs the function, which it does before returning, so the list is
            // ready for setSelection.
            landed.append({target, int(t.bands[target].objects.size())});
            t.bands[target].objects.append(obj);
        }
    });
    setSelection(landed, target);
}

void ReportDesignDocument::moveObject(ReportObject &obj, const QPointF &by)
{
    // Kept to thousandths, so that ten small steps make exactly one large one.
    auto tidy = [](const QPointF &p) {
        return QPointF(std::round(p.x() * 1000) / 1000, std::round(p.y() * 1000) / 1000);
    };
    if (obj.kind == ReportObject::Kind::Line) {
        obj.p1 = tidy(obj.p1 + by);
        obj.p2 = tidy(obj.p2 + by);
    } else {
        // moveTopLeft keeps the size; just the position is rounded.
        obj.rect.moveTopLeft(tidy(obj.rect.topLeft() + by));
    }
}

void ReportDesignDocument::deleteSelection()
{
    if (m_selection.isEmpty())
        return;
    QList<ReportObjectRef> refs = m_selection;
    sortForRemoval(refs);
    // The band stays selected after its objects are gone, so a paste goes back into it.
    const int band = m_band;
    edit({}, [&](ReportTemplate &t) {
        for (const ReportObjectRef &r : refs)
            t.bands[r.band].objects.removeAt(r.object);
    });
    setSelection({}, band);
}

void ReportDesignDocument::copySelection()
{
    if (m_selection.isEmpty())
        return;
    m_clipboard.clear();
    // Whole objects are copied, so later edits or deletions do not touch the clipboard.
    for (const ReportObjectRef &r : m_selection)
        m_clipboard.append(*object(r));
    m_clipboardKind = m_t.bands[m_selection.first().band].kind;
}

void ReportDesignDocument::paste()
{
    int b = m_band;
    // With no band selected, the paste goes to a shown band of the kind the first copied object
    // came from. If there is none, b stays invalid and nothing is pasted.
    if (!band(b))
        for (int i : shownBands())
            if (m_t.bands[i].kind == m_clipboardKind)
                b = i;
    if (m_clipboard.isEmpty() || !band(b) || m_t.bands[b].kind == ReportBandKind::Unknown)
        return;
    // Pasted over its own band, a copy steps aside so that it can be seen.
    const QPointF offset = m_t.bands[b].kind == m_clipboardKind ? QPointF(2, 2) : QPointF();
    QList<ReportObjectRef> refs;
    edit({}, [&](ReportTemplate &t) {
        for (ReportObject obj : m_clipboard) {
            // Names are taken one by one, so that two pasted objects do not share one.
            obj.name = uniqueName(obj.name.isEmpty() ? objectBaseName(obj.kind) : obj.name);
            moveObject(obj, offset);
            refs.append({b, int(t.bands[b].objects.size())});
            t.bands[b].objects.append(obj);
        }
    });
    setSelection(refs, b);
}

void ReportDesignDocument::setBand(int index, const ReportBand &value, const QString &key)
{
    if (!band(index))
        return;
    // Replaces the whole band, its objects included, so the value passed must carry them.
    edit(key, [&](ReportTemplate &t) { t.bands[index] = value; });
}

void ReportDesignDocument::setPage(const ReportPage &page, const QString &key)
{
    edit(key, [&](ReportTemplate &t) { t.page = page; });
}

bool ReportDesignDocument::canAddBand(ReportBandKind kind) const
{
    // A template gets at most one band of each kind this way.
    return kind != ReportBandKind::Unknown && !m_t.findBand(kind);
}

int ReportDesignDocument::addBand(ReportBandKind kind)
{
    if (!canAddBand(kind))
        return -1;
    QList<ReportBandKind> kinds{kind};
    // A group header and footer come as a pair: asking for one also adds the other if it is
    // missing, in the same undo step.
    if (kind == ReportBandKind::GroupHeader && !m_t.findBand(ReportBandKind::GroupFooter))
        kinds.append(ReportBandKind::GroupFooter);
    if (kind == ReportBandKind::GroupFooter && !m_t.findBand(ReportBandKind::GroupHeader))
        kinds.prepend(ReportBandKind::GroupHeader);
    edit({}, [&](ReportTemplate &t) {
        for (ReportBandKind k : kinds) {
            ReportBand band;
            band.kind = k;
            band.height = 10;
            int at = int(t.bands.size());
            for (int i = 0; i < t.bands.size(); ++i)
                if (t.bands[i].kind != ReportBandKind::Unknown
                    && orderOf(t.bands[i].kind) > orderOf(k)) {
                    at = i;
                    break;
                }
            t.bands.insert(at, band);
        }
    });
    // Searched for again, because inserting the partner band may have shifted the index.
    for (int i = 0; i < m_t.bands.size(); ++i)
        if (m_t.bands[i].kind == kind) {
            setSelection({}, i);
            return i;
        }
    return -1;
}

void ReportDesignDocument::removeBand(int index)
{
    const ReportBand *b = band(index);
    if (!b)
        return;
    // Copied because b points into the list that the removal changes.
    const ReportBandKind kind = b->kind;
    edit({}, [&](ReportTemplate &t) {
        const bool group = kind == ReportBandKind::GroupHeader || kind == ReportBandKind::GroupFooter;
        // Going from the back, bands not yet visited keep their indexes, so comparing with index
        // stays right while others are removed.
        for (int i = int(t.bands.size()) - 1; i >= 0; --i)
            if (i == index
                || (group
                    && (t.bands[i].kind == ReportBandKind::GroupHeader
                        || t.bands[i].kind == ReportBandKind::GroupFooter)))
                t.bands.removeAt(i);
    });
    setSelection({}, -1);
}

namespace {

// Binds names as the engine does and notes each one the sources lack.
class ReferenceCheckScope : public ReportScope
{
public:
    explicit ReferenceCheckScope(const ReportDesignSources &sources) : m_sources(sources) {}

    int findDataSet(const QString &name) const override
    {
        for (int i = 0; i < m_sources.dataSets.size(); ++i)
            if (m_sources.dataSets[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        // Noted as a side effect of binding: the lookup still answers -1, and the caller needs
        // nothing but the collected lines.
        note(QStringLiteral("未知数据集：") + name);
        return -1;
    }
    int findField(int dataSet, const QString &name) const override
    {
        // Uses the index unchecked, so it has to be one that findDataSet returned as found.
        const ReportDesignDataSet &ds = m_sources.dataSets[dataSet];
        for (int i = 0; i < ds.fields.size(); ++i)
            if (ds.fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        note(QStringLiteral("未知字段：") + ds.name + QLatin1Char('.') + name);
        return -1;
    }
    const ReportFunction *findFunction(const QString &name) const override
    {
        for (const ReportFunction &f : m_sources.functions)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
        note(QStringLiteral("未知函数：") + name);
        return nullptr;
    }
    // Nothing is calculated in this check, so aggregates need no slot of their own.
    int addAggregate(const ReportExprNode *, const QSet<int> &) override { return 0; }

    void note(const QString &line) const
    {
        // A name missing in many places is listed once, at its first appearance.
        if (!found.contains(line))
            found.append(line);
    }
    // Mutable because the lookups that add to it are const in the scope's interface.
    mutable QStringList found;

private:
    const ReportDesignSources &m_sources;
};

} // namespace

QStringList UnknownReportReferences(const ReportTemplate &t, const ReportDesignSources &sources)
{
    // With no sources at all there is nothing to compare with, and each name used would be
    // reported as unknown.
    if (sources.dataSets.isEmpty() && sources.functions.isEmpty())
        return {};
    ReferenceCheckScope scope(sources);
    for (const ReportBand &band : t.bands) {
        if (!band.dataSet.isEmpty())
            scope.findDataSet(band.dataSet);
        if (band.kind == ReportBandKind::GroupHeader && !band.condition.isEmpty())
            CompileReportExpression(band.condition, scope);
        for (const ReportObject &o : band.objects) {
            switch (o.kind) {
            case ReportObject::Kind::Text:
            case ReportObject::Kind::RichText:
            case ReportObject::Kind::Barcode:
                // Built for the lookups it makes in the scope; the object itself is dropped at
                // once.
                ReportText(o.text, scope, o.expressionsOff);
                break;
            case ReportObject::Kind::CheckBox: {
                const QString expr = ReportCheckBoxExpression(o.text);
                if (!expr.isEmpty())
                    CompileReportExpression(expr, scope);
                break;
            }
            default:
                break;
            }
        }
    }
    return scope.found;
}
