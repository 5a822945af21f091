// The select lists document printing reads a document through: each item a column
// expression and the Chinese field name (alias) templates refer to it by. The aliases are a
// file format shared with every template, so they stay exactly as they are.
//
// Print kinds: 0 sales order, 1 outsourcing order, 2 receipt, 3 payment, 4 income voucher,
// 5 expense voucher, 6 sales statement, 7 outsourcing statement.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// (expression, alias) of one list: the master list (lines 0) or the line list (any other
// value); empty for kinds without that list.
QList<QPair<QString, QString>> PrintFieldItems(int kind, int lines);
// "expression as alias" items joined by ",".
QString BuildPrintFieldList(int kind, int lines);
// The aliases of the list in order, as the designer offers them.
QStringList PrintFieldAliases(int kind, int lines);
