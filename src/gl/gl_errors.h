#pragma once
// The driver's own report of GL errors, for checking a run (--gl-errors):
// through GL_KHR_debug or GL_ARB_debug_output, every message of type error
// is printed on stderr as it happens ("qiv: GL error: ...") and counted.
// The show window's context is then made as a debug context.

extern bool glErrorReportWanted;  // asked for on the command line, before the windows open

// Starts the report on the current context. False when the driver offers
// neither extension (nothing is reported then).
bool startGlErrorReport();
// The error messages reported so far.
int glErrorMessageCount();
