/*
 * Presents the rows of a MemTable, reached through a MemTableModel, as a grid that can be sorted
 * and grouped in nested levels, with footer and group summaries. Everything rests on one
 * permutation of table rows: computeOrder sorts it, buildGroups cuts it into ranges, and nodeOf
 * turns a model index back into a group, a group footer or a position in it. rebuild() runs these
 * steps in a fixed order, since each reads what the one before it left. Source signals either
 * patch the permutation in place or wrap a rebuild in a model reset. Summaries are dropped on each
 * such change and computed again on the next request.
 */
#include "platform/grid/GridModel.h"

#include "platform/grid/MemTable.h"
#include "platform/grid/MemTableModel.h"
#include "platform/NumberFormat.h"
#include "platform/grid/VariantKinds.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// Decides whether a column is summed and compared as doubles. Dates and flags are not included:
// their minimum and maximum go through QVariant comparison instead.
bool IsNumberType(MemFieldType t)
{
    return t == MemFieldType::Integer || t == MemFieldType::Double || t == MemFieldType::Currency;
}

// Sorting and group building both take their collator from here, so the order of the rows and the
// group boundaries follow the same rules. With case ignored, "abc" and "ABC" belong to one group.
QCollator GridCollator()
{
    QCollator c(QLocale(QLocale::Chinese, QLocale::China));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// Sort keys of one field for every table row: numbers (dates as day numbers, times as
// milliseconds, flags as 0/1) or collation keys of texts; nulls come first.
class KeyColumn
{
public:
    // Reads the whole field once, so that the many comparisons of a sort work on plain arrays and
    // never go back to the table. Only one of m_txt and m_num is filled; both are indexed by table
    // row, not by grid position.
    KeyColumn(const MemTable &table, int field, const QCollator &collator)
    {
        const int n = table.recordCount();
        const MemFieldType type = table.field(field).type;
        m_text = type == MemFieldType::Text;
        m_null.resize(n);
        if (m_text)
            m_txt.reserve(n);
        else
            m_num.resize(n);
        for (int r = 0; r < n; ++r) {
            const QVariant v = table.valueAt(r, field);
            const bool isNull = v.isNull();
            m_null[r] = isNull;
            switch (type) {
            case MemFieldType::Text:
                m_txt.push_back(collator.sortKey(isNull ? QString() : v.toString()));
                break;
            case MemFieldType::Date:
                m_num[r] = isNull ? 0.0 : double(v.toDate().toJulianDay());
                break;
            case MemFieldType::DateTime:
            case MemFieldType::Timestamp:
                m_num[r] = isNull ? 0.0 : double(v.toDateTime().toMSecsSinceEpoch());
                break;
            case MemFieldType::Boolean:
                m_num[r] = v.toBool() ? 1.0 : 0.0;
                break;
            // Blobs have no order of their own: two non-null ones compare equal, so only null
            // against non-null separates them.
            case MemFieldType::Blob:
                m_num[r] = 0.0;
                break;
            default:
                m_num[r] = isNull ? 0.0 : v.toDouble();
                break;
            }
        }
    }

    // Negative when a comes first, 0 when equal. With a null and b set, the first return gives 0 -
    // 1 = -1; with both null it gives 0, so nulls are equal to each other and form one group.
    int compare(int a, int b) const
    {
        if (m_null[a] || m_null[b])
            return int(!m_null[a]) - int(!m_null[b]);
        if (m_text)
            return m_txt[a].compare(m_txt[b]);
        const double x = m_num[a], y = m_num[b];
        return x < y ? -1 : (y < x ? 1 : 0);
    }

private:
    bool m_text = false;
    std::vector<char> m_null;
    std::vector<double> m_num;
    std::vector<QCollatorSortKey> m_txt;
};

// Running summary of one column over some rows.
struct Accumulator
{
    // Rows that passed the row filter, nulls included, while numbers counts only the non-null
    // numeric values. For 10, null and 20 that makes rows 3 and numbers 2, so the count is 3, the
    // sum 30 and the average 15.
    qint64 rows = 0;
    qint64 numbers = 0;
    double sum = 0.0;
    // Meaningful only once numbers is above 0; until then the zeros are placeholders, which is why
    // result() checks numbers before returning them.
    double min = 0.0, max = 0.0;
    QVariant minValue, maxValue;   // non-numeric fields

    // Without any number, average, minimum and maximum come back as a null QVariant, but a sum
    // comes back as 0 and a count as the number of rows.
    QVariant result(GridSummaryKind kind, bool numeric) const
    {
        switch (kind) {
        case GridSummaryKind::Count:
            return rows;
        case GridSummaryKind::Sum:
            return sum;
        case GridSummaryKind::Average:
            return numbers > 0 ? QVariant(sum / double(numbers)) : QVariant();
        case GridSummaryKind::Minimum:
            if (numeric)
                return numbers > 0 ? QVariant(min) : QVariant();
            return minValue;
        case GridSummaryKind::Maximum:
            if (numeric)
                return numbers > 0 ? QVariant(max) : QVariant();
            return maxValue;
        case GridSummaryKind::None:
            break;
        }
        return {};
    }
};

// QVariant::compare can also answer Unordered for values it cannot rank. That is not Less, so such
// a value never replaces the minimum or maximum found so far.
bool Less(const QVariant &a, const QVariant &b)
{
    return QPartialOrdering::Less == QVariant::compare(a, b);
}

} // namespace

