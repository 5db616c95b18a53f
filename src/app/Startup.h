#pragma once
// From the process entry to the event loop.

// Start-up after the runtime exists: file types, the application object with its menu bar, the
// application's menu handlers.
void _EarlyStartup();
// Makes, equips and registers the application object.
void _NewAppInstance();
// The whole run: runtime, start-up, event loop; answers the exit status.
int RunVelmarin();
