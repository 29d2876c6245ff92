#pragma once
// The program's version, written at build time into a generated source:
// the project's version number, and the commit it was built from when built
// from a git checkout ("" otherwise, as from a source tarball).

extern const char qivVersion[];  // "1.0.0"
extern const char qivCommit[];   // "0123abcd4567", with "-modified" for uncommitted changes; or ""