GridModel::GridModel(QObject *parent) : QAbstractItemModel(parent) {}

GridModel::~GridModel() = default;

// Null while no source is set. Callers that hold a field number of 0 or more need no check of
// their own, because resolveFields gives -1 to every column when there is no table.
MemTable *GridModel::table() const
{
    return m_source ? m_source->table() : nullptr;
}

// Switching sources is a full model reset. The old source is disconnected with this object as
// receiver, which also drops the lambdas below, as they are connected with this as their context.
void GridModel::setSourceModel(MemTableModel *source)
{
    if (source == m_source)
        return;
    beginResetModel();
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this,
                &GridModel::sourceAboutToReset);
        connect(m_source, &QAbstractItemModel::modelReset, this, &GridModel::sourceReset);
        // A layout change of the source may move any table row, and m_perm holds table row
        // numbers, so it is handled like a reset.
        connect(m_source, &QAbstractItemModel::layoutAboutToBeChanged, this,
                &GridModel::sourceAboutToReset);
        connect(m_source, &QAbstractItemModel::layoutChanged, this, &GridModel::sourceReset);
        connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                &GridModel::sourceRowsAboutToBeInserted);
        connect(m_source, &QAbstractItemModel::rowsInserted, this, &GridModel::sourceRowsInserted);
        // Has to run before the rows go, while m_posOf still describes them. The removal can be
        // announced as a plain row removal only if the rows sit next to each other in the grid;
        // otherwise the model resets.
        connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex &parent, int first, int last) {
                    if (parent.isValid())
                        return;
                    // Rows leave their groups or scattered positions: the shape changes.
                    bool contiguous = !isGrouped();
                    int lo = INT_MAX, hi = -1;
                    for (int r = first; contiguous && r <= last; ++r) {
                        const int p = positionOfSource(r);
                        lo = std::min(lo, p);
                        hi = std::max(hi, p);
                    }
                    // Positions are distinct, so a spread equal to the row count means there are
                    // no gaps. With m_perm {3, 0, 2, 1}, table rows 1 and 2 are at positions 3 and
                    // 2: 3 - 2 == 2 - 1, one block. Rows 0 and 1 are at 1 and 3, a spread of 2
                    // against 1, so that removal resets.
                    if (contiguous && hi >= 0 && hi - lo == last - first) {
                        m_insertAt = lo;
                        beginRemoveRows(QModelIndex(), lo, hi);
                    } else {
                        // The -1 tells sourceRowsRemoved that a reset is open and must be finished
                        // by sourceReset instead of endRemoveRows.
                        m_insertAt = -1;
                        m_resetting = true;
                        beginResetModel();
                    }
                });
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, &GridModel::sourceRowsRemoved);
        connect(m_source, &QAbstractItemModel::dataChanged, this, &GridModel::sourceDataChanged);
        // destroyed is emitted from the QObject destructor, when the MemTableModel part is already
        // gone. The pointer is therefore cleared before rebuild() asks for the table, which leaves
        // the grid with its columns but no rows.
        connect(m_source, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_source = nullptr;
            rebuild();
            endResetModel();
        });
    }
    rebuild();
    endResetModel();
}

// The sort follows its field rather than its column number: the field name is read from the old
// columns before they are replaced and then looked up in the new ones. If the field is no longer
// among them, the sort is cleared.
void GridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    const QString sortField = m_sortColumn >= 0 ? m_columns.at(m_sortColumn).field : QString();
    m_columns = columns;
    m_sortColumn = sortField.isEmpty() ? -1 : columnOfField(sortField);
    rebuild();
    endResetModel();
}

