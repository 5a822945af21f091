// The program's main window as a test hosts its document windows: shown, active and settled.
#pragma once

#include "KeyboardKit.h"
#include "SalesFixture.h"

#include "shell/Main.h"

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
