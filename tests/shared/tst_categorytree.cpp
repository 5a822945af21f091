#include "TestSupport.h"

#include "platform/grid/MemTable.h"
#include "shared/CategoryTree.h"

#include <QTest>
#include <QTreeWidget>

namespace {

struct Category
{
    int id;
    int parent;
    QString name;
};

} // namespace
Q_DECLARE_METATYPE(Category)
namespace {

// Category rows as the manager selects them (in code order): the key column first.
void Fill(MemTable &t, const QList<Category> &rows)
{
    t.addField("goodstypeid", MemFieldType::Integer);
    t.addField("name", MemFieldType::Text);
    t.addField("namecode", MemFieldType::Text);
    t.addField("parentid", MemFieldType::Integer);
    t.addField("levelcode", MemFieldType::Text);
    t.addField("tablecode", MemFieldType::Text);
    t.open();
    for (const Category &c : rows) {
        t.append();
        t.setValue("goodstypeid", c.id);
        t.setValue("name", c.name);
        t.setValue("parentid", c.parent);
        t.setValue("levelcode", QString("L%1").arg(c.id));
        t.setValue("tablecode", QString("C%1").arg(c.id));
        t.post();
    }
}

// The tree as text: "name[child,child]" in order.
QString Dump(const QTreeWidgetItem *item)
{
    QString s = item->text(0);
    if (item->childCount() > 0) {
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << Dump(item->child(i));
        s += "[" + children.join(",") + "]";
    }
    return s;
}

QString Dump(const QTreeWidget &tree)
{
    QStringList top;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        top << Dump(tree.topLevelItem(i));
    return top.join(",");
}

int CountNodes(const QTreeWidgetItem *item)
{
    int n = 1;
    for (int i = 0; i < item->childCount(); ++i)
        n += CountNodes(item->child(i));
    return n;
}

} // namespace

class TestCategoryTree : public QObject
{
    Q_OBJECT
private slots:
    void nodesHangUnderTheirParents_data()
    {
        QTest::addColumn<QList<Category>>("rows");
        QTest::addColumn<bool>("withRoot");
        QTest::addColumn<QString>("tree");

        // A child listed before its parent, three levels, siblings in row order.
        const QList<Category> nested = {
            {5, 2, "A1a"}, {1, -1, "A"}, {2, 1, "A1"}, {3, 1, "A2"}, {4, -1, "B"}, {6, 4, "B1"},
        };
        QTest::newRow("nesting") << nested << false << "A[A1[A1a],A2],B[B1]";
        QTest::newRow("nesting under 全部") << nested << true << "全部[A[A1[A1a],A2],B[B1]]";

        // A parent key missing from the rows: the category stays at the top, also with root.
        const QList<Category> orphan = {{1, -1, "A"}, {7, 99, "Orphan"}, {2, 1, "A1"}};
        QTest::newRow("orphan") << orphan << false << "A[A1],Orphan";
        QTest::newRow("orphan with root") << orphan << true << "全部[A[A1]],Orphan";

        // Two rows with key 1: children go to the first one.
        const QList<Category> duplicate = {{1, -1, "A"}, {1, -1, "A again"}, {2, 1, "A1"}};
        QTest::newRow("duplicate key") << duplicate << false << "A[A1],A again";

        // Rows that name each other as parents keep every node.
        const QList<Category> loop = {{1, 2, "X"}, {2, 1, "Y"}, {3, 3, "Self"}};
        QTest::newRow("loop") << loop << false << "Y[X],Self";
        QTest::newRow("no rows with root") << QList<Category>() << true << "全部";
    }
    void nodesHangUnderTheirParents()
    {
        QFETCH(QList<Category>, rows);
        QFETCH(bool, withRoot);
        QFETCH(QString, tree);
        MemTable t;
        Fill(t, rows);
        t.last();
        QTreeWidget view;
        view.addTopLevelItem(new QTreeWidgetItem(QStringList{"old"}));
        FillCategoryTree(t, withRoot, &view, "goodstypeid");
        QCOMPARE(Dump(view), tree);
        int nodes = 0;
        for (int i = 0; i < view.topLevelItemCount(); ++i)
            nodes += CountNodes(view.topLevelItem(i));
        QCOMPARE(nodes, int(rows.size()) + (withRoot ? 1 : 0));
        // The rows are read, not moved or closed.
        QVERIFY(t.isActive());
        QCOMPARE(t.currentRow(), t.recordCount() - 1);
    }

    void nodesCarryTheirRecords()
    {
        MemTable t;
        Fill(t, {{1, -1, "广告牌"}, {2, 1, "灯箱"}});
        QTreeWidget view;
        FillCategoryTree(t, true, &view, "goodstypeid");
        QTreeWidgetItem *root = view.topLevelItem(0);
        QCOMPARE(NodeDataOf(root), (NODEDATA{-1, -1, "全部", "-1", "-1"}));
        QTreeWidgetItem *child = root->child(0)->child(0);
        QCOMPARE(NodeDataOf(child), (NODEDATA{2, 1, "灯箱", "L2", "C2"}));
        QCOMPARE(child->text(0), QString("灯箱"));
        QVERIFY(!child->icon(0).isNull());
        // Collapsed, but the root opened one level.
        QVERIFY(root->isExpanded());
        QVERIFY(!root->child(0)->isExpanded());
        QVERIFY(view.updatesEnabled());

        // Manage mode: no root, everything collapsed.
        FillCategoryTree(t, false, &view, "goodstypeid");
        QCOMPARE(Dump(view), QString("广告牌[灯箱]"));
        QVERIFY(!view.topLevelItem(0)->isExpanded());
        QCOMPARE(NodeDataOf(nullptr).id, -1);
    }
};

QTEST_MAIN(TestCategoryTree)
#include "tst_categorytree.moc"
