// Item model over a MemTable, for the grids: one column per field, one row per posted record.
//
// Threading: the model and the table it shows belong to the window thread. Every change of the
// table goes through the table's own functions, which tell the model at once; the table
// refuses changes from other threads while the model is attached. A worker fills a separate
// MemTable and a synchronised step on the window thread hands it over:
//
//     MemTable rows;                               // worker
//     rows.loadFromQuery(query);
//     ... on the window thread:  shown.assign(std::move(rows));   // model resets once
//
// Batch changes on the window thread can be wrapped in disableControls()/enableControls() of
// the table so the grid resets once instead of repainting for every row (and not at all when
// no row came or went, so its selection stays).
#pragma once

#include "platform/grid/MemTable.h"

#include <QAbstractTableModel>
#include <QHash>

class MemTableModel : public QAbstractTableModel, private MemTableObserver
{
    Q_OBJECT
public:
    // The value of the field, typed (EditRole gives the same); DisplayRole gives its text.
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit MemTableModel(MemTable *table = nullptr, QObject *parent = nullptr);
    ~MemTableModel() override;

    // Shows another table (or none); the model resets.
    void setTable(MemTable *table);
    MemTable *table() const { return m_table; }

    // Header text of a field; the field name is shown until a caption is set.
    void setCaption(const QString &fieldName, const QString &caption);
    QString caption(const QString &fieldName) const;
    void clearCaptions();
    // Column of a field name (letter case ignored), -1 when there is none.
    int fieldColumn(const QString &fieldName) const;

    // Why the last setData was refused.
    QString lastError() const { return m_error; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Moves the table to the row, edits, sets the field and posts (running the table's
    // before- and after-post hooks); a refused value or post is cancelled and false returned.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;

signals:
    // The table's current row moved (locate, next, append...); -1 when the table has no row.
    void currentRowChanged(int row);
    // setData was refused. refusedValue: the value the field cannot hold; invalid when the
    // value was taken and the record refused. refusal: the record's refusal in the operator's
    // words (MemTable::refusal), empty for any other failure (lastError() says it).
    void editRefused(int row, int column, const QVariant &refusedValue, const QString &refusal);

private:
    bool isCell(const QModelIndex &index) const;
    bool onOwnerThread() const override;
    void memTableAboutToReset() override;
    void memTableReset() override;
    void memTableAboutToInsert(int row) override;
    void memTableInserted() override;
    void memTableAboutToRemove(int row) override;
    void memTableRemoved() override;
    void memTableRowsChanged(int first, int last) override;
    void memTableCurrentChanged(int row) override;
    void memTableDestroyed() override;

    MemTable *m_table = nullptr;
    QHash<QString, QString> m_captions; // lower-case field name -> caption
    QString m_error;
    int m_resetting = 0;
};
