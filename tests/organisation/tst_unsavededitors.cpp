// The item editors of the organisation (dictionary entries, units, departments and staff; the
// category editor asks its own question, tst_categorywindows) over typed work, driven by the
// keyboard: Esc asks "单据尚未保存，是否放弃？" with 否 as its default, 否 keeps the editor and every
// box as it was, and 取消退出 and the close box ask the same; 是 closes with nothing stored. An
// editor as it was filled, or ready for the next record after 保存新增, closes at once.
#include "organisation/AA_BaseEdit1.h"
#include "organisation/AA_CalcformulaEdit1.h"
#include "organisation/AA_StaffEdit1.h"
#include "organisation/AA_UnitEdit1.h"
#include "organisation/Clt_DepartmentEdit1.h"
#include "organisation/RightsGrid.h"
#include "organisation/RightsGridModel.h"
#include "platform/grid/GridView.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/UnsavedWork.h"

#include "KeyboardKit.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// One record of each kind, key 1 (the staff's is the shipped administrator).
void makeFixture()
{
    ExecData({u"insert into aa_texture(textureid,name,namecode,defaultflag,useflag) values (1,'铜版纸','TBZ',0,0)"_s,
              u"insert into aa_unit(unitid,name,namecode,calcformula,remark,defaultflag,useflag) values"
              " (1,'平方米','PFM','宽*高*数量*单价','',0,0)"_s,
              u"insert into aa_department(departmentid,name,namecode,useflag) values (1,'销售部','XSB',0)"_s,
              u"insert into xt_tablekey(tablename,maxkey) values ('aa_texture',1),('aa_unit',1),"
              "('aa_department',1)"_s});
}

struct EditorKind {
    const char *name;
    const char *table;
    const char *key;
    // What the editor asks over typed work, and its default answer (what Enter gives).
    QString question;
    Prompts::Answer byDefault;
};
const EditorKind Kinds[] = {
    {"dictionary", "aa_texture", "textureid", DiscardUnsavedText, Prompts::Answer::No},
    {"unit", "aa_unit", "unitid", DiscardUnsavedText, Prompts::Answer::No},
    {"department", "aa_department", "departmentid", DiscardUnsavedText, Prompts::Answer::No},
    {"staff", "aa_staff", "staffid", DiscardUnsavedText, Prompts::Answer::No},
};
const EditorKind &KindOf(const QString &name)
{
    for (const EditorKind &k : Kinds)
        if (name == QLatin1String(k.name))
            return k;
    return Kinds[0];
}

// Everything the editor shows that the operator may change, as text.
QStringList Boxes(const QWidget *editor)
{
    QStringList texts;
    for (const QLineEdit *e : editor->findChildren<QLineEdit *>())
        texts << e->objectName() + u'=' + e->text();
    for (const QPlainTextEdit *e : editor->findChildren<QPlainTextEdit *>())
        texts << e->objectName() + u'=' + e->toPlainText();
    for (const QCheckBox *c : editor->findChildren<QCheckBox *>())
        texts << c->objectName() + u'=' + QString::number(c->isChecked());
    return texts;
}

int Rows(const EditorKind &k)
{
    return DataScalar(u"select count(*) from %1"_s.arg(QLatin1String(k.table))).toInt();
}

QString NameOfFirst(const EditorKind &k)
{
    return DataScalar(u"select name from %1 where %2=1"_s.arg(QLatin1String(k.table), QLatin1String(k.key))).toString();
}

} // namespace

