// The .xls reader's child process (XlsChild.h): reads one workbook with FreeXL under limits
// of time and memory and answers on its standard output.
#include "platform/sheets/XlsChild.h"

// In the sanitized builds: FreeXL leaks its workbook on a few damaged files it refuses; the
// leak is the library's and ends with the child, so it must not turn a refusal into a crash.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfreexl.so\n";
}

int main(int argc, char **argv)
{
    return XlsChild::ChildMain(argc, argv);
}
