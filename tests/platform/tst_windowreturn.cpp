// A modal window that closes hands the activation back to the window it was opened over when
// the window manager left no window active, and the focus comes back to where it was there.
#include "platform/WindowReturn.h"

#include "KeyboardKit.h"

#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

class TestWindowReturn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        InstallWindowReturn();
        InstallWindowReturn();
    }

    void closedDialogGivesTheActivationBack()
    {
        QWidget opener;
        auto *box = new QLineEdit(&opener);
        (new QVBoxLayout(&opener))->addWidget(box);
        opener.show();
        QVERIFY(QTest::qWaitForWindowActive(&opener));
        box->setFocus();
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(box));

        auto *dialog = new QDialog(&opener);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setModal(true);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // The window manager hands the activation to nobody as the dialog goes.
        dialog->close();
        QApplication::setActiveWindow(nullptr);
        QTRY_COMPARE(QApplication::activeWindow(), &opener);
        QTRY_COMPARE(Focused(), static_cast<QWidget *>(box));
    }
};

QTEST_MAIN(TestWindowReturn)
#include "tst_windowreturn.moc"
