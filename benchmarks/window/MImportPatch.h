#pragma once

// Redirects calls of the exe's own code to an imported function. The exe calls
// every imported function through a slot of its import address table;
// pointing the slot at another function makes the exe's calls, and only
// those, go there instead. The benchmark build of the tool uses it to end
// once the window is painted and to time the phases of its start, with the
// window's code exactly as it ships.

namespace kirva::bench {

// Points the exe's slot for the function (imported by name) at replacement and
// returns what the slot held: the function itself. Null when the exe does not
// import the function or the slot cannot be written; the slot is then as it was.
void* RedirectImport(const char* function, void* replacement);

} // namespace kirva::bench
