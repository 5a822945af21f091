/*
 * Shows what a report text can refer to as a tree: the fields of each data set, the system
 * variables and the functions by category. The constructor fills it once from the given sources.
 * Each entry carries the text to insert under ReferenceRole, and headings carry none; double
 * click, Enter and dragging all read that role, so an empty reference is what tells a heading from
 * an entry. The reference leaves as the referenceChosen signal or as drag data.
 */
#include "platform/report/ReportFieldTree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

namespace {

// The flags replace the defaults, so an entry can be dragged but not edited. A field has no note,
// so its tooltip shows the reference instead.
QTreeWidgetItem *addEntry(QTreeWidgetItem *parent, const QString &text, const QString &note,
                          const QString &reference)
{
    auto *item = new QTreeWidgetItem(parent, {text, note});
    item->setData(0, ReportFieldTree::ReferenceRole, reference);
    item->setToolTip(0, note.isEmpty() ? reference : note);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    return item;
}

// Sets no reference and no drag flag. Without a parent the heading goes to the top level of the
// tree.
QTreeWidgetItem *addHeading(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text)
{
    auto *item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tree, {text});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

struct BuiltIn
{
    const char *name, *declaration, *category, *description, *reference;
};

} // namespace

ReportFieldTree::ReportFieldTree(const ReportDesignSources &sources, QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("名称"), QStringLiteral("说明")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);

    for (const ReportDesignDataSet &ds : sources.dataSets) {
        QTreeWidgetItem *set = addHeading(this, nullptr, ds.name);
        for (const QString &field : ds.fields)
            addEntry(set, field, QString(), fieldReference(ds.name, field));
        set->setExpanded(true);
    }

    QTreeWidgetItem *values = addHeading(this, nullptr, QStringLiteral("系统变量"));
    const QList<QPair<QString, QString>> variables = {
        {"Page", QStringLiteral("当前页码")}, {"Pages", QStringLiteral("总页数")},
        {"Line", QStringLiteral("数据行号")}, {"Date", QStringLiteral("当前日期")},
        {"Time", QStringLiteral("当前时间")}};
    for (const auto &[name, note] : variables)
        addEntry(values, name, note, QLatin1Char('[') + name + QLatin1Char(']'));
    values->setExpanded(true);

    // The caller's functions by category, then the engine's own.
    QTreeWidgetItem *functions = addHeading(this, nullptr, QStringLiteral("函数"));
    QHash<QString, QTreeWidgetItem *> categories;
    // Creates a category's heading when its name first comes up. The caller's and the built-in
    // functions share this map, so equal category names end up under one heading.
    const auto category = [&](const QString &name) {
        QTreeWidgetItem *&c = categories[name];
        if (!c)
            c = addHeading(this, functions, name);
        return c;
    };
    for (const ReportFunction &f : sources.functions)
        addEntry(category(f.category), f.declaration.isEmpty() ? f.name : f.declaration,
                 f.description, QLatin1Char('[') + f.name + QStringLiteral("()]"));
    // References are skeletons to fill in. COUNT() is complete as it stands, but SUM() and IIF(, ,
    // ) do not parse until their arguments are written, and print as typed until then.
    static const BuiltIn builtIns[] = {
        {"SUM", "function SUM(Expr: Variant): Variant;", "统计", "合计数据栏中表达式的值",
         "[SUM()]"},
        {"COUNT", "function COUNT: Integer;", "统计", "数据栏的行数", "[COUNT()]"},
        {"IIF", "function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant;", "逻辑",
         "条件成立时取第二个值，否则取第三个值", "[IIF(, , )]"}};
    for (const BuiltIn &b : builtIns)
        addEntry(category(QString::fromUtf8(b.category)), QString::fromUtf8(b.declaration),
                 QString::fromUtf8(b.description), QString::fromUtf8(b.reference));
    functions->setExpanded(true);
    for (QTreeWidgetItem *c : std::as_const(categories))
        c->setExpanded(true);
    if (topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        const QString reference = item->data(0, ReferenceRole).toString();
        if (!reference.isEmpty())
            emit referenceChosen(reference);
    });
}

// Gives [Orders."Unit price"] for Orders and Unit price; the quotes let the parser read a field
// name with blanks. Passing both names in one arg() call keeps a "%2" inside the first from being
// replaced.
QString ReportFieldTree::fieldReference(const QString &dataSet, const QString &field)
{
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
}

QString ReportFieldTree::currentReference() const
{
    const QTreeWidgetItem *item = currentItem();
    return item ? item->data(0, ReferenceRole).toString() : QString();
}

// Enter chooses an entry, and opens or closes a heading. Both stop here; other keys keep the
// tree's usual handling.
void ReportFieldTree::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QString reference = currentReference();
        if (!reference.isEmpty()) {
            emit referenceChosen(reference);
            return;
        }
        if (QTreeWidgetItem *item = currentItem())
            item->setExpanded(!item->isExpanded());
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

QStringList ReportFieldTree::mimeTypes() const
{
    return {ReportReferenceMimeType};
}

// Null means nothing to drag. The reference is stored twice, under the report's own type and as
// plain text, so that ordinary text fields can take the drop too.
QMimeData *ReportFieldTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    if (items.isEmpty())
        return nullptr;
    const QString reference = items.first()->data(0, ReferenceRole).toString();
    if (reference.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(ReportReferenceMimeType, reference.toUtf8());
    data->setText(reference);
    return data;
}