// Ignores case and returns the first match, or -1. When two columns show the same field, the
// second is never found this way.
int GridModel::columnOfField(const QString &field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void GridModel::setEditable(bool editable)
{
    m_editable = editable;
}

// Sorts and groups again by the current values. Needed after edits, because sourceDataChanged
// repaints the changed rows but leaves them where they are.
void GridModel::regroup()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

int GridModel::fieldOf(int column) const
{
    return column >= 0 && column < int(m_fieldOf.size()) ? m_fieldOf[column] : -1;
}

// ---- building ---------------------------------------------------------------------------------

void GridModel::rebuild()
{
    resolveFields();
    computeOrder();
    buildGroups();
    invalidateSummaries();
}

// Ties each column to a field of the table and works out the grouping columns. Must run before
// computeOrder and buildGroups, which read m_fieldOf and m_groupCols.
void GridModel::resolveFields()
{
    const MemTable *t = table();
    m_fieldOf.assign(m_columns.size(), -1);
    QList<QPair<int, int>> levels;   // group index, column
    for (int c = 0; c < m_columns.size(); ++c) {
        m_fieldOf[c] = t ? t->fieldIndex(m_columns.at(c).field) : -1;
        // A grouping column whose field is not in the table is left out, so every column in
        // m_groupCols has a valid field and can be read without a check.
        if (m_columns.at(c).groupIndex >= 0 && m_fieldOf[c] >= 0)
            levels << qMakePair(m_columns.at(c).groupIndex, c);
    }
    // Group indexes only give the order and may have gaps; equal ones keep column order. Columns
    // with group indexes 1, -1 and 0 give m_groupCols {2, 0}: column 2 is the outer level.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    m_groupCols.clear();
    for (const auto &l : levels)
        m_groupCols << l.second;
    // One flag for the whole grid: a single enabled footer summary gives every group, at every
    // level, a footer row. childRows and nodeOf both depend on this.
    m_hasGroupFooter = false;
    if (!m_groupCols.isEmpty())
        for (const GridColumn &c : m_columns)
            if (c.groupSummary.enabled && c.groupSummary.position == GridSummaryPosition::Footer)
                m_hasGroupFooter = true;
    if (m_sortColumn >= m_columns.size())
        m_sortColumn = -1;
}

// Fills m_perm, which maps a grid position to a table row. It starts from table order each time,
// not from the previous order, so with the stable sort equal rows always appear as they do in the
// table.
void GridModel::computeOrder()
{
    const MemTable *t = table();
    const int n = t ? t->recordCount() : 0;
    m_perm.resize(n);
    std::iota(m_perm.begin(), m_perm.end(), 0);
    const int sortField = fieldOf(m_sortColumn);
    // True when grid positions and table rows coincide. sourceRowsAboutToBeInserted uses it to
    // decide where new rows go.
    m_identity = m_groupCols.isEmpty() && sortField < 0;
    if (!m_identity && n > 1) {
        const QCollator collator = GridCollator();
        std::vector<KeyColumn> levels;
        levels.reserve(m_groupCols.size());
        for (int c : m_groupCols)
            levels.emplace_back(*t, m_fieldOf[c], collator);
        std::optional<KeyColumn> sortKey;
        if (sortField >= 0)
            sortKey.emplace(*t, sortField, collator);
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        // Group levels are compared first and always ascending, which keeps the rows of one group
        // together; the sort column only orders rows inside the innermost group. Descending swaps
        // the arguments instead of reversing the result, so equal rows still keep table order,
        // while nulls move to the end.
        std::stable_sort(m_perm.begin(), m_perm.end(), [&](int a, int b) {
            for (const KeyColumn &k : levels) {
                const int d = k.compare(a, b);
                if (d != 0)
                    return d < 0;
            }
            if (sortKey)
                return descending ? sortKey->compare(b, a) < 0 : sortKey->compare(a, b) < 0;
            return false;
        });
    }
    rebuildPositions();
}

// m_posOf is the inverse of m_perm and has to be refreshed after every change to it. With m_perm
// {2, 0, 1} it becomes {1, 2, 0}: table row 0 is at position 1.
void GridModel::rebuildPositions()
{
    m_posOf.resize(m_perm.size());
    for (size_t p = 0; p < m_perm.size(); ++p)
        m_posOf[m_perm[p]] = int(p);
}

// Walks the sorted rows once and starts new groups wherever a key differs from the row before.
// This works only because computeOrder has already brought equal keys together. Each group covers
// the half-open range of positions from begin to end. For the keys (A,x), (A,y), (B,y), (B,y) it
// makes groups 0 = A, 1 = x, 2 = y, 3 = B and 4 = y, and m_leafOf becomes {1, 2, 4, 4}.
void GridModel::buildGroups()
{
    m_groups.clear();
    m_top.clear();
    m_leafOf.clear();
    const int levels = m_groupCols.size();
    const MemTable *t = table();
    if (levels == 0 || !t)
        return;
    const int n = int(m_perm.size());
    m_leafOf.resize(n);
    const QCollator collator = GridCollator();
    std::vector<KeyColumn> keys;
    for (int c : m_groupCols)
        keys.emplace_back(*t, m_fieldOf[c], collator);
    // The group now being filled at each level, or -1 before the first row.
    std::vector<int> open(levels, -1);
    for (int p = 0; p < n; ++p) {
        const int row = m_perm[p];
        // The outermost level that starts a new group at this row. The first row opens all levels;
        // a row with the same keys as the one before leaves from at levels and opens none.
        int from = 0;
        if (p > 0) {
            from = levels;
            for (int l = 0; l < levels; ++l)
                if (keys[l].compare(row, m_perm[p - 1]) != 0) {
                    from = l;
                    break;
                }
        }
        // All levels below a change are reopened too, even if their own key is the same: y under B
        // is a different group from y under A. Going from the outside in means open[l - 1] is
        // already the new parent.
        for (int l = from; l < levels; ++l) {
            if (open[l] >= 0)
                m_groups[open[l]].end = p;
            Group g;
            g.level = l;
            g.parent = l > 0 ? open[l - 1] : -1;
            g.begin = p;
            // The row that stands for the group: its cell supplies the group's value, text and
            // image.
            g.firstSource = row;
            // The id is the index in m_groups and, plus 1, the internal id of the rows below the
            // group. It has to be taken before the push_back.
            const int id = int(m_groups.size());
            if (g.parent < 0) {
                g.rowInParent = int(m_top.size());
                m_top.push_back(id);
            } else {
                g.rowInParent = int(m_groups[g.parent].children.size());
                m_groups[g.parent].children.push_back(id);
            }
            m_groups.push_back(std::move(g));
            open[l] = id;
        }
        m_leafOf[p] = open[levels - 1];
    }
    // The last group of each level has no following row to close it, so it ends at the row count.
    for (int l = 0; l < levels; ++l)
        if (open[l] >= 0)
            m_groups[open[l]].end = n;
}

void GridModel::setSummaryRowFilter(GridSummaryRowFilter filter)
{
    m_summaryRowFilter = std::move(filter);
    invalidateSummaries();
}

void GridModel::invalidateSummaries()
{
    m_summariesValid = false;
    emit summariesChanged();
}

// Fills the cached footer and group values for all columns if they are out of date. It is const
// and called from the text and value getters, so many changes in a row cost one computation at the
// next request.
void GridModel::ensureSummaries() const
{
    if (m_summariesValid)
        return;
    m_summariesValid = true;
    const int columns = m_columns.size();
    m_footer.assign(columns, QVariant());
    m_groupValues.assign(m_groups.size(), std::vector<QVariant>(columns));
    const MemTable *t = table();
    const int n = int(m_perm.size());
    std::vector<double> number;
    std::vector<char> isNull;
    std::vector<QVariant> values;
    // Which rows count, asked once per row for all the columns.
    std::vector<char> counted(n, 1);
    if (m_summaryRowFilter && t)
        for (int r = 0; r < n; ++r)
            counted[r] = m_summaryRowFilter(*t, r) ? 1 : 0;
    for (int c = 0; c < columns; ++c) {
        const GridColumn &col = m_columns.at(c);
        const bool footer = col.footerSummary.enabled && col.footerSummary.kind != GridSummaryKind::None;
        const bool group = isGrouped() && col.groupSummary.enabled
                           && col.groupSummary.kind != GridSummaryKind::None;
        if (!footer && !group)
            continue;
        const int field = m_fieldOf[c];
        // A field of 0 or more also means that t is not null, so the table is read only behind
        // this check.
        const bool numeric = field >= 0 && IsNumberType(t->field(field).type);
        // One pass reads the column into plain arrays; footer and groups sum over them.
        number.assign(n, 0.0);
        // Every row starts as null, so a column without a field can still show a count of rows,
        // while its average, minimum and maximum stay null.
        isNull.assign(n, 1);
        values.clear();
        if (field >= 0) {
            if (!numeric)
                values.resize(n);
            for (int r = 0; r < n; ++r) {
                const QVariant v = t->valueAt(r, field);
                if (v.isNull())
                    continue;
                isNull[r] = 0;
                if (numeric)
                    number[r] = v.toDouble();
                else
                    values[r] = v;
            }
        }
        // Takes a table row, not a position, because counted, isNull and the value arrays are
        // indexed by table row. A row rejected by the filter adds nothing, not even to the count.
        auto add = [&](Accumulator &a, int r) {
            if (!counted[r])
                return;
            ++a.rows;
            if (isNull[r])
                return;
            if (numeric) {
                const double d = number[r];
                if (a.numbers == 0) {
                    a.min = a.max = d;
                } else {
                    a.min = std::min(a.min, d);
                    a.max = std::max(a.max, d);
                }
                a.sum += d;
                ++a.numbers;
            } else {
                const QVariant &v = values[r];
                if (a.minValue.isNull() || Less(v, a.minValue))
                    a.minValue = v;
                if (a.maxValue.isNull() || Less(a.maxValue, v))
                    a.maxValue = v;
            }
        };
        if (footer) {
            Accumulator a;
            for (int r = 0; r < n; ++r)
                add(a, r);
            m_footer[c] = a.result(col.footerSummary.kind, numeric);
        }
        if (group) {
            for (size_t g = 0; g < m_groups.size(); ++g) {
                Accumulator a;
                // Sums the group's own range of positions instead of combining its subgroups, so
                // averages at outer levels are true averages over rows and not averages of
                // averages.
                for (int p = m_groups[g].begin; p < m_groups[g].end; ++p)
                    add(a, m_perm[p]);
                m_groupValues[g][c] = a.result(col.groupSummary.kind, numeric);
            }
        }
    }
}

// ---- rows -------------------------------------------------------------------------------------

int GridModel::sourceRowAt(int position) const
{
    return position >= 0 && position < int(m_perm.size()) ? m_perm[position] : -1;
}

int GridModel::positionOfSource(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < int(m_posOf.size()) ? m_posOf[sourceRow] : -1;
}

int GridModel::leafOfPosition(int position) const
{
    return position >= 0 && position < int(m_leafOf.size()) ? m_leafOf[position] : -1;
}

// The internal id names the parent group plus 1, so a top-level group, whose parent is -1, gets 0.
// The index is built from where the group sits in its parent, not from its own id.
QModelIndex GridModel::groupIndex(int group, int column) const
{
    const Group &g = m_groups[group];
    return createIndex(g.rowInParent, column, quintptr(g.parent + 1));
}

// A leaf group counts its data rows, an outer group its subgroups, and the footer adds one as the
// last row. A leaf with positions 10 to 14 and a footer has 6 children, the footer being row 5.
int GridModel::childRows(int group) const
{
    const Group &g = m_groups[group];
    const bool leaf = g.level == m_groupCols.size() - 1;
    const int rows = leaf ? g.end - g.begin : int(g.children.size());
    return rows + (m_hasGroupFooter ? 1 : 0);
}

QModelIndex GridModel::indexOfPosition(int position, int column) const
{
    if (position < 0 || position >= int(m_perm.size()) || column < 0 || column >= m_columns.size())
        return {};
    if (!isGrouped())
        return createIndex(position, column, quintptr(0));
    // Data rows hang below their innermost group, counted from its begin. Position 12 in group 3
    // that begins at 10 becomes row 2 with internal id 4.
    const int g = m_leafOf[position];
    return createIndex(position - m_groups[g].begin, column, quintptr(g + 1));
}

QModelIndex GridModel::indexOfSourceRow(int sourceRow, int column) const
{
    return indexOfPosition(positionOfSource(sourceRow), column);
}

// The reverse of groupIndex and indexOfPosition, and the one place where an index is interpreted.
// Id 0 means a top-level row, any other id is the parent group plus 1. The row is used to look up
// m_top without a range check, so an index kept from before a rebuild must not be passed in.
GridModel::Node GridModel::nodeOf(const QModelIndex &index) const
{
    Node n;
    if (!index.isValid() || index.model() != this)
        return n;
    const quintptr id = index.internalId();
    const int row = index.row();
    if (id == 0) {
        if (isGrouped()) {
            n.kind = GroupRow;
            n.group = m_top[row];
        } else {
            n.kind = DataRow;
            n.position = row;
        }
        return n;
    }
    const int g = int(id) - 1;
    const Group &gr = m_groups[g];
    // Under a leaf group the rows are data rows and the one after them is the footer; under an
    // outer group the same holds for subgroups. A footer node carries the group it summarizes,
    // which is also its parent.
    if (gr.level == m_groupCols.size() - 1) {
        if (row < gr.end - gr.begin) {
            n.kind = DataRow;
            n.group = g;
            n.position = gr.begin + row;
        } else {
            n.kind = GroupFooterRow;
            n.group = g;
        }
    } else if (row < int(gr.children.size())) {
        n.kind = GroupRow;
        n.group = gr.children[row];
    } else {
        n.kind = GroupFooterRow;
        n.group = g;
    }
    return n;
}

GridModel::RowKind GridModel::rowKind(const QModelIndex &index) const
{
    return nodeOf(index).kind;
}

// A selection range cannot span different parents, so a grouped grid gets one range per leaf
// group. Each ends at the last data row, leaving the group footer out.
QItemSelection GridModel::allDataRows() const
{
    QItemSelection sel;
    const int last = m_columns.size() - 1;
    if (last < 0 || m_perm.empty())
        return sel;
    if (!isGrouped()) {
        sel.select(index(0, 0), index(int(m_perm.size()) - 1, last));
        return sel;
    }
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const Group &gr = m_groups[g];
        if (gr.level != m_groupCols.size() - 1 || gr.end <= gr.begin)
            continue;
        sel.select(createIndex(0, 0, quintptr(g + 1)),
                   createIndex(gr.end - gr.begin - 1, last, quintptr(g + 1)));
    }
    return sel;
}

