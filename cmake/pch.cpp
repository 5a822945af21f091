// Compiled only to build the shared precompiled header (see the top CMakeLists.txt).
