/*
 * Holds the fixed table of print kinds and derives from it the template file names, the folders
 * and the conditions for reading styles. Windows offer the styles through a combo box or a menu:
 * LoadPrintStyleChoices fills a table, and ShowPrintStyleChoices or FillPrintStyleMenu turns its
 * rows into items that carry printcfgid. That key is what comes back when the operator chooses.
 */
#include "documents/PrintKinds.h"

#include "platform/FileWrites.h"
#include "platform/grid/MemTable.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QStringList>

const QList<PrintKind> &PrintKinds()
{
    // Built once on first use. An entry's position must equal its flag, because PrintKindOf finds
    // a kind by index.
    static const QList<PrintKind> kinds = {
        {0, "业务单", "业务单", "ss_sale", "Sample_Sale.fr3"},
        {1, "外协单", "外协单", "ot_out", "Sample_Out.fr3"},
        {2, "收款单", "业务单的收款单", "ac_chargein", "Sample_Chargein.fr3"},
        {3, "付款单", "外协单的付款单", "ac_chargeout", "Sample_Chargeout.fr3"},
        {4, "收入单", "收入单", "ac_cashin", "Sample_Cashin.fr3"},
        {5, "开支单", "开支单", "ac_cashout", "Sample_Cashout.fr3"},
        {6, "业务对账单", "已审核的业务明细", "ss_account", "Sample_Accountin.fr3"},
        {7, "外协对账单", "已审核的外协明细", "ot_account", "Sample_Accountout.fr3"},
    };
    return kinds;
}

PrintKind PrintKindOf(int flag)
{
    // The bound is PrintKindCount and not the list's size, so both must change together when a
    // kind is added.
    if (flag < 0 || flag >= PrintKindCount)
        return {};
    return PrintKinds().at(flag);
}

QString PrintStyleFileName(int flag, int number)
{
    const PrintKind kind = PrintKindOf(flag);
    if (kind.flag < 0)
        return QString();
    // Flag 2 with number 12 gives "ac_chargein12.fr3".
    return kind.fileStem + QString::number(number) + QStringLiteral(".fr3");
}

int NextPrintStyleNumber(int largestNumber)
{
    // Both 0 and a negative number give 1, so a caller must tell a failed read (-1) from an empty
    // kind before asking for the next number.
    return qMax(largestNumber, 0) + 1;
}

QString PrintFolder()
{
    QDir dir(AppDir);
    // Creates the folder when needed; an existing one stays as it is.
    dir.mkpath(PrintFolderName);
    return dir.filePath(PrintFolderName);
}

QString PrintTemplatePath(const QString &printFile)
{
    // A stored name reaching out of the folder names no template of ours.
    if (!IsPlainFileName(printFile))
        return QString();
    return QDir(PrintFolder()).filePath(printFile);
}

QString PrintSamplePath(int flag)
{
    const PrintKind kind = PrintKindOf(flag);
    if (kind.flag < 0)
        return QString();
    return QDir(AppDir).filePath(PrintSampleFolderName + QLatin1Char('/') + kind.sample);
}

QString PrintStyleChoiceCondition(const QList<int> &flags)
{
    QStringList parts;
    for (int flag : flags)
        parts.append(QStringLiteral("flag=") + QString::number(flag));
    // No kinds must mean no styles, so the condition is one that no row can meet.
    if (parts.isEmpty())
        return QStringLiteral("1<0");
    if (parts.size() == 1)
        return parts.first();
    // The brackets keep the "or" parts together if the condition is combined with others by "and".
    return QLatin1Char('(') + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

bool LoadPrintStyleChoices(MemTable *target, const QList<int> &flags)
{
    // A set default mark is stored as 1, so defaults come first in descending order.
    return LoadPagedData(target, PagedMode::AllRows, QStringLiteral("pr_printcfg"),
                         QStringLiteral("printcfgid,stylename"),
                         QStringLiteral("defaultstyle desc,flag,curno asc"), false,
                         QStringLiteral("printcfgid"), 1, PrintStyleChoiceCondition(flags))
        .ok;
}

void ShowPrintStyleChoices(QComboBox *box, MemTable &kept, MemTable &&styles)
{
    box->clear();
    // The rows are moved, so the caller's styles table must not be read for them afterwards. The
    // items below are filled from kept.
    kept.assign(std::move(styles));
    const int idField = kept.fieldIndex(QStringLiteral("printcfgid"));
    const int nameField = kept.fieldIndex(QStringLiteral("stylename"));
    if (idField >= 0 && nameField >= 0) {
        for (int r = 0; r < kept.recordCount(); ++r)
            box->addItem(kept.valueAt(r, nameField).toString(), kept.valueAt(r, idField));
    }
    // An empty box has index -1, which ChosenPrintStyleId reports as 0.
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

int ChosenPrintStyleId(const QComboBox *box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

void FillPrintStyleMenu(QMenu *menu, MemTable *styles, const QList<int> &flags,
                        const std::function<void(int printCfgId)> &chosen)
{
    // Clearing also deletes the actions the menu owns, and their connections with them, so
    // refilling does not leave old handlers behind.
    menu->clear();
    LoadPrintStyleChoices(styles, flags);
    const int id = styles->fieldIndex(QStringLiteral("printcfgid"));
    const int name = styles->fieldIndex(QStringLiteral("stylename"));
    for (int row = 0; id >= 0 && name >= 0 && row < styles->recordCount(); ++row) {
        const int key = styles->valueAt(row, id).toInt();
        // An ampersand in a style name is shown, not taken for a hot key.
        QString caption = styles->valueAt(row, name).toString();
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *item = menu->addAction(caption);
        item->setObjectName(QStringLiteral("DefaultName_") + QString::number(key));
        item->setData(key);
        // The handler runs long after this call, so it holds its own copies of chosen and key.
        QObject::connect(item, &QAction::triggered, menu, [chosen, key] { chosen(key); });
    }
}
