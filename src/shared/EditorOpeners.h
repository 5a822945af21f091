// Editors of the higher folders that a shared window opens, such as the two-column picker's
// add button opening the customer editor. The folder that owns an editor registers its
// opener at start-up (the executable wires them); shared code never includes its header.
#pragma once

#include <QString>
#include <functional>

class MemTable;
class QWidget;

// The editors a picker's add button can open.
enum class EditorKind { Customer, Supplier, Product, Unit, Staff };

// What the opener hands the editor. The editor runs modally and, after each save, copies the
// saved record into hostTable (appended after an insert) on the window thread; the opener
// reads nothing back.
struct EditorRequest {
    int openMode = 0;               // 0 add, 1 edit the current row of hostTable
    QWidget *parent = nullptr;      // owner of the modal editor
    MemTable *hostTable = nullptr;  // the data set behind the opener's grid
    QWidget *hostView = nullptr;    // the opener's grid
    int categoryId = 0;             // preselected category (customers, suppliers, products)
    QString categoryName;
    QString presetDepartment;       // staff: department a new record starts with
};

// Runs the editor modally and frees it.
using EditorOpener = std::function<void(const EditorRequest &)>;

// A later registration for the same kind replaces the earlier one; an empty opener removes
// it. Window thread only.
void RegisterEditorOpener(EditorKind kind, EditorOpener opener);
// An empty function when nothing is registered.
EditorOpener FindEditorOpener(EditorKind kind);
// Opens the editor of the kind; without an opener shows NotAvailableText and answers
// false.
bool OpenEditor(EditorKind kind, const EditorRequest &request);

// What a command or button says when its window or editor does not exist yet.
inline const QString NotAvailableText = QStringLiteral("该功能尚未提供！");
