// The eight print kinds (the `flag` of a print style), their template files and the style
// lists the choosing windows offer. A style's template lives in AppDir/Print under the
// kind's stem and the style's number; the kind's sample in AppDir/Print_bak is only read.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class MemTable;
class QComboBox;
class QMenu;

struct PrintKind
{
    int flag = -1;
    QString caption;  // written into DefaultName and shown in the kind boxes
    QString prints;   // what the kind prints, for the operator
    QString fileStem; // style templates: stem + number + ".fr3"
    QString sample;   // the sample's file name inside Print_bak
};

inline constexpr int PrintKindCount = 8;
inline const QString PrintFolderName = QStringLiteral("Print");
inline const QString PrintSampleFolderName = QStringLiteral("Print_bak");
// The import and export dialogs' filter: the description "*.fr3", either letter case.
inline const QString TemplateFileFilter = QStringLiteral("*.fr3 (*.fr3 *.FR3)");

const QList<PrintKind> &PrintKinds();
// The kind of the flag; an empty kind (flag -1) outside 0 to 7.
PrintKind PrintKindOf(int flag);

// stem + number + ".fr3"; empty for an unknown kind.
QString PrintStyleFileName(int flag, int number);
// One more than the largest number of the kind (1 for none).
int NextPrintStyleNumber(int largestNumber);

// AppDir/Print, made when missing; AppDir/Print/<file>, or the empty text when the file name
// is not a plain name of that folder (IsPlainFileName).
QString PrintFolder();
QString PrintTemplatePath(const QString &printFile);
// AppDir/Print_bak/<the kind's sample>; empty for an unknown kind.
QString PrintSamplePath(int flag);

// The styles of the kinds for a choosing box: printcfgid and stylename, default styles first,
// then by kind and number. False when the load failed (the target is left closed).
bool LoadPrintStyleChoices(MemTable *target, const QList<int> &flags);
// A window's print-style menu refilled from LoadPrintStyleChoices of the kinds into `styles`:
// one item a style, named "DefaultName_" + printcfgid, captioned by the style name (no hot
// key of its own), the key as its data; `chosen` hears the key of the item chosen.
void FillPrintStyleMenu(QMenu *menu, MemTable *styles, const QList<int> &flags,
                        const std::function<void(int printCfgId)> &chosen);
// The condition LoadPrintStyleChoices reads by: "flag=0" or "(flag=2 or flag=3 ...)".
QString PrintStyleChoiceCondition(const QList<int> &flags);
// A print box of a document window: one item per loaded style (its stylename, its printcfgid
// as the item's data), the first one chosen. The styles move into `kept`, the window's table.
void ShowPrintStyleChoices(QComboBox *box, MemTable &kept, MemTable &&styles);
// The printcfgid of the style chosen in such a box, 0 when none.
int ChosenPrintStyleId(const QComboBox *box);
inline const QList<int> ChargePrintKinds = {2, 3, 4, 5};
