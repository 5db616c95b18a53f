#pragma once
// Binds the application's sixteen menu commands to their item names. Called once at start-up, right
// after the application object has its menu bar and before the event loop starts.

// Throws MenuError when there is no application object; the names not reached stay unbound.
void _ApplicationAddMenuHandlers();
