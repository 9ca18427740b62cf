#pragma once
// Names the calling thread as a debugger or `top -H` shows it (at most 15
// characters are kept). Called first thing by each thread the library starts.

namespace swplay {

void nameThisThread(const char* name);

} // namespace swplay
