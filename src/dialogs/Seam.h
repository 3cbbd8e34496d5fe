#pragma once

namespace zanthe {

// Where a test answers one kind of user question (a modal dialog, a file
// chooser) in place of the user: one hook per hook type for the whole
// process. An empty hook leaves the real question.
template <typename Hook> Hook& seamHook()
{
    static Hook hook;
    return hook;
}

} // namespace zanthe