// Marks positions first and collects afterwards, so a row touched by several ranges is listed once
// and the result follows the grid order, not the order of selection. Group and footer rows in a
// range are passed over.
QList<int> GridModel::sourceRowsOf(const QItemSelection &selection) const
{
    std::vector<char> picked(m_perm.size(), 0);
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const Node n = nodeOf(index(row, 0, range.parent()));
            if (n.kind == DataRow && n.position >= 0)
                picked[n.position] = 1;
        }
    }
    QList<int> rows;
    for (size_t p = 0; p < picked.size(); ++p)
        if (picked[p])
            rows << m_perm[p];
    return rows;
}

int GridModel::dataRowCountOf(const QItemSelection &selection) const
{
    // Ranges of one selection do not overlap; clip each to its parent's data rows.
    int count = 0;
    // Counts by arithmetic on the ranges without visiting rows. In a leaf group with 5 data rows,
    // a range from row 3 to the footer at row 5 is clipped to 3 to 4 and adds 2.
    for (const QItemSelectionRange &range : selection) {
        const QModelIndex parent = range.parent();
        int dataRows;
        if (!parent.isValid()) {
            dataRows = isGrouped() ? 0 : int(m_perm.size());
        } else {
            const Node p = nodeOf(parent);
            if (p.kind != GroupRow || m_groups[p.group].level != m_groupCols.size() - 1)
                continue;
            dataRows = m_groups[p.group].end - m_groups[p.group].begin;
        }
        const int top = std::max(range.top(), 0);
        const int bottom = std::min(range.bottom(), dataRows - 1);
        if (bottom >= top)
            count += bottom - top + 1;
    }
    return count;
}

