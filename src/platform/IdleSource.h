// How long the operator has left the desktop alone: on X11 the whole session's time since
// the last keyboard or mouse input (the screen-saver extension), elsewhere (Wayland,
// offscreen) the time since the last input that reached this program. The idle lock reads
// it; tests put their own source in its place.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace IdleSource {

// Milliseconds without input, as the source in force answers.
using Source = std::function<qint64()>;

// Starts watching the application's input (window thread, after the application object
// exists; later calls do nothing). Until the first input the start counts as the last one.
void StartWatching();

// Milliseconds since the last input, from the source in force: the desktop's on X11, else
// the watcher, unless a test installed another one.
qint64 IdleMilliseconds();

// Replaces the source; an empty one puts the watcher back.
void SetSource(Source source);

// Counts now as the last input (the watcher's own clock).
void NoteInput();

// The desktop's idle milliseconds on the X display named (empty: $DISPLAY), through the
// screen-saver extension; -1 with the reason in *why when there is no such display or
// extension.
qint64 X11IdleMilliseconds(const QByteArray &displayName = {}, QString *why = nullptr);

} // namespace IdleSource
