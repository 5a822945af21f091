// The designer's list of what a text may refer to: the fields of each data set, the system
// values and the functions with their declarations, categories and descriptions. Each entry
// carries its bracketed reference; Enter or a double click hands it on, a drag carries it to
// the sheet.
#pragma once

#include "platform/report/ReportDesignDocument.h"

#include <QTreeWidget>

inline const QString ReportReferenceMimeType = QStringLiteral("application/x-report-reference");

class ReportFieldTree : public QTreeWidget
{
    Q_OBJECT
public:
    static constexpr int ReferenceRole = Qt::UserRole + 1;

    explicit ReportFieldTree(const ReportDesignSources &sources, QWidget *parent = nullptr);

    // "[frxDBDataset1."单据编号"]"
    static QString fieldReference(const QString &dataSet, const QString &field);
    // The current entry's reference; empty on a heading.
    QString currentReference() const;

signals:
    void referenceChosen(const QString &reference);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};