// Lists each group before its subgroups, in the order they appear in the grid.
QModelIndexList GridModel::groupIndexes() const
{
    QModelIndexList out;
    std::function<void(int)> walk = [&](int g) {
        out << groupIndex(g);
        for (int child : m_groups[g].children)
            walk(child);
    };
    for (int g : m_top)
        walk(g);
    return out;
}

// ---- texts ------------------------------------------------------------------------------------

bool GridModel::isNumericColumn(int column) const
{
    const int f = fieldOf(column);
    if (f < 0)
        return false;
    // These kinds draw a box or an image in place of the number, so they do not count as numeric
    // even over a number field.
    const GridEditorKind k = m_columns.at(column).kind;
    if (k == GridEditorKind::CheckBox || k == GridEditorKind::ImageCombo || k == GridEditorKind::Image)
        return false;
    return IsNumberType(table()->field(f).type);
}

QVariant GridModel::cellValue(int column, int sourceRow) const
{
    const int f = fieldOf(column);
    return f < 0 ? QVariant() : table()->valueAt(sourceRow, f);
}

namespace {

// Numbers are compared as doubles, so an item value of 1 matches a cell holding 1.0; everything
// else is compared as text. The first matching item wins, and a null cell matches none.
const GridImageItem *ImageItemFor(const GridColumn &col, const QVariant &value)
{
    if (value.isNull())
        return nullptr;
    for (const GridImageItem &item : col.imageItems) {
        if (IsNumberValue(item.value) && IsNumberValue(value)) {
            if (item.value.toDouble() == value.toDouble())
                return &item;
        } else if (item.value.toString() == value.toString()) {
            return &item;
        }
    }
    return nullptr;
}

// The column's display format takes precedence over its decimals, and decimals below 0 mean that
// neither is set, which leaves the plain text of a double.
QString NumberText(const GridColumn &col, double d)
{
    if (!col.displayFormat.isEmpty())
        return FormatNumberText(d, col.displayFormat);
    if (col.decimals >= 0)
        return FixedDecimalsText(d, col.decimals);
    return MemTable::valueText(d, MemFieldType::Double);
}

} // namespace

