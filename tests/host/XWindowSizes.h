#pragma once

// The sizes of X windows, as the X server holds them: a plug-in's view is a window of
// its own inside windows of the host's. Kept apart because the X headers' macros clash
// with JUCE's.
namespace xwindows
{
// Whether the window, or any window it holds, is smaller than a window inside it, which
// it then cuts off: what a host leaves when it embeds a view in a window it never sized.
bool cutsOffAWindowItHolds (unsigned long window);
} // namespace xwindows
