// The home of a report window test: a fresh installation with an administrator logged in and
// the clock on the given day, the data module (its image lists) where the windows draw them.
// It closes the report windows a test left open and waits for their workers before it goes.
#pragma once

#include "KeyboardKit.h"
#include "StatementFixture.h"

#include "reports/ReportFrame.h"
#include "shared/Clt_DM2.h"
#include "shared/KVZ63Clt.h"

class ReportWindowHome : public TestHome
{
public:
    explicit ReportWindowHome(const QDate &today, bool dataModule = false)
    {
        if (dataModule)
            Clt_DM1 = m_dataModule = new TClt_DM1;
        statement::SetToday(today);
        CurRole = QStringLiteral("管理员权限");
        CurRights.clear();
        CurStaffId = 1;
    }
    ~ReportWindowHome()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TReportFrame *>(w))
                w->close();
        if (!QTest::qWaitFor([] { return RunningWorkerCount() == 0; }, TestWaitMs))
            QTest::qFail("a report window's worker still runs", __FILE__, __LINE__);
        QTest::qWait(0);
        if (m_dataModule) {
            delete m_dataModule;
            Clt_DM1 = nullptr;
        }
    }

private:
    TClt_DM1 *m_dataModule = nullptr;
};
