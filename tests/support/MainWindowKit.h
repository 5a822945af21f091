// The program's main window as a test hosts its document windows: shown, active and settled.
#pragma once

#include "KeyboardKit.h"
#include "OutFixture.h"
#include "SalesFixture.h"

#include "frames/OrderHosts.h"
#include "shell/Main.h"

#include <QMdiArea>
#include <QMdiSubWindow>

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
