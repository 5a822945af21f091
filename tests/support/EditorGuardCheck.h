// What the test of the foreign-editor guard (EditorWarnings.cpp) does in a bare and in a full
// test program: a view is handed an editor it does not own, as a faulty commit would hand it,
// and Qt warns; the guard fails the running test on that warning. The caller expects the
// failure (QEXPECT_FAIL): without the guard none comes, and the expectation fails the test.
// A plain tree view: the grid view itself drops a foreign editor before Qt can warn.
#pragma once

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

// True when the view took the call (it did not fail for another reason).
inline bool HandAViewAForeignEditor()
{
    QStandardItemModel model(2, 2);
    QTreeView view;
    view.setModel(&model);
    view.show();
    QLineEdit foreign;
    return QMetaObject::invokeMethod(&view, "closeEditor", Q_ARG(QWidget *, &foreign),
                                     Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}
