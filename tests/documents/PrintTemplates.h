// The sample templates as the source tree holds them, and laid out below the test's AppDir
// as an installation holds them: the samples in Print_bak, the shipped styles' templates in
// Print.
#pragma once

#include "documents/PrintKinds.h"
#include "shared/KVZ63Clt.h"

#include <QDir>
#include <QFile>

inline QString SourceSample(int flag)
{
    return QDir(QStringLiteral(TERVOLA_SOURCE_DIR)).filePath("resources/Print_bak/" + PrintKindOf(flag).sample);
}

inline void LayOutSamples()
{
    QDir(AppDir).mkpath(PrintSampleFolderName);
    for (const PrintKind &k : PrintKinds()) {
        QFile::copy(SourceSample(k.flag), PrintSamplePath(k.flag));
        QFile::copy(SourceSample(k.flag), PrintTemplatePath(PrintStyleFileName(k.flag, 1)));
    }
}
