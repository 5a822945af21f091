// The .xls reader's child process (XlsChild.h): reads one workbook with FreeXL under limits
// of time and memory and answers on its standard output.
#include "platform/sheets/XlsChild.h"

int main(int argc, char **argv)
{
    return XlsChild::ChildMain(argc, argv);
}