class TestUnsavedEditors : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    MemTable *hostTable = nullptr;
    GridView *hostView = nullptr;

    // The editor of the kind over a host grid holding every row of its table, its record 1
    // current; shown without a modal loop, its loads ended. It deletes itself on closing.
    QDialog *open(const EditorKind &kind, int openMode)
    {
        hostTable = new MemTable;
        LoadPagedData(hostTable, PagedMode::AllRowsCounted, QLatin1String(kind.table), u"*"_s,
                      QLatin1String(kind.key) + u" asc"_s, false, QString(), 1, QString());
        hostTable->moveTo(hostTable->findRow({QLatin1String(kind.key)}, {1}));
        hostView = new GridView;
        hostView->setTable(hostTable);
        const QString name = QLatin1String(kind.name);
        TMasterDataEdit *e = nullptr;
        if (name == u"dictionary"_s) {
            auto *d = new TFrm_AA_BaseEdit1;
            d->KindCaption = u"材料类型"_s;
            d->FieldLabel = u"材料"_s;
            d->TableName = QLatin1String(kind.table);
            d->KeyFieldName = QLatin1String(kind.key);
            e = d;
        } else if (name == u"unit"_s) {
            e = new TFrm_AA_UnitEdit1;
        } else if (name == u"department"_s) {
            e = new TFrm_Clt_DepartmentEdit1;
        } else {
            e = new TFrm_AA_StaffEdit1;
        }
        e->OpenMode = openMode;
        e->SetHost(hostView);
        if (!ShowAndSettle(e))
            return nullptr;
        if (auto *staff = qobject_cast<TFrm_AA_StaffEdit1 *>(e)) {
            if (!QTest::qWaitFor([staff] { return staff->StringGrid1->Rights->RightsShown(); }, TestWaitMs)
                || !WaitForAllWorkers(5000))
                return nullptr;
        }
        return e;
    }

    static bool holdsWork(QDialog *editor)
    {
        return dynamic_cast<UnsavedWorkHolder *>(editor)->HoldsUnsavedWork();
    }

    static QPushButton *button(QDialog *editor, const char *name)
    {
        return editor->findChild<QPushButton *>(QLatin1String(name));
    }

    // The work of the row, typed from the name box where the editor opens.
    void doWork(QDialog *editor, const QString &work)
    {
        if (work == u"name"_s) {
            Type(u"丁"_s);
        } else if (work == u"formula"_s) {
            // The formula box, two boxes on by Enter, takes a formula from its editor only.
            auto *unit = qobject_cast<TFrm_AA_UnitEdit1 *>(editor);
            Press(Qt::Key_Return);
            Press(Qt::Key_Return);
            QCOMPARE(Focused(), unit->Edit2);
            OnModal<TFrm_AA_CalcformulaEdit1>(this, [](TFrm_AA_CalcformulaEdit1 *) {
                Press(Qt::Key_A, Qt::ControlModifier);
                Type(u"宽*高*单价"_s);
                Press(Qt::Key_Return);
            });
            Press(Qt::Key_F4);
            QCOMPARE(unit->Edit2->text(), u"宽*高*单价"_s);
            QTRY_COMPARE(Focused(), unit->Edit2);
        } else if (work == u"right"_s) {
            // A right ticked by Space in the rights grid.
            auto *staff = qobject_cast<TFrm_AA_StaffEdit1 *>(editor);
            staff->PageControl1->setCurrentWidget(staff->TabSheet2);
            TRightsGrid *grid = staff->StringGrid1;
            grid->setFocus();
            grid->setCurrentIndex(grid->Rights->IndexOf(3, 1));
            Press(Qt::Key_Space);
            QVERIFY(grid->Rights->CountRightsGridChanges());
        } else if (work == u"saved"_s) {
            Type(u"丁"_s);
            QVERIFY(PressMnemonic(button(editor, "BitBtn1"), Qt::Key_S));   // 保存新增
            QTRY_VERIFY(Idle(editor));
        }
    }