QString GridModel::displayText(int column, int sourceRow) const
{
    const int f = fieldOf(column);
    if (f < 0)
        return {};
    const GridColumn &col = m_columns.at(column);
    const QVariant v = table()->valueAt(sourceRow, f);
    switch (col.kind) {
    case GridEditorKind::CheckBox:
    case GridEditorKind::Image:
        return {};
    case GridEditorKind::ImageCombo: {
        const GridImageItem *item = ImageItemFor(col, v);
        return item && col.showDescriptions ? item->description : QString();
    }
    case GridEditorKind::Currency:
        if (v.isNull())
            return {};
        // A currency column can sit over a text field; a value that is not a number then leaves
        // the switch and is shown as the field's ordinary text.
        if (IsNumberValue(v) || IsNumberType(table()->field(f).type))
            return NumberText(col, v.toDouble());
        break;
    default:
        break;
    }
    return MemTable::valueText(v, table()->field(f).type);
}

QString GridModel::summaryText(int column, const GridSummary &summary, const QVariant &value) const
{
    if (!summary.enabled || summary.kind == GridSummaryKind::None)
        return {};
    // A format without digit placeholders is a fixed label. It is tested before the null check so
    // that the label also shows when there is nothing to sum; the 0.0 is only there to satisfy the
    // formatter.
    if (!summary.format.isEmpty() && !FormatHasDigitPlaceholders(summary.format))
        return FormatNumberText(0.0, summary.format);
    if (value.isNull())
        return {};
    if (IsNumberValue(value)) {
        if (!summary.format.isEmpty())
            return FormatNumberText(value.toDouble(), summary.format);
        // Reached only when the summary has no format of its own. A count is printed as a whole
        // number here so that the column's decimals do not apply to it.
        if (summary.kind == GridSummaryKind::Count)
            return QString::number(value.toLongLong());
        return NumberText(m_columns.at(column), value.toDouble());
    }
    // Minimum and maximum of fields such as dates arrive here and are written the way the field's
    // cells are.
    const int f = fieldOf(column);
    return MemTable::valueText(value, f >= 0 ? table()->field(f).type : MemFieldType::Text);
}

QVariant GridModel::footerValue(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    ensureSummaries();
    return m_footer[column];
}

QString GridModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return summaryText(column, m_columns.at(column).footerSummary, footerValue(column));
}

// Accepts a group row or its footer row, since both nodes carry the group. A data row in a grouped
// grid carries one as well, so it has to be ruled out by kind.
QVariant GridModel::groupSummaryValue(const QModelIndex &groupIndex, int column) const
{
    const Node n = nodeOf(groupIndex);
    if (n.group < 0 || n.kind == DataRow || column < 0 || column >= m_columns.size())
        return {};
    ensureSummaries();
    return m_groupValues[n.group][column];
}

QString GridModel::groupSummaryText(const QModelIndex &groupIndex, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return summaryText(column, m_columns.at(column).groupSummary,
                       groupSummaryValue(groupIndex, column));
}

