#pragma once
// Ends the process at once with the given status. Threads of the client may
// still be running, so no static destructor may run after this point; the log
// file holds nothing unwritten (every entry is closed as it is written).
[[noreturn]] void endProcess(int status);