private slots:
    void init()
    {
        home = new TestHome;
        CurRole = AdminRoleText;
        CurOperatorName = u"admin"_s;
        makeFixture();
    }

    void cleanup()
    {
        QVERIFY(WaitForAllWorkers(5000));
        if (hostView)
            hostView->setTable(nullptr);
        delete hostView;
        hostView = nullptr;
        delete hostTable;
        hostTable = nullptr;
        delete home;
        home = nullptr;
        CurRole.clear();
        CurOperatorName.clear();
    }

    void escAsksOverTypedWork_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<int>("openMode");
        QTest::addColumn<QString>("work");   // "": none; "saved": typed, then 保存新增
        QTest::addColumn<bool>("answer");    // to the question Esc asks
        QTest::addColumn<QString>("question");            // the one asked over typed work
        QTest::addColumn<Prompts::Answer>("byDefault");   // its default, the answer of Enter
        for (const EditorKind &k : Kinds) {
            const QString e = QLatin1String(k.name);
            const auto row = [&](const char *what, int openMode, const QString &work, bool answer) {
                QTest::addRow("%s, %s", k.name, what) << e << openMode << work << answer << k.question << k.byDefault;
            };
            row("new, untouched", 0, QString(), true);
            row("opened, untouched", 1, QString(), true);
            row("saved and stayed", 0, u"saved"_s, true);
            row("new, name typed, 否", 0, u"name"_s, false);
            row("opened, name typed, 否", 1, u"name"_s, false);
            row("new, name typed, 是", 0, u"name"_s, true);
            row("opened, name typed, 是", 1, u"name"_s, true);
            if (e == u"unit"_s)
                row("opened, formula changed, 否", 1, u"formula"_s, false);
            else if (e == u"staff"_s)
                row("opened, a right ticked, 否", 1, u"right"_s, false);
        }
    }
    void escAsksOverTypedWork()
    {
        QFETCH(QString, editor);
        QFETCH(int, openMode);
        QFETCH(QString, work);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        QFETCH(Prompts::Answer, byDefault);
        const EditorKind &kind = KindOf(editor);
        const int rows = Rows(kind);
        const QString name = NameOfFirst(kind);
        const QVariant rights = DataScalar(u"select count(*) from xt_authoritydetail"_s);
        QPointer<QDialog> e = open(kind, openMode);
        QVERIFY(e);
        doWork(e, work);
        const bool typed = !work.isEmpty() && work != u"saved"_s;
        QCOMPARE(holdsWork(e), typed);
        const QStringList boxes = Boxes(e);
        QWidget *focus = Focused();

        home->answers = {answer};
        Press(Qt::Key_Escape);
        QCOMPARE(home->questions, typed ? QStringList{question} : QStringList());
        QCOMPARE(home->questionDefaults, typed ? QList{byDefault} : QList<Prompts::Answer>());
        if (typed && !answer) {
            // 否: everything as the operator left it, the keyboard where it was.
            QVERIFY(e->isVisible());
            QCOMPARE(Boxes(e), boxes);
            QCOMPARE(Focused(), focus);
            // 取消退出 and the close box ask the same; 是 lets the editor go.
            home->answers = {false};
            QVERIFY(PressMnemonic(button(e, "BitBtn3"), Qt::Key_C));
            QVERIFY(e->isVisible());
            QCOMPARE(Boxes(e), boxes);
            home->answers = {true};
            e->close();
            QCOMPARE(home->questions, QStringList(3, question));
            QCOMPARE(home->questionDefaults, QList<Prompts::Answer>(3, byDefault));
        }
        QTRY_VERIFY_CLOSED(e);
        QCOMPARE(Rows(kind), rows + (work == u"saved"_s ? 1 : 0));
        QCOMPARE(NameOfFirst(kind), name);
        if (editor == u"unit"_s)
            QCOMPARE(DataScalar(u"select calcformula from aa_unit where unitid=1"_s).toString(), u"宽*高*数量*单价"_s);
        QCOMPARE(DataScalar(u"select count(*) from xt_authoritydetail"_s), rights);
    }
};

QTEST_MAIN(TestUnsavedEditors)
#include "tst_unsavededitors.moc"