// Builds the text of a group row, for example "Region : North  (3, 120.00)": the caption of the
// grouping column, the value from the group's first row, then the summaries placed on the group
// row. Those placed in the footer are left out here.
QString GridModel::groupText(const QModelIndex &index) const
{
    const Node n = nodeOf(index);
    if (n.kind != GroupRow)
        return {};
    const Group &g = m_groups[n.group];
    const int column = m_groupCols.at(g.level);
    QString text = m_columns.at(column).caption + QStringLiteral(" : ")
                   + displayText(column, g.firstSource);
    QStringList summaries;
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridSummary &s = m_columns.at(c).groupSummary;
        if (s.enabled && s.kind != GridSummaryKind::None && s.position == GridSummaryPosition::Group)
            summaries << summaryText(c, s, groupSummaryValue(index, c));
    }
    if (!summaries.isEmpty())
        text += QStringLiteral("  (") + summaries.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

// ---- QAbstractItemModel -----------------------------------------------------------------------

QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= m_columns.size())
        return {};
    if (!parent.isValid()) {
        const int rows = isGrouped() ? int(m_top.size()) : int(m_perm.size());
        return row < rows ? createIndex(row, column, quintptr(0)) : QModelIndex();
    }
    const Node p = nodeOf(parent);
    if (p.kind != GroupRow || row >= childRows(p.group))
        return {};
    return createIndex(row, column, quintptr(p.group + 1));
}

// The internal id already names the parent group, so no search is needed; id 0 marks the top
// level, which has no parent.
QModelIndex GridModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return groupIndex(int(child.internalId()) - 1);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return isGrouped() ? int(m_top.size()) : int(m_perm.size());
    // By Qt convention only the first column of a row has children; hasChildren applies the same
    // rule.
    if (parent.column() != 0)
        return 0;
    const Node p = nodeOf(parent);
    return p.kind == GroupRow ? childRows(p.group) : 0;
}

int GridModel::columnCount(const QModelIndex &) const
{
    return m_columns.size();
}

