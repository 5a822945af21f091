// The program's main window as a test hosts its document windows: shown, active and settled.
#pragma once

#include "KeyboardKit.h"
#include "OutFixture.h"
#include "SalesFixture.h"

#include "frames/OrderHosts.h"
#include "platform/grid/GridView.h"
#include "shell/Main.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

// The main window shown and settled, the seller logged in.
inline bool ShowMain(TFrm_Main &main)
{
    main.resize(1280, 860);
    main.show();
    main.activateWindow();
    if (!QTest::qWaitForWindowActive(&main))
        return false;
    bool settled = false;
    [&] { QTRY_VERIFY(Idle(&main)); settled = true; }();
    LogInSeller();
    return settled;
}

// The order editor of the kind (0 业务开单, 1 外协开单) as the program opens it in the main
// window: a new order, its party the fixture's, with `lines` lines of 2 × 10; null when it did
// not come up.
inline TOrderEditor *OpenHosted(TFrm_Main &main, int kind, int lines = 1)
{
    if (!ShowMain(main))
        return nullptr;
    main.RunCommand(kind == 0 ? u"B_Y_NewShdClick"_s : u"B_Y_BillMxTjClick"_s);
    QMdiSubWindow *sub = main.MdiArea->currentSubWindow();
    auto *host = sub ? qobject_cast<TFrm_AA_ModalAdd1 *>(sub->widget()) : nullptr;
    if (!host)
        return nullptr;
    TOrderEditor *e = host->editor();
    bool settled = false;
    [&] {
        QTRY_VERIFY(Idle(host));
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(e->Box_Company));
        settled = true;
    }();
    if (!settled)
        return nullptr;
    // Saved, the order is not printed.
    e->CheckBox1->setChecked(false);
    SetFixtureParty(e, kind);
    for (int i = 0; i < lines; ++i)
        if (!PostFixtureLine(e))
            return nullptr;
    return e;
}

// The first line's cell of the field opened and typed over as the operator does (End,
// Shift+Home, the text); the cell's box, guarded (a cell closed later is deleted), null when
// no box opened.
inline QPointer<QLineEdit> TypeOverFirstCell(TOrderEditor *e, const QString &field, const QString &text)
{
    GridView *grid = e->cxGDBTV_D1;
    if (!grid->editCell(0, field) || !QTest::qWaitFor([grid] { return CellEditorOpen(grid); }, TestWaitMs))
        return nullptr;
    const QPointer<QLineEdit> cell = qobject_cast<QLineEdit *>(Focused());
    if (!cell)
        return nullptr;
    Press(Qt::Key_End);
    Press(Qt::Key_Home, Qt::ShiftModifier);
    Type(text);
    return cell;
}

// The order saved by 保存 (the audit question answered 否) and its one line's field read back
// from the database, 数量 with the amount ("25 250"); empty when the save did not go through.
inline QString SavedLineField(TestHome &home, TOrderEditor *e, int kind, const QString &field)
{
    home.answers = {false};
    if (!PressMnemonic(e->BitBtn1, Qt::Key_S)
        || !QTest::qWaitFor([e] { return Idle(e) && e->FDM_Detail1.recordCount() == 0; }, TestWaitMs))
        return QString();
    const QString lines = kind == 0 ? u"ss_saledetail"_s : u"ot_outdetail"_s;
    const QString read = field == u"qty"_s ? u"printf('%g %g', qty, amt)"_s : field;
    return DataScalar(u"select %1 from %2"_s.arg(read, lines)).toString();
}
