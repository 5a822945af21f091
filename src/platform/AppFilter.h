// An event filter of the whole application, installed once however often it is asked for.
#pragma once

#include <QCoreApplication>
#include <QString>

// Found again by its name: the filters have no meta-object of their own, so a search by type
// would take any child of the application. Test programs without widgets run on a plain core
// application, and a missing application installs nothing.
template <typename Filter>
void InstallApplicationFilterOnce(const QString &name)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new Filter(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}
