// Windows of the higher folders, made on demand by the main window's commands. Each folder
// registers an opener per window class at start-up (the executable wires them); the shell
// never includes their headers. A command whose window has no opener says it is not
// available yet.
#pragma once

#include "shared/EditorOpeners.h" // NotAvailableText

#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Makes a new child window (usually a TChildForm). The caller hosts and shows it.
using ChildOpener = std::function<QWidget *(QWidget *parent)>;
// Makes a new modal dialog. The caller sets the command's members on it as properties
// (see TFrm_Main), runs it and frees it; a dialog that saved sets the property "Saved".
using ModalOpener = std::function<QDialog *(QWidget *parent)>;

// A later registration for the same class replaces the earlier one; an empty opener
// removes it. Window thread only.
void RegisterChildOpener(const QString &windowClass, ChildOpener opener);
void RegisterModalOpener(const QString &windowClass, ModalOpener opener);

// An empty function when nothing is registered for the class.
ChildOpener FindChildOpener(const QString &windowClass);
ModalOpener FindModalOpener(const QString &windowClass);

// Forgets every opener (tests).
void ClearWindowOpeners();