bool GridModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return rowCount() > 0;
    return parent.column() == 0 && nodeOf(parent).kind == GroupRow;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    const Node n = nodeOf(index);
    const int c = index.column();
    // Answered before the switch so that it works for data, group and footer rows alike.
    if (role == RowKindRole)
        return int(n.kind);
    switch (n.kind) {
    case DataRow: {
        const int src = m_perm[n.position];
        const GridColumn &col = m_columns.at(c);
        switch (role) {
        case Qt::DisplayRole:
            return displayText(c, src);
        case Qt::EditRole:
        case CellValueRole:
            return cellValue(c, src);
        case Qt::DecorationRole:
            if (col.kind == GridEditorKind::ImageCombo) {
                const GridImageItem *item = ImageItemFor(col, cellValue(c, src));
                if (item && item->imageIndex >= 0 && item->imageIndex < col.images.size())
                    return col.images.at(item->imageIndex);
            }
            return {};
        case Qt::CheckStateRole:
            // A null cell shows as unchecked, because toBool() of a null value is false.
            if (col.kind == GridEditorKind::CheckBox)
                return cellValue(c, src).toBool() ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::TextAlignmentRole:
            if (col.kind == GridEditorKind::CheckBox || col.kind == GridEditorKind::Image)
                return int(Qt::AlignCenter);
            return int((isNumericColumn(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        case SourceRowRole:
            return src;
        case DataPositionRole:
            return n.position;
        default:
            return {};
        }
    }
    case GroupRow:
        switch (role) {
        case Qt::DisplayRole:
            return c == 0 ? groupText(index) : QString();
        case Qt::DecorationRole: {
            // A group of an image column shows its value's image beside the text.
            if (c != 0)
                return {};
            const Group &g = m_groups[n.group];
            const GridColumn &col = m_columns.at(m_groupCols.at(g.level));
            if (col.kind != GridEditorKind::ImageCombo)
                return {};
            const GridImageItem *item = ImageItemFor(col, cellValue(m_groupCols.at(g.level), g.firstSource));
            if (item && item->imageIndex >= 0 && item->imageIndex < col.images.size())
                return col.images.at(item->imageIndex);
            return {};
        }
        case GroupLevelRole:
            return m_groups[n.group].level;
        case GroupValueRole:
            return cellValue(m_groupCols.at(m_groups[n.group].level), m_groups[n.group].firstSource);
        default:
            return {};
        }
    case GroupFooterRow: {
        // The footer cell shows the summary of its own column, and only if that summary is placed
        // in the footer. The parent index is the group row, which groupSummaryValue accepts as
        // well.
        const GridSummary &s = m_columns.at(c).groupSummary;
        const bool shown = s.enabled && s.position == GridSummaryPosition::Footer;
        switch (role) {
        case Qt::DisplayRole:
            return shown ? summaryText(c, s, groupSummaryValue(index.parent(), c)) : QString();
        case SummaryValueRole:
            return shown ? groupSummaryValue(index.parent(), c) : QVariant();
        case GroupLevelRole:
            return m_groups[n.group].level;
        case Qt::TextAlignmentRole: {
            // Fixed labels are aligned left like text, computed values right like numbers.
            const bool label = !s.format.isEmpty() && !FormatHasDigitPlaceholders(s.format);
            return int((label ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        }
        default:
            return {};
        }
    }
    }
    return {};
}

// Writes to the source model, never to a copy held here; the grid repaints when the source reports
// the change through sourceDataChanged. The flags test also rejects foreign indexes and columns
// without a field.
bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_source || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const Node n = nodeOf(index);
    if (n.kind != DataRow)
        return false;
    QVariant v = value;
    // A tick box delivers a check state, while the field takes a bool; a partially checked state
    // is written as false.
    if (role == Qt::CheckStateRole)
        v = Qt::CheckState(value.toInt()) == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    const int field = m_fieldOf[index.column()];
    // The source is addressed by table row and field number, so both the position and the grid
    // column have to be translated first.
    return m_source->setData(m_source->index(m_perm[n.position], field), v, Qt::EditRole);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return Qt::NoItemFlags;
    const Node n = nodeOf(index);
    if (n.kind == GroupRow)
        return Qt::ItemIsEnabled;
    if (n.kind == GroupFooterRow)
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Only data rows are selectable. Editing needs the grid, the column and the table field all to
    // allow it, and an image column is never editable.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const GridColumn &col = m_columns.at(index.column());
    const int field = m_fieldOf[index.column()];
    if (m_editable && !col.readOnly && col.kind != GridEditorKind::Image && field >= 0
        && !table()->field(field).readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    sortByColumn(column, order);
}

// An invalid column clears the sort and brings back table order within the groups. The change is
// announced as a layout change, not a reset, so that selection and current cell survive.
void GridModel::sortByColumn(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size())
        column = -1;
    if (column == m_sortColumn && (column < 0 || order == m_sortOrder))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Data rows keep their table row across the move; group rows keep their place.
    const QModelIndexList from = persistentIndexList();
    std::vector<int> sourceOf(from.size(), -1);
    for (int i = 0; i < from.size(); ++i) {
        const Node n = nodeOf(from.at(i));
        if (n.kind == DataRow && n.position >= 0)
            sourceOf[i] = m_perm[n.position];
    }
    m_sortColumn = column;
    m_sortOrder = order;
    computeOrder();
    buildGroups();
    QModelIndexList to;
    to.reserve(from.size());
    for (int i = 0; i < from.size(); ++i)
        to << (sourceOf[i] >= 0 ? indexOfSourceRow(sourceOf[i], from.at(i).column()) : from.at(i));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    invalidateSummaries();
}

// ---- source changes ---------------------------------------------------------------------------

void GridModel::sourceAboutToReset()
{
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void GridModel::sourceReset()
{
    if (!m_resetting)
        beginResetModel();
    rebuild();
    m_resetting = false;
    endResetModel();
}

// Fixes in m_insertAt where the rows will go, for sourceRowsInserted to use once the table has
// them. In a sorted grid of 10 rows, two rows inserted at table row 2 are announced as positions
// 10 and 11. A grouped grid resets instead, since new rows can create groups.
void GridModel::sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    if (isGrouped()) {
        m_insertAt = -1;
        m_resetting = true;
        beginResetModel();
        return;
    }
    // Unsorted rows take their table place; in a sorted grid new rows go last.
    m_insertAt = m_identity ? first : int(m_perm.size());
    beginInsertRows(QModelIndex(), m_insertAt, m_insertAt + last - first);
}

void GridModel::sourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    if (m_insertAt < 0) {
        sourceReset();
        return;
    }
    const int count = last - first + 1;
    // Table rows from first on have moved down, so their numbers are raised before the new ones go
    // in; otherwise the new rows would be shifted as well. Inserting table row 1 into a sorted {2,
    // 0, 1} gives {3, 0, 2} and then {3, 0, 2, 1}.
    for (int &r : m_perm)
        if (r >= first)
            r += count;
    std::vector<int> added(count);
    std::iota(added.begin(), added.end(), first);
    m_perm.insert(m_perm.begin() + m_insertAt, added.begin(), added.end());
    rebuildPositions();
    m_insertAt = -1;
    endInsertRows();
    invalidateSummaries();
}

void GridModel::sourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid())
        return;
    if (m_insertAt < 0) {
        sourceReset();
        return;
    }
    const int count = last - first + 1;
    // The block found before the removal starts at m_insertAt. Once it is cut out, higher table
    // rows move down: removing table row 1 from {3, 0, 2, 1} leaves {3, 0, 2}, which becomes {2,
    // 0, 1}.
    m_perm.erase(m_perm.begin() + m_insertAt, m_perm.begin() + m_insertAt + count);
    for (int &r : m_perm)
        if (r > last)
            r -= count;
    rebuildPositions();
    m_insertAt = -1;
    endRemoveRows();
    invalidateSummaries();
}

// Does nothing during a reset, as the rebuild at its end reads the new values anyway.
void GridModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_resetting || m_columns.isEmpty())
        return;
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        const int p = positionOfSource(r);
        if (p < 0)
            continue;
        // Sent row by row, because neighbouring table rows may be far apart in a sorted or grouped
        // grid. The whole row is reported, as the source columns are field numbers and not grid
        // columns.
        emit dataChanged(indexOfPosition(p, 0), indexOfPosition(p, m_columns.size() - 1));
    }
    invalidateSummaries();
}
