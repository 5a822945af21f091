// Files the program writes in its own folders: always a new file beside the target, renamed
// over it once complete. A link at the target is replaced, never followed; the temporary
// name is created exclusively, so no write ever goes through a link planted there.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

// The suffix of the temporary file beside the target.
inline const QString PartialFileSuffix = QStringLiteral(".part");

// Writes target through write(temporary): the temporary file (target + ".part") is made anew
// and empty (whatever stood at that name, a link included, is removed first; a folder there
// is a failure), write fills it and answers the empty text or its failure, and the complete
// file is flushed to disk and renamed over the target. On any failure the temporary file is
// removed and the target left as it was. Answers the empty text or the reason.
QString WriteFileReplacing(const QString &target, const std::function<QString(const QString &temporary)> &write);

// The same with the bytes write puts into the open temporary file (answering false on a
// failure).
QString WriteFileReplacing(const QString &target, const std::function<bool(QIODevice &file)> &write);

// The bytes written as the target's new content.
QString WriteFileReplacing(const QString &target, const QByteArray &bytes);

// Appends the bytes to the file at path, made when missing; a link at the name is never
// followed (the append fails). False on any failure.
bool AppendToFile(const QString &path, const QByteArray &bytes);

// A stored file name that names a file of the folder itself: not empty, not ".", and without
// a path separator or "..".
bool IsPlainFileName(const QString &name);
