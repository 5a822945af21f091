// How long the operator has left the program alone: the time since the last keyboard or
// mouse input that reached this program. The idle lock reads it; tests put their own source
// in its place.
#pragma once

#include <QtGlobal>
#include <functional>

namespace IdleSource {

// Milliseconds without input, as the source in force answers.
using Source = std::function<qint64()>;

// Starts watching the application's input (window thread, after the application object
// exists; later calls do nothing). Until the first input the start counts as the last one.
void StartWatching();

// Milliseconds since the last input, from the source in force: the watcher unless a test
// installed another one.
qint64 IdleMilliseconds();

// Replaces the source; an empty one puts the watcher back.
void SetSource(Source source);

// Counts now as the last input (the watcher's own clock).
void NoteInput();

} // namespace IdleSource
