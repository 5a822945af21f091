/*
 * Shows a MemTable through Qt's model interface and turns the table's notifications into the
 * model's begin/end signals. Reads go straight to the attached table, so no cell value is kept
 * here; captions are the model's own and outlive a change of table. An edit in setData runs
 * through the table's edit and post cycle, and the repaint comes back through the notification
 * methods. Each announcing notification has to be followed by its closing one, because views rely
 * on the pairing.
 */
#include "platform/grid/MemTableModel.h"

#include <QThread>

MemTableModel::MemTableModel(MemTable *table, QObject *parent) : QAbstractTableModel(parent)
{
    setTable(table);
}

MemTableModel::~MemTableModel()
{
    if (m_table)
        m_table->detachObserver(this);
}

void MemTableModel::setTable(MemTable *table)
{
    // Setting the table already shown must not reset the views, which would lose their selection.
    // It also makes the constructor's call with null do nothing.
    if (table == m_table)
        return;
    beginResetModel();
    if (m_table)
        m_table->detachObserver(this);
    m_table = table;
    if (m_table)
        m_table->attachObserver(this);
    endResetModel();
}

void MemTableModel::setCaption(const QString &fieldName, const QString &caption)
{
    // The caption is stored even when the table has no such field, so captions can be set before
    // the table arrives; then no signal is sent.
    m_captions.insert(fieldName.toLower(), caption);
    const int column = fieldColumn(fieldName);
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

QString MemTableModel::caption(const QString &fieldName) const
{
    return m_captions.value(fieldName.toLower(), fieldName);
}

void MemTableModel::clearCaptions()
{
    m_captions.clear();
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int MemTableModel::fieldColumn(const QString &fieldName) const
{
    return m_table ? m_table->fieldIndex(fieldName) : -1;
}

bool MemTableModel::isCell(const QModelIndex &index) const
{
    // An index from another model, such as a proxy, fails here even when its row and column would
    // fit.
    return index.isValid() && index.model() == this && index.row() < rowCount()
           && index.column() < columnCount();
}

int MemTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->recordCount();
}

int MemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->fieldCount();
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !isCell(index))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_table->textAt(index.row(), index.column());
    case Qt::EditRole:
    case ValueRole:
        return m_table->valueAt(index.row(), index.column());
    default:
        return {};
    }
}

bool MemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || role != Qt::EditRole || !isCell(index))
        return false;
    MemTable &t = *m_table;
    const int row = index.row();
    const int column = index.column();
    // The current row really moves, so a grid edit also moves the table's cursor. A failure of
    // moveTo or edit goes to the last branch, which records the error without a cancel.
    bool ok = t.moveTo(row) && t.edit();
    QVariant refusedValue, scratch;
    QString refusal;
    if (ok && !t.setValue(column, value)) {
        m_error = t.lastError();
        // Tells a value the field's type cannot hold from one refused for another reason. Just the
        // first is handed to editRefused; the converted result in scratch is dropped.
        if (!MemTable::convertValue(value, t.field(column).type, &scratch))
            refusedValue = value;
        t.cancel();
        ok = false;
    } else if (ok && !t.post()) {
        m_error = t.lastError();
        refusal = t.refusal();
        t.cancel();
        ok = false;
    } else if (!ok) {
        m_error = t.lastError();
    }
    if (!ok)
        emit editRefused(row, column, refusedValue, refusal);
    return ok;
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex &index) const
{
    if (!m_table || !isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (!m_table->field(index.column()).readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_table)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_table->fieldCount())
        return {};
    return caption(m_table->field(section).name);
}

bool MemTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                  int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole)
        || !m_table || section < 0 || section >= m_table->fieldCount())
        return false;
    setCaption(m_table->field(section).name, value.toString());
    return true;
}

// ---- table notifications --------------------------------------------------------------------

bool MemTableModel::onOwnerThread() const
{
    return QThread::currentThread() == thread();
}

void MemTableModel::memTableAboutToReset()
{
    // Resets may nest, and the views should see one. With two nested announcements the counter
    // runs 0, 1, 2, 1, 0: the model opens at the first step and closes at the last.
    if (m_resetting++ == 0)
        beginResetModel();
}

void MemTableModel::memTableReset()
{
    if (m_resetting > 0 && --m_resetting == 0)
        endResetModel();
}

void MemTableModel::memTableAboutToInsert(int row)
{
    beginInsertRows(QModelIndex(), row, row);
}

void MemTableModel::memTableInserted()
{
    endInsertRows();
}

void MemTableModel::memTableAboutToRemove(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
}

void MemTableModel::memTableRemoved()
{
    endRemoveRows();
}

void MemTableModel::memTableRowsChanged(int first, int last)
{
    // Without columns there is no last cell, and index(last, -1) would be invalid.
    if (columnCount() > 0)
        emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

void MemTableModel::memTableCurrentChanged(int row)
{
    emit currentRowChanged(row);
}

void MemTableModel::memTableDestroyed()
{
    // If the table goes in the middle of a reset, the model's reset is already open and must not
    // be begun twice. Whatever the depth, the single endResetModel below closes it, after the
    // pointer is cleared so that views then read an empty model.
    if (m_resetting == 0)
        beginResetModel();
    m_table = nullptr;
    m_resetting = 0;
    endResetModel();
}
