// Cell painting and editors of a GridView, by the column's editor kind.
#pragma once

#include "platform/grid/GridColumn.h"

#include <QStyledItemDelegate>

class GridView;
class QLineEdit;
class QToolButton;

class GridItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridItemDelegate(GridView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void applyStyles(QStyleOptionViewItem *option, const QModelIndex &index) const;
    void drawCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QColor currentRowShade(const QStyleOptionViewItem &option) const;
    QColor currentCellFrame(const QStyleOptionViewItem &option) const;
    const GridColumn *columnOf(const QModelIndex &index) const;

    GridView *m_view;
};

// Editor of a popup cell: a text box with a drop-down button. The button, F4 or Alt+Down drop
// the column's panel down through GridView::openPopup. A column with a panel is pick-only:
// typed text goes to the drop-down, and the box shows what was picked.
class GridPopupEdit : public QWidget
{
    Q_OBJECT
public:
    GridPopupEdit(GridView *view, const QString &field, int sourceRow, QWidget *parent);

    QString text() const;
    void setText(const QString &text);
    void setReadOnly(bool readOnly);
    // Whether the operator typed into the box since it was filled (only typed text is
    // written back; a picker writes its pick itself).
    bool isModified() const;
    QLineEdit *lineEdit() const { return m_edit; }
    QString field() const { return m_field; }
    int sourceRow() const { return m_sourceRow; }

public slots:
    void openPopup();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GridView *m_view;
    QString m_field;
    int m_sourceRow;
    QLineEdit *m_edit;
    QToolButton *m_button;
    bool m_pickOnly = false;   // over a picker's panel: typing searches, the pick fills it
};
